/*
 * Shows the customer-service layout over a grey layer and has the UI layer remove it after a press
 * on its close button.
 */
#include "screens/KeFuView.h"

#include "framework/loaders/LumoReaderManager.h"
#include "framework/views/LumoUiLayer.h"

namespace {
constexpr const char* kClose = "close";
}  // namespace

void KeFuView::onRun() {
    addGrayLayer();
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio680_1024("kefu/kefu_shu.csb", ALIGN_CENTER, SCALE_FIT);
    setUINode(ui);
    addChild(ui);
}

// Returns true wherever the touch lands, so the click node alone tells onTouchEnded whether close
// was pressed.
bool KeFuView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    eng::Node* ui = getUINode();
    eng::Node* close = ui ? ui->getChildByName(kClose) : nullptr;
    if (close && getIsClickNode(close, touch->getLocation()))
        setClickNode(close);
    return true;
}

void KeFuView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    if (!getClickNode())
        return;
    LumoUiLayer::getInstance()->removeSUINode(this, ADD_UI_POP, nullptr);
}
