#include "stations/makeover/DressUpView.h"

#include "engine/base/Types.h"
#include "screens/MapManager.h"

namespace {
// The show's stop, opened by a visit here.
constexpr int kShowStop = 6;
}  // namespace

void DressUpView::onRun() {
    addLayout("5_bj.csb", ALIGN_CENTER, SCALE_COVER, LayoutRole::Background);
    addLayout("5.csb", ALIGN_CENTER, SCALE_FIT);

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
