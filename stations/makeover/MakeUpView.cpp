#include "stations/makeover/MakeUpView.h"

#include "engine/base/Types.h"
#include "framework/loaders/LumoReaderManager.h"
#include "screens/MapManager.h"
#include "stations/makeover/MakeUpListView.h"
#include "stations/makeover/MakeUpToolView.h"

namespace {
// The dressing room's stop, opened by a visit here.
constexpr int kDressUpStop = 5;
}  // namespace

void MakeUpView::onRun() {
    eng::Node* background =
        LumoReaderManager::getNodeFromStudio("4_bj.csb", ALIGN_CENTER, SCALE_COVER, 680, 1024);
    setUIBgNode(background);
    addChild(background);
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio("4.csb", ALIGN_CENTER, SCALE_FIT, 680, 1024);
    setUINode(ui);
    addChild(ui);

    if (MakeUpToolView* tool = MakeUpToolView::create()) {
        toolView_ = tool;
        addChild(tool);
    }
    if (MakeUpListView* list = MakeUpListView::create()) {
        listView_ = list;
        addChild(list);
        list->setVisible(false);
    }

    addMakeUpTouFa(false, nullptr, eng::Vec2());
    addMakeUpYanJing(false, nullptr, eng::Vec2());
    addMakeUpYanShi(false, nullptr, eng::Vec2());
    MapManager::getInstance()->onOpenMap(kDressUpStop);
}
