#include "platform/promo/TuiChuView.h"

#include "engine/base/Ref.h"
#include "engine/core/Engine.h"

TuiChuView* TuiChuView::create() {
    return eng::createView<TuiChuView>();
}

void TuiChuView::onRun() {
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    eng::Node* ui = eng::Node::create();
    ui->setName("tuichu");
    addChild(ui);
    setUINode(ui);
    eng::Node* close = eng::Node::create();
    close->setName("close");
    close->setAnchorPoint({0.5f, 0.5f});
    close->setContentSize({80, 80});
    close->setPosition(window.width * 0.8f, window.height * 0.7f);
    ui->addChild(close);
}

bool TuiChuView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // Modal: every touch stays with the dialog.
    setClickNode(nullptr);
    eng::Node* ui = getUINode();
    eng::Node* close = ui ? ui->getChildByName("close") : nullptr;
    if (getIsClickNode(close, touch->getLocation()))
        setClickNode(close);
    return true;
}

void TuiChuView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* pressed = getClickNode();
    if (!pressed || !getIsClickNode(pressed, touch->getLocation()))
        return;
    removeFromParent();
}
