/*
 * Shows a customer-service button at the top left and opens a KeFuView from it. A press is claimed
 * only on the button, and the release after it hands a new panel to the UI layer.
 */
#include "screens/KeFuBtnView.h"

#include "framework/loaders/LumoReaderManager.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/KeFuView.h"

namespace {
constexpr const char* kKeFu = "kefu";
constexpr float kButtonScale = 0.7f;
}  // namespace

void KeFuBtnView::onRun() {
    eng::Node* ui = LumoReaderManager::getNodeFromStudio680_1024("kefu/kefu_shu_btn.csb",
                                                                 ALIGN_LEFT_TOP, SCALE_FIT);
    setUINode(ui);
    addChild(ui);
    if (eng::Node* button = ui->getChildByName(kKeFu))
        button->setScale(kButtonScale);
}

bool KeFuBtnView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // Forgets the previous press first, so a touch that misses the button leaves no node for a
    // release to act on.
    setClickNode(nullptr);
    eng::Node* ui = getUINode();
    eng::Node* button = ui ? ui->getChildByName(kKeFu) : nullptr;
    if (!button || !getIsClickNode(button, touch->getLocation()))
        return false;
    setClickNode(button);
    return true;
}

void KeFuBtnView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    if (!getClickNode())
        return;
    LumoUiLayer::getInstance()->addSUINode(eng::createView<KeFuView>(), ADD_UI_POP);
}
