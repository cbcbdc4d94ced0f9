#include "framework/managers/LumoScreenManager.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LogoView.h"
#include "framework/views/LumoBgLayer.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "platform/bridge/LumoSDKManager.h"

namespace {
const eng::Size& windowSize() {
    return eng::Engine::getInstance().getWindow().getSize();
}
}  // namespace

LumoScreenManager* LumoScreenManager::getInstance() {
    static LumoScreenManager* instance = new LumoScreenManager();
    return instance;
}

void LumoScreenManager::changeScene(CURRENTSCENE scene, bool withLoading) {
    LumoSDKManager::hideBanner();
    setCurrentScene(scene);

    eng::Engine& engine = eng::Engine::getInstance();
    if (eng::Scene* running = engine.getRunningScene()) {
        // On the scene itself, so no later clearing cancels the request.
        running->runAction(eng::Sequence::create(
            {eng::DelayTime::create(0.5f),
             eng::CallFunc::create([]() { LumoSDKManager::showChaYeAds(); })}));
    }
    LumoButtonLayer::getInstance()->setNextVisible(false);
    LumoEffectLayer::getInstance()->removeAllChildren();

    if (!withLoading) {
        LumoMainLayer::getInstance()->removeAllChildren();
        LumoBgLayer::getInstance()->removeAllChildren();
        loadingCallBack();
        return;
    }

    // Behind the overlay: the old screen goes at 0.3 s, caches at 0.6 s, the new screen at 0.9 s.
    eng::Node* overlay = eng::Node::create();
    overlay->setName("loading_view");
    LumoEffectLayer::getInstance()->addChild(overlay, 200);
    overlay->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.3f), eng::CallFunc::create([]() {
             LumoMainLayer::getInstance()->removeAllChildren();
             LumoBgLayer::getInstance()->removeAllChildren();
             LumoUiLayer::getInstance()->removeAllChildren();
             LumoSoundManager::getInstance()->onStopAllEffect();
         }),
         eng::DelayTime::create(0.3f),
         eng::CallFunc::create([]() { eng::Engine::getInstance().purgeCaches(); }),
         eng::DelayTime::create(0.3f), eng::CallFunc::create([this]() { loadingCallBack(); }),
         eng::DelayTime::create(0.2f),
         eng::CallFunc::create([overlay]() { overlay->removeFromParent(); })}));
}

void LumoScreenManager::loadingCallBack() {
    LumoButtonLayer::getInstance()->changeScene();
    const CURRENTSCENE scene = getCurrentScene();
    if (scene == SCENE_LOGO) {
        LumoMainLayer::getInstance()->addUINode(eng::createView<LogoView>());
        return;
    }
    const int track = rand() % 2 + 1;
    LumoSoundManager::getInstance()->onPlayBgSound("sound/bg" + std::to_string(track) + ".mp3");
    if (scene == SCENE_HOME) {
        LumoSDKManager::showBanner();
        LumoData* data = LumoData::getInstance();
        if (!data->getFirstHome()) {
            LumoSDKManager::onAllInit();
            data->setFirstHome(true);
        }
        LumoEffectLayer::getInstance()->addScreenStar();
    } else if (scene >= SCENE_MAP && scene <= SCENE_SHOW) {
        LumoSDKManager::showBanner();
    }
}

float LumoScreenManager::getScreenBigScale(float w, float h) {
    const eng::Size& window = windowSize();
    return std::max(window.width / w, window.height / h);
}

float LumoScreenManager::getScreenSmallScale(float w, float h) {
    const eng::Size& window = windowSize();
    return std::min(window.width / w, window.height / h);
}

float LumoScreenManager::getScreenFullScaleX(float w) {
    return windowSize().width / w;
}

float LumoScreenManager::getScreenFullScaleY(float h) {
    return windowSize().height / h;
}

float LumoScreenManager::getScreenNodeScaleX(const eng::Node* node) {
    float scale = 1;
    for (; node; node = node->getParent())
        scale *= node->getScaleX();
    return scale;
}

float LumoScreenManager::getScreenNodeScaleY(const eng::Node* node) {
    float scale = 1;
    for (; node; node = node->getParent())
        scale *= node->getScaleY();
    return scale;
}

bool LumoScreenManager::getScreenNodeVisible(const eng::Node* node) {
    if (!node)
        return false;
    for (const eng::Node* ancestor = node->getParent(); ancestor; ancestor = ancestor->getParent())
        if (!ancestor->isVisible())
            return false;
    return true;
}
