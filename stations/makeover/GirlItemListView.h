#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "framework/toolkit/LumoListView.h"
#include "stations/makeover/GirlPartTable.h"

class LumoListIconView;

// One category of an item list on the girl's screens: its icons (picture prefix + n + ".png" for
// n from 1 to lastItem, after the "clear" item, which has no icon name) and the figure's part a
// choice puts on (GIRL_PART_COUNT: none), with the number its clear item writes.
struct GirlItemCategory {
    int category;
    const char* iconPrefix;
    int lastItem;
    const char* iconName;
    int clearValue;
    GIRL_PART part;
};

// Base of the make-up and dress-up item lists, children of the screen's figure: a category's
// icons, and the figure's part put on when one of them is chosen.
class GirlItemListView : public LumoListView {
  public:
    // Takes the row's icons, each made by Icon, in place of the old ones, shows the list and
    // scrolls it from its end to its start. Without a row nothing is made: the list slides out
    // and keeps its icons.
    template <class Icon>
    void onShowCategory(const GirlItemCategory* row) {
        onShowCategory(row, [] { return eng::createView<Icon>(); });
    }
    void onShowCategory(const GirlItemCategory* row,
                        const std::function<LumoListIconView*()>& makeIcon);

    // The chosen icon's number goes into the part's property and the icon flies onto the figure,
    // where the part is built on landing; the clear item writes the row's clear value and
    // rebuilds the part at once, without a flight. Nothing for a row without a part.
    void onChooseItem(LumoListIconView* icon, const GirlItemCategory& row);
    // Where a chosen icon's flight starts, in world space: where its drag copy was let go, or
    // the icon itself after a tap.
    eng::Vec2 getFlightStart(const LumoListIconView* icon) const;
};
