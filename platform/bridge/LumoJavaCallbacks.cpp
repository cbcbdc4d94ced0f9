/*
 * Receives events from the Java side and passes them on to the managers: ad results become flags
 * or calls, and a closed splash leads from the logo scene to the home scene. The app list may
 * arrive before or after its handler is set, so a shared record remembers a list that found no
 * handler and lets the handler run later.
 */
#include "platform/bridge/LumoJavaCallbacks.h"

#include <utility>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "platform/bridge/LumoSDKManager.h"

void LumoJavaCallbacks::onBannerSuccess() {
    LumoSDKManager::onBannerSuccess();
}

void LumoJavaCallbacks::onBannerClose() {
    LumoSDKManager::onBannerClose();
}

void LumoJavaCallbacks::onInterstitialSuccess() {
    LumoData::getInstance()->setInterstitialSuccess(true);
}

void LumoJavaCallbacks::onInterstitialCloseComplete() {
    LumoSoundManager::getInstance()->onPlayBgSoundAD();
}

void LumoJavaCallbacks::onATInterstitialSuccess() {
    LumoData::getInstance()->setIsATInterstitialSuccess(true);
}

void LumoJavaCallbacks::onATInterstitialCloseComplete() {}

void LumoJavaCallbacks::onSplashClose() {
    // The scene is tested now, not when the delay ends: a late callback is ignored.
    if (LumoScreenManager::getInstance()->getCurrentScene() != SCENE_LOGO)
        return;
    eng::Scene* running = eng::Engine::getInstance().getRunningScene();
    if (!running)
        return;
    // The delay runs as an action on the running scene, which is why a scene is required above.
    running->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kSplashToHomeDelay), eng::CallFunc::create([]() {
             LumoScreenManager::getInstance()->changeScene(SCENE_HOME, true);
         })}));
}

void LumoJavaCallbacks::closeAdIcon() {}

namespace {
struct AppListHandler {
    std::function<void()> run;
    // A list came before the handler was set: the handler runs once it is.
    bool missed = false;
};

AppListHandler& appListHandler() {
    static AppListHandler handler;
    return handler;
}
}  // namespace

// The list is stored first, so the handler finds it in LumoData. Several lists before a handler is
// set lead to one run, since missed is a flag and not a count.
void LumoJavaCallbacks::setAppList(const std::string& list) {
    LumoData::getInstance()->setAppList(LumoData::getStringVector(list, ","));
    AppListHandler& handler = appListHandler();
    handler.missed = !handler.run;
    if (handler.run)
        handler.run();
}

// An empty function removes the handler and leaves missed as it was, so the next real handler
// still gets its run.
void LumoJavaCallbacks::setAppListHandler(std::function<void()> run) {
    AppListHandler& handler = appListHandler();
    handler.run = std::move(run);
    if (!handler.missed || !handler.run)
        return;
    // Cleared before the run is queued, so setting another handler meanwhile does not queue a
    // second one.
    handler.missed = false;
    // On the next frame, once the launch that sets the handler is done.
    eng::Engine::getInstance().runOnEngineThread([] {
        // Looked up again because the handler may have been replaced or removed by the time this
        // runs.
        if (appListHandler().run)
            appListHandler().run();
    });
}
