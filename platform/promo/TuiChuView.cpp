#include "platform/promo/TuiChuView.h"

#include "engine/base/Ref.h"
#include "framework/loaders/LumoReaderManager.h"
#include "platform/bridge/LumoSDKManager.h"

TuiChuView* TuiChuView::create() {
    return eng::createView<TuiChuView>();
}

void TuiChuView::onRun() {
    addGrayLayer();
    eng::Node* ui = LumoReaderManager::getNodeFromStudio680_1024("apps/tuichu_shu.csb",
                                                                 ALIGN_CENTER, SCALE_FIT);
    addChild(ui);
    setUINode(ui);
}

bool TuiChuView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // Modal: every touch stays with the dialog.
    setClickNode(nullptr);
    eng::Node* ui = getUINode();
    if (!ui)
        return true;
    for (const char* name : {"close", "tuichu"}) {
        eng::Node* button = ui->getChildByName(name);
        if (getIsClickNode(button, touch->getLocation())) {
            setClickNode(button);
            break;
        }
    }
    return true;
}

void TuiChuView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    eng::Node* pressed = getClickNode();
    setClickNode(nullptr);
    if (!pressed)
        return;
    if (pressed->getName() == "tuichu") {
        LumoSDKManager::onExit();
        return;
    }
    removeFromParent();
}
