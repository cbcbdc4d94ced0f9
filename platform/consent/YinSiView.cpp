#include "platform/consent/YinSiView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/storage/Settings.h"
#include "engine/ui/TextBox.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoButtonLayer.h"
#include "platform/bridge/LumoSDKManager.h"

namespace {
constexpr float kOpenDuration = 0.5f;
constexpr float kPermissionOpenDuration = 0.35f;
constexpr float kAuthorityDelay = 0.2f;
// Counted from the authority request, so the logo follows 0.2 + 0.3 = 0.5 s after the OK button in
// that case.
constexpr float kLogoDelayAfterAuthority = 0.3f;

void playButtonSound() {
    LumoSoundManager::getInstance()->onPlayEffect(YinSiView::kButtonSound);
}
}  // namespace

void YinSiView::onRun() {
    LumoSoundManager::getInstance()->onPlayEffect(kOpenSound);

    addLayout(kLayout, ALIGN_CENTER, SCALE_FIT);
    if (!findUINodeOrNull("di"))
        buildFallbackDialog();

    if (eng::Node* box = findUINode("di")) {
        const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
        eng::Node* parent = box->getParent();
        box->setPosition(parent->convertToNodeSpace({window.width / 2, window.height / 2}));
        box->setScale(0);
        eng::WeakPtr<YinSiView> self(this);
        box->runAction(
            eng::Sequence::create({eng::EaseBackOut::create(eng::ScaleTo::create(kOpenDuration, 1)),
                                   eng::CallFunc::create([self] {
                                       if (YinSiView* view = self.get())
                                           view->touchEnabled_ = true;
                                   })}));
    }

    LumoButtonLayer::getInstance()->setVisible(false);

    if (eng::Node* permission = findUINode("quanxian_root")) {
        permission->setVisible(false);
        if (eng::Node* on = findNode(permission, "btn_agree"))
            on->setVisible(false);
        if (eng::Node* off = findNode(permission, "btn_disagree"))
            off->setVisible(true);
    }
}

// Without its layout the dialog would leave a first start on a blank screen for good. A plain
// dialog built here carries the same named buttons, so it acts as the real one does.
void YinSiView::buildFallbackDialog() {
    ENG_LOGW(eng::kAssetLogTag, "%s unreadable: showing the plain consent dialog", kLayout);
    if (eng::Node* broken = getUINode())
        broken->removeFromParent();
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    eng::Node* root = eng::Node::create();
    root->setContentSize(window);
    addChild(root);
    setUINode(root);

    const eng::Size boxSize(560, 360);
    eng::Node* box = eng::Node::create();
    box->setName("di");
    box->setAnchorPoint({0.5f, 0.5f});
    box->setContentSize(boxSize);
    root->addChild(box);
    eng::Image white;
    white.width = 1;
    white.height = 1;
    white.pixels.assign(4, 255);
    if (eng::Sprite* backing =
            eng::Sprite::createWithTexture(eng::Texture::createWithImage(white))) {
        backing->setAnchorPoint({0, 0});
        backing->setScaleX(boxSize.width);
        backing->setScaleY(boxSize.height);
        backing->setColor(eng::Color3B(60, 60, 70));
        box->addChild(backing);
    }
    const struct {
        const char* name;
        const char* text;
        eng::Vec2 at;
        float fontSize;
    } parts[] = {
        {"title", "Privacy policy and terms", {280, 300}, 30},
        {"yinsi_lianjie", "Read the privacy policy", {280, 210}, 26},
        {"disagree", "Disagree", {150, 80}, 30},
        {"agree", "Agree", {410, 80}, 30},
    };
    for (const auto& part : parts) {
        eng::TextBox* text = eng::TextBox::create(part.text, part.fontSize);
        if (!text)
            continue;
        text->setName(part.name);
        text->setHorizontalAlignment(eng::TextHAlign::Center);
        text->setVerticalAlignment(eng::TextVAlign::Center);
        // A button's press area is larger than its word.
        text->setAdaptToContent(false);
        text->setTextAreaSize({240, 90});
        text->setTextColor(eng::Color4B(255, 255, 255, 255));
        text->setPosition(part.at);
        box->addChild(text);
    }
}

bool YinSiView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // Modal: every touch is claimed, whether or not it acts.
    if (!touchEnabled_)
        return true;
    eng::Node* ui = getUINode();
    if (!ui)
        return true;
    const eng::Vec2 point = touch->getLocation();
    eng::Node* box = ui->getChildByName("di");
    eng::Node* permission = ui->getChildByName("quanxian_root");
    // Searches direct children only. A missing parent yields null, so a layout without the panel
    // can go through the same tests below.
    auto inBox = [](eng::Node* parent, const char* name) {
        return parent ? parent->getChildByName(name) : nullptr;
    };
    eng::Node* toggleOn = inBox(permission, "btn_agree");
    eng::Node* toggleOff = inBox(permission, "btn_disagree");

    // The first hit wins, so one touch triggers at most one button.
    if (getIsClickNode(inBox(box, "agree"), point)) {
        onAgree(box, permission);
    } else if (getIsClickNode(inBox(box, "disagree"), point)) {
        playButtonSound();
        LumoSDKManager::onExit();
    } else if (getIsClickNode(inBox(box, "yinsi_lianjie"), point)) {
        playButtonSound();
        LumoSDKManager::onYinSiZhengCe();
    } else if (getIsClickNode(toggleOn, point)) {
        playButtonSound();
        // The two toggles are swapped as a pair, so that one shows while the other is hidden;
        // either may be missing from the layout.
        toggleOn->setVisible(false);
        if (toggleOff)
            toggleOff->setVisible(true);
    } else if (getIsClickNode(toggleOff, point)) {
        playButtonSound();
        if (toggleOn)
            toggleOn->setVisible(true);
        toggleOff->setVisible(false);
    } else if (getIsClickNode(inBox(permission, "btn_ok"), point)) {
        onOk(permission, toggleOff);
    }
    return true;
}

void YinSiView::onAgree(eng::Node* box, eng::Node* permission) {
    // Stored at once: leaving during the permission step must not ask again.
    eng::Engine::getInstance().getSettings().setBool("yinsi_agree", true);
    playButtonSound();
    // The caller must pass a non-null box; only the permission panel is optional.
    box->setVisible(false);
    if (!permission) {
        // Without its permission panel the dialog has nothing left to ask.
        LumoScreenManager::getInstance()->changeScene(SCENE_LOGO, false);
        return;
    }
    permission->setVisible(true);
    permission->setScale(0);
    // Buttons stay dead for the 0.35 s in which the panel grows, and the callback at the end of
    // the sequence turns them on again.
    touchEnabled_ = false;
    eng::WeakPtr<YinSiView> self(this);
    permission->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(kPermissionOpenDuration, 1), eng::CallFunc::create([self] {
             if (YinSiView* view = self.get())
                 view->touchEnabled_ = true;
         })}));
}

void YinSiView::onOk(eng::Node* permission, eng::Node* toggleOff) {
    playButtonSound();
    // True while btn_disagree is still showing: authority is then requested before the logo. If
    // the toggle was switched or does not exist, the logo scene comes at once.
    const bool asIsAtStart = toggleOff && toggleOff->isVisible();
    permission->setVisible(false);
    if (!asIsAtStart) {
        LumoScreenManager::getInstance()->changeScene(SCENE_LOGO, false);
        return;
    }
    // The panel runs the sequence: the switch clears the main layer, and with it the dialog.
    permission->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kAuthorityDelay),
         eng::CallFunc::create([] { LumoSDKManager::showAuthority(); }),
         eng::DelayTime::create(kLogoDelayAfterAuthority), eng::CallFunc::create([] {
             LumoScreenManager::getInstance()->changeScene(SCENE_LOGO, false);
         })}));
}
