/*
 * Applies a tapped make-up icon in one of two ways. A row without a paint tool goes to
 * onChooseItem and changes a part of the figure; a row with one stores the colour and updates the
 * tool bar instead. Both ways need the list to be a direct child of a MakeUpView.
 */
#include "stations/makeover/MakeUpListIconView.h"

#include "engine/scene/Sprite.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoDrawManager.h"
#include "stations/makeover/MakeUpListView.h"
#include "stations/makeover/MakeUpToolView.h"
#include "stations/makeover/MakeUpView.h"

void MakeUpListIconView::onClick() {
    const MakeUpListCategory* row = MakeUpListView::getCategory(getIconStyle());
    auto* list = dynamic_cast<MakeUpListView*>(getListView());
    // A null list also gives a null screen, so the check below covers both.
    auto* screen = dynamic_cast<MakeUpView*>(list ? list->getParent() : nullptr);
    if (!row || !screen)
        return;
    if (!row->paint) {
        list->onChooseItem(this, *row);
        return;
    }

    LumoData* data = LumoData::getInstance();
    const int number = getIconNum();
    const MakeUpPaintTool& paint = *row->paint;
    MakeUpToolView* tool = screen->getToolView();
    if (number != 0) {
        (data->*paint.setColour)(number);
        if (tool)
            tool->onForeverJumpTool(paint.row.name, true);
    } else {
        (data->*paint.setColour)(row->clearValue);
        if (auto* face = dynamic_cast<eng::Sprite*>(screen->getFacePart(paint.facePart)))
            face->setTexture(paint.basePicture);
        LumoDrawManager::getInstance()->onClearDrawImage(paint.basePicture);
    }
    // Runs for a colour and for the clear item alike, after the new number has been stored.
    if (tool && paint.refresh)
        (tool->*paint.refresh)();
}
