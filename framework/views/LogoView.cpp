/*
 * Builds the logo screen and asks the platform side for its splash shortly afterwards. The base
 * class calls onRun from init, which adds the background first and the logo above it, then starts
 * the delayed call.
 */
#include "framework/views/LogoView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Engine.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoScreenManager.h"
#include "platform/bridge/LumoSDKManager.h"

namespace {
// The logo picture's own size: it is fitted into the window whole.
constexpr float kLogoWidth = 643;
// Must agree with the picture file: the scale is worked out from these two constants and not from
// the loaded sprite.
constexpr float kLogoHeight = 571;
}  // namespace

void LogoView::onRun() {
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();

    eng::Sprite* background = eng::Sprite::create("logo/logo_bj.png");
    background->setName("logo_bj");
    background->setScale(LumoScreenManager::getScreenBigScale680_1024());
    background->setPosition(window.width / 2, window.height / 2);
    addChild(background);

    eng::Sprite* logo = eng::Sprite::create("logo/logo_quil.png");
    logo->setName("logo_quil");
    logo->setScale(LumoScreenManager::getScreenSmallScale(kLogoWidth, kLogoHeight));
    logo->setPosition(window.width / 2, window.height / 2);
    addChild(logo);

    // The pictures get half a second before the splash is requested. The callback captures
    // nothing, so it does not depend on this view.
    runAction(
        eng::Sequence::create({eng::DelayTime::create(kSplashDelay),
                               eng::CallFunc::create([]() { LumoSDKManager::showSplash(); })}));
}
