/*
 * Builds the dressing room in layers: background and figure, then the tool bar and the item list,
 * then the girl's saved look part by part. The bar and the list are kept as weak pointers beside
 * their place in the scene tree. Later taps on the bar come back here through getListView and
 * onFangDa.
 */
#include "stations/makeover/DressUpView.h"

#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Types.h"
#include "screens/MapManager.h"
#include "stations/makeover/DressUpListView.h"
#include "stations/makeover/DressUpToolView.h"

namespace {
// The show's stop, opened by a visit here.
constexpr int kShowStop = 6;
}  // namespace

void DressUpView::onRun() {
    addLayout("5_bj.csb", ALIGN_CENTER, SCALE_COVER, LayoutRole::Background);
    addLayout("5.csb", ALIGN_CENTER, SCALE_FIT);

    if (DressUpToolView* tool = DressUpToolView::create()) {
        toolView_ = tool;
        addChild(tool);
    }
    if (DressUpListView* list = DressUpListView::create()) {
        listView_ = list;
        addChild(list);
        list->setVisible(false);
    }

    addSaveFace();
    const eng::Vec2 none;
    addTouShi(false, nullptr, none);
    addTouFa(false, nullptr, none);
    addErHuan(false, nullptr, none);
    addLianYiQun(false, nullptr, none);
    addXiangLian(false, nullptr, none);
    addShouChi(false, nullptr, none);
    addXieZi(false, nullptr, none);
    addWaZi(false, nullptr, none);
    addYanShi(false, nullptr, none);
    MapManager::getInstance()->onOpenMap(kShowStop);
}

void DressUpView::onFangDa(bool zoomIn) {
    eng::Node* girl = findUINode("girl");
    if (!girl)
        return;
    // Not stopped first: a new zoom starts from wherever the last one has got to.
    const eng::Vec2 to(zoomIn ? kZoomedX : kWholeX, girl->getPositionY());
    // Both targets are absolute, so zooming in again once she is at rest still ends at scale 2 and
    // x 200, and zooming out at scale 1 and x 261.11. Her height is passed through unchanged.
    girl->runAction(
        eng::Spawn::create({eng::ScaleTo::create(kZoomDuration, zoomIn ? kZoomScale : 1),
                            eng::MoveTo::create(kZoomDuration, to)}));
}
