#include "stations/makeover/DressUpView.h"

#include "engine/base/Types.h"
#include "framework/loaders/LumoReaderManager.h"
#include "screens/MapManager.h"

namespace {
// The show's stop, opened by a visit here.
constexpr int kShowStop = 6;
}  // namespace

void DressUpView::onRun() {
    eng::Node* background =
        LumoReaderManager::getNodeFromStudio("5_bj.csb", ALIGN_CENTER, SCALE_COVER, 680, 1024);
    setUIBgNode(background);
    addChild(background);
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio("5.csb", ALIGN_CENTER, SCALE_FIT, 680, 1024);
    setUINode(ui);
    addChild(ui);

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
