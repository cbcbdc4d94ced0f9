/*
 * Loads the button's layout, leaves one of its variants visible and opens the policy viewer when a
 * press on it is released. onRun() builds the tree that the touch methods read through
 * getVariants(). The press travels from onTouchBegan() to onTouchEnded() as the click node, which
 * a new touch clears first.
 */
#include "platform/consent/YinSiZhengCeShuPingView.h"

#include "engine/base/Log.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "platform/bridge/LumoSDKManager.h"

void YinSiZhengCeShuPingView::onRun() {
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio(kLayout, ALIGN_BOTTOM_MIDDLE, SCALE_WIDTH, 680, 1024);
    // Must come before addAction(), which finds the variants through getUINode().
    setUINode(ui);
    addChild(ui);
    addAction();
}

eng::Node* YinSiZhengCeShuPingView::getVariants() const {
    eng::Node* ui = getUINode();
    return ui ? ui->getChildByName("yinsizhengce") : nullptr;
}

void YinSiZhengCeShuPingView::addAction() {
    eng::Node* variants = getVariants();
    if (!variants) {
        ENG_LOGW(eng::kAssetLogTag, "%s has no node yinsizhengce", kLayout);
        return;
    }
    for (eng::Node* variant : variants->getChildren()) {
        variant->setVisible(false);
        if (variant->getTag() == kShownTag)
            variant->setVisible(true);
    }
}

bool YinSiZhengCeShuPingView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    eng::Node* variants = getVariants();
    if (!variants)
        return false;
    for (eng::Node* variant : variants->getChildren()) {
        if (getIsClickNode(variant, touch->getLocation())) {
            setClickNode(variant);
            return true;
        }
    }
    return false;
}

void YinSiZhengCeShuPingView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* pressed = getClickNode();
    // The release has to land on the node that was pressed, so sliding off it before letting go
    // cancels the press.
    if (!pressed || !getIsClickNode(pressed, touch->getLocation()))
        return;
    LumoSoundManager::getInstance()->onPlayEffect("doudou.mp3");
    LumoSDKManager::onYinSiZhengCe();
}
