#include "stations/makeover/MakeUpView.h"

#include "framework/loaders/LumoReaderManager.h"
#include "screens/MapManager.h"

void MakeUpView::onRun() {
    eng::Node* background =
        LumoReaderManager::getNodeFromStudio("4_bj.csb", ALIGN_CENTER, SCALE_COVER, 680, 1024);
    setUIBgNode(background);
    addChild(background);
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio("4.csb", ALIGN_CENTER, SCALE_FIT, 680, 1024);
    setUINode(ui);
    addChild(ui);
    MapManager::getInstance()->onOpenMap(5);
}
