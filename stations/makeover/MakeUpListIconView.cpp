#include "stations/makeover/MakeUpListIconView.h"

#include "engine/scene/Sprite.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoDrawManager.h"
#include "stations/makeover/MakeUpListView.h"
#include "stations/makeover/MakeUpToolView.h"
#include "stations/makeover/MakeUpView.h"

void MakeUpListIconView::onClick() {
    const MakeUpListCategory* row = MakeUpListView::getCategory(getIconStyle());
    eng::Node* list = getListView();
    auto* screen = dynamic_cast<MakeUpView*>(list ? list->getParent() : nullptr);
    if (!row || !screen)
        return;
    LumoData* data = LumoData::getInstance();
    const int number = getIconNum();

    if (!row->paint) {
        const GirlPart* part = GirlPartTable::get(row->part);
        if (!part)
            return;
        if (number != 0) {
            (data->*part->setter)(number);
            screen->addGirlPart(row->part, true, this, getWorldPosition());
        } else {
            (data->*part->setter)(row->clearValue);
            screen->addGirlPart(row->part, false, nullptr, eng::Vec2());
        }
        return;
    }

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
    if (tool && paint.refresh)
        (tool->*paint.refresh)();
}
