#include "platform/consent/YinSiView.h"

#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoButtonLayer.h"

void YinSiView::onRun() {
    LumoButtonLayer::getInstance()->setVisible(false);

    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    eng::Node* ui = eng::Node::create();
    ui->setName("yinsi");
    addChild(ui);
    setUINode(ui);
    eng::Node* agree = eng::Node::create();
    agree->setName("agree");
    agree->setAnchorPoint({0.5f, 0.5f});
    agree->setContentSize({240, 80});
    agree->setPosition(window.width / 2, window.height / 3);
    ui->addChild(agree);
}

bool YinSiView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // The dialog is modal: it takes every touch, and only the agree button acts.
    setClickNode(nullptr);
    eng::Node* ui = getUINode();
    eng::Node* agree = ui ? ui->getChildByName("agree") : nullptr;
    if (!getIsClose() && getIsClickNode(agree, touch->getLocation()))
        setClickNode(agree);
    return true;
}

void YinSiView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* pressed = getClickNode();
    if (!pressed || !getIsClickNode(pressed, touch->getLocation()))
        return;
    onAgree();
}

void YinSiView::onAgree() {
    if (getIsClose())
        return;
    setIsClose(true);
    eng::Engine::getInstance().getSettings().setBool("yinsi_agree", true);
    LumoScreenManager::getInstance()->changeScene(SCENE_LOGO, false);
}
