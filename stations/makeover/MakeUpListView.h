#pragma once

#include "stations/makeover/GirlItemListView.h"

struct MakeUpPaintTool;

// The categories of the make-up list; MAKE_UP_NONE hides it.
enum MAKE_UP_LIST : int {
    MAKE_UP_NONE = 1,
    MAKE_UP_YANJING = 2,
    MAKE_UP_MEIMAO = 3,
    MAKE_UP_YANYING = 4,
    MAKE_UP_YANXIAN = 5,
    MAKE_UP_SAIHONG = 6,
    MAKE_UP_KOUHONG = 7,
    MAKE_UP_JIEMAO = 8,
    MAKE_UP_YANSHI = 9,
    MAKE_UP_TOUFA = 10,
};

// One category of the list: an item of the figure (eyes, eye ornament, hair), or the colour of a
// painting tool.
struct MakeUpListCategory : GirlItemCategory {
    const MakeUpPaintTool* paint;  // the painting tool, for the six colours; null otherwise
};

// The make-up station's item list at the right edge: one category at a time, chosen by a tap
// (its icons are never dragged out).
class MakeUpListView : public GirlItemListView {
  public:
    static MakeUpListView* create();
    // The row of a category from 2 to 10, or null.
    static const MakeUpListCategory* getCategory(int category);

    void onRun() override;
    // Fills and shows the category; the one already shown stays as it is. MAKE_UP_NONE, or any
    // value outside 2 to 10, slides the list out.
    void onAddList(MAKE_UP_LIST category);
    MAKE_UP_LIST getCurrentList() const { return currentList_; }

  private:
    MAKE_UP_LIST currentList_ = MAKE_UP_NONE;
};
