/*
 * Shows a rating prompt and handles its three buttons. onRun scales and centres the layout and
 * swaps its pictures where the language calls for it. onTouchBegan records the button pressed, and
 * onTouchEnded acts on it and has the UI layer remove the view. Confirming also stores the setting
 * that PingFenManager reads before it shows the prompt again.
 */
#include "screens/PingFenView.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/Settings.h"
#include "framework/managers/LanguageManager.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoUiLayer.h"
#include "platform/bridge/LumoSDKManager.h"

namespace {
// The buttons in the order a press tests them.
constexpr const char* kButtons[] = {"queren", "quxiao", "close"};

// Pairs a sprite under "bg" with the texture that replaces its picture.
struct EnglishPicture {
    const char* node;
    const char* picture;
};
constexpr EnglishPicture kEnglishPictures[] = {
    {"biaoti", "pingfen_res/w_yingwen_1.png"},
    {"neirong", "pingfen_res/w_yingwen_2.png"},
    {"queren", "pingfen_res/w_yingwen_3.png"},
    {"quxiao", "pingfen_res/w_yingwen_4.png"},
};
}  // namespace

void PingFenView::onRun() {
    addGrayLayer();
    eng::Node* ui = eng::LayoutLoader::load(kLayout);
    ui->setScale(LumoScreenManager::getScreenSmallScale680_1024());
    setUINode(ui);
    addChild(ui);
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    // Converts the window's centre into this view's own coordinates, so the panel is centred
    // wherever the view lies.
    ui->setPosition(convertToNodeSpace(eng::Vec2(window.width * 0.5f, window.height * 0.5f)));

    // The layout's own pictures serve this language; every other one gets the English set.
    if (LanguageManager::getInstance()->getCurrentLanguage() == LANGUAGE_ZHONGWEN)
        return;
    eng::Node* bg = ui->getChildByName("bg");
    for (const EnglishPicture& entry : kEnglishPictures) {
        auto* sprite = bg ? dynamic_cast<eng::Sprite*>(bg->getChildByName(entry.node)) : nullptr;
        // A node that is absent or not a sprite is logged and skipped, and the others still
        // change. Without "bg" all four are logged.
        if (!sprite) {
            ENG_LOGW(eng::kAssetLogTag, "%s has no picture bg/%s", kLayout, entry.node);
            continue;
        }
        sprite->setTexture(entry.picture);
    }
}

bool PingFenView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    // Closing: a second tap on confirm during the pop-out must not confirm twice.
    if (getIsClose())
        return true;
    eng::Node* ui = getUINode();
    eng::Node* bg = ui ? ui->getChildByName("bg") : nullptr;
    if (!bg)
        return true;
    // Stops at the first hit, so the order of kButtons decides where two buttons overlap.
    for (const char* name : kButtons) {
        eng::Node* button = bg->getChildByName(name);
        if (getIsClickNode(button, touch->getLocation())) {
            setClickNode(button);
            break;
        }
    }
    return true;
}

void PingFenView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    eng::Node* clicked = getClickNode();
    if (!clicked || getIsClose())
        return;
    // Each press is used up by one release, so another release without a new press does nothing.
    setClickNode(nullptr);
    LumoSoundManager::getInstance()->playClickToolDouDou();
    LumoEffectManager::getInstance()->playToFlatToInit(clicked, 1, 1);
    if (clicked->getName() == "queren") {
        LumoSDKManager::onCommon();
        eng::Engine::getInstance().getSettings().setBool("has_pingfen", true);
    }
    LumoUiLayer::getInstance()->removeSUINode(this, ADD_UI_POP, nullptr);
}
