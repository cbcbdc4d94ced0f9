#include "framework/managers/LumoScreenManager.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoHeadManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LoadingView.h"
#include "framework/views/LogoView.h"
#include "framework/views/LumoBgLayer.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "platform/bridge/LumoSDKManager.h"
#include "screens/HomeView.h"
#include "screens/MapView.h"
#include "stations/hair/MakeHairView.h"
#include "stations/makeover/DressUpView.h"
#include "stations/makeover/MakeUpView.h"
#include "stations/makeover/ShowView.h"
#include "stations/sauna_spa/SPAView.h"
#include "stations/sauna_spa/SaunaView.h"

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
    // The made-up face outlives its screen; a screen already gone has nothing to capture.
    if (getCurrentScene() == SCENE_MAKE_UP) {
        if (auto* makeUp = dynamic_cast<MakeUpView*>(LumoMainLayer::getInstance()->getUINode()))
            makeUp->onSaveFace();
    }
    setCurrentScene(scene);

    eng::Engine& engine = eng::Engine::getInstance();
    if (eng::Scene* running = engine.getRunningScene()) {
        // On the scene itself, so no later clearing cancels the request.
        running->runAction(eng::Sequence::create(
            {eng::DelayTime::create(kInterstitialDelay),
             eng::CallFunc::create([]() { LumoSDKManager::showChaYeAds(); })}));
    }
    LumoButtonLayer::getInstance()->setNextVisible(false);
    // Also takes an earlier overlay with its pending steps.
    LumoEffectLayer::getInstance()->removeAllChildren();

    if (!withLoading) {
        LumoMainLayer::getInstance()->removeAllChildren();
        LumoBgLayer::getInstance()->removeAllChildren();
        loadingCallBack();
        return;
    }

    LoadingView* overlay = LoadingView::create();
    if (!overlay) {
        // No overlay to time the switch by: switch at once rather than stay on the old screen.
        LumoMainLayer::getInstance()->removeAllChildren();
        LumoBgLayer::getInstance()->removeAllChildren();
        LumoUiLayer::getInstance()->removeAllChildren();
        loadingCallBack();
        return;
    }
    LumoEffectLayer::getInstance()->addChild(overlay, kOverlayZOrder);
    overlay->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kClearDelay), eng::CallFunc::create([]() {
             LumoMainLayer::getInstance()->removeAllChildren();
             LumoBgLayer::getInstance()->removeAllChildren();
             LumoUiLayer::getInstance()->removeAllChildren();
             LumoSoundManager::getInstance()->onStopAllEffect();
             LumoHeadManager::getInstance()->removeClickHead();
             LumoHeadManager::getInstance()->removeMoveHead(MOVEHEAD_REMOVE);
         }),
         eng::DelayTime::create(kPurgeDelay),
         eng::CallFunc::create([]() { eng::Engine::getInstance().purgeCaches(); }),
         eng::DelayTime::create(kBuildDelay),
         eng::CallFunc::create([this]() { loadingCallBack(); }),
         eng::DelayTime::create(kClearOverlayDelay),
         eng::CallFunc::create([overlay]() { overlay->onClear(); })}));
}

namespace {
template <class View>
void addScreen() {
    LumoMainLayer::getInstance()->addUINode(eng::createView<View>());
}
}  // namespace

void LumoScreenManager::loadingCallBack() {
    LumoButtonLayer::getInstance()->changeScene();
    const CURRENTSCENE scene = getCurrentScene();
    if (scene == SCENE_LOGO) {
        addScreen<LogoView>();
        return;
    }
    // Drawn anew on every build, also when the same scene is rebuilt.
    const int track = rand() % 2 + 1;
    LumoSoundManager::getInstance()->onPlayBgSound("sound/bg" + std::to_string(track) + ".mp3");
    switch (scene) {
        case SCENE_HOME: {
            LumoSDKManager::showBanner();
            LumoData* data = LumoData::getInstance();
            if (!data->getFirstHome()) {
                LumoSDKManager::onAllInit();
                data->setFirstHome(true);
            }
            LumoEffectLayer::getInstance()->addScreenStar();
            addScreen<HomeView>();
            break;
        }
        case SCENE_MAP:
            LumoSDKManager::showBanner();
            addScreen<MapView>();
            break;
        case SCENE_SAUNA:
            LumoSDKManager::showBanner();
            addScreen<SaunaView>();
            break;
        case SCENE_SPA:
            LumoSDKManager::showBanner();
            addScreen<SPAView>();
            break;
        case SCENE_MAKE_HAIR:
            LumoSDKManager::showBanner();
            addScreen<MakeHairView>();
            break;
        case SCENE_MAKE_UP:
            LumoSDKManager::showBanner();
            addScreen<MakeUpView>();
            break;
        case SCENE_DRESS_UP:
            LumoSDKManager::showBanner();
            addScreen<DressUpView>();
            break;
        case SCENE_SHOW:
            LumoSDKManager::showBanner();
            addScreen<ShowView>();
            break;
        default:
            break;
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
