#include "screens/DailyView.h"

#include "framework/loaders/LumoReaderManager.h"

namespace {
constexpr const char* kBoard = "daily";
constexpr const char* kClose = "close";
}  // namespace

void DailyView::onRun() {
    addGrayLayer();
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio("daily/daily.csb", ALIGN_CENTER, SCALE_FIT, 680, 1024);
    setUINode(ui);
    addChild(ui);
}

bool DailyView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    eng::Node* ui = getUINode();
    eng::Node* board = ui ? ui->getChildByName(kBoard) : nullptr;
    eng::Node* close = board ? board->getChildByName(kClose) : nullptr;
    if (!getIsClose() && close && getIsClickNode(close, touch->getLocation()))
        setClickNode(close);
    return true;
}

void DailyView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    eng::Node* clicked = getClickNode();
    if (clicked && clicked->getName() == kClose)
        removeFromParent();
}
