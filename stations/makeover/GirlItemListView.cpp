/*
 * Fills an item list from a category row and applies the item chosen from it. Each icon carries
 * the row's category and its own number, which is how a later click finds the row again and comes
 * back to onChooseItem. The number goes into LumoData first and the parent figure is then told to
 * put the part on, so the list must be a direct child of a SaveFaceView.
 */
#include "stations/makeover/GirlItemListView.h"

#include <string>
#include <vector>

#include "framework/managers/LumoData.h"
#include "framework/toolkit/LumoListIconView.h"
#include "stations/makeover/SaveFaceView.h"

void GirlItemListView::onShowCategory(const GirlItemCategory* row,
                                      const std::function<LumoListIconView*()>& makeIcon) {
    if (!row) {
        onListVisible(false);
        return;
    }
    std::vector<LumoListIconView*> icons;
    // Number 0 is the clear item, so a row with lastItem 6 asks for seven icons.
    for (int n = 0; n <= row->lastItem; ++n) {
        LumoListIconView* icon = makeIcon();
        if (!icon)
            continue;
        // The list's reference, handed over with the others.
        icon->retain();
        if (n > 0)
            icon->setIconName(row->iconName);
        icon->setIconNum(n);
        icon->setIconStyle(row->category);
        icon->setListView(this);
        icon->addFile(n > 0 ? row->iconPrefix + std::to_string(n) + ".png" : "clear.png");
        icons.push_back(icon);
    }
    addIconView(icons, LIST_VERTICAL);
    onListVisible(true);
    onRunEndSlideStart();
}

void GirlItemListView::onChooseItem(LumoListIconView* icon, const GirlItemCategory& row) {
    // A row with GIRL_PART_COUNT has no table entry and stops below, before LumoData is touched.
    const GirlPart* part = GirlPartTable::get(row.part);
    auto* figure = dynamic_cast<SaveFaceView*>(getParent());
    if (!icon || !part || !figure)
        return;
    LumoData* data = LumoData::getInstance();
    const int number = icon->getIconNum();
    if (number != 0) {
        (data->*part->setter)(number);
        figure->addGirlPart(row.part, true, icon, getFlightStart(icon));
    } else {
        (data->*part->setter)(row.clearValue);
        figure->addGirlPart(row.part, false, nullptr, eng::Vec2());
    }
}

eng::Vec2 GirlItemListView::getFlightStart(const LumoListIconView* icon) const {
    if (const eng::Sprite* copy = getDropingView())
        return copy->getWorldPosition();
    return icon->getWorldPosition();
}
