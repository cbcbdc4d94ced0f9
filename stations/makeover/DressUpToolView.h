#pragma once

#include <string>

#include "framework/toolkit/LumoMoveToolView.h"
#include "stations/makeover/DressUpListView.h"

// The dressing room's paged tool bar: eight category buttons on two pages. A tap opens the
// button's category in the screen's list and zooms the girl onto her head for the small items
// worn there, or back out for the others. Nothing on it is ever dragged.
class DressUpToolView : public LumoMoveToolView {
  public:
    static constexpr int kPages = 2;

    // A button: the category it opens and whether the girl zooms in for it.
    struct Button {
        const char* name;
        DRESS_UP_LIST category;
        bool zoomIn;
    };

    static DressUpToolView* create();
    // The button of that item name, or null.
    static const Button* findButton(const std::string& name);

    DressUpToolView();

    void onRun() override;
    void onToolClick(eng::Touch* touch) override;
};
