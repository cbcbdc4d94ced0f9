#pragma once

#include "stations/makeover/GirlItemListView.h"

// The categories of the dressing room's list, one per button of its tool bar.
enum DRESS_UP_LIST : int {
    DRESS_UP_TOUFA = 1,
    DRESS_UP_TOUSHI = 2,
    DRESS_UP_XIANGLIAN = 3,
    DRESS_UP_ERHUAN = 4,
    DRESS_UP_LIANYIQUN = 5,
    DRESS_UP_XIEZI = 6,
    DRESS_UP_SHOUCHI = 7,
    DRESS_UP_WAZI = 8,
};

// The dressing room's item list at the lower right: one category at a time, rebuilt on every
// opening; an item is chosen by a tap or by dragging it out and letting it go anywhere.
class DressUpListView : public GirlItemListView {
  public:
    static DressUpListView* create();
    // The row of a category from 1 to 8, or null.
    static const GirlItemCategory* getCategory(int category);

    void onRun() override;
    // Fills the list with the category's icons anew and slides it in; a value outside 1 to 8
    // builds nothing and slides the list out.
    void onAddList(DRESS_UP_LIST category);
};
