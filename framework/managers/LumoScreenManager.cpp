/*
 * Switches screens in two halves: changeScene tells the old screen it is leaving and records the
 * new scene number, and loadingCallBack then builds whichever scene is current when it runs.
 * Behind a loading overlay the clearing, purging and building are spread over timed steps;
 * otherwise they finish inside the call. The static helpers below keep no state: they fit sizes to
 * the window and work out a node's scale, visibility and place in the world through its parents.
 */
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
#include "framework/managers/SceneTable.h"
#include "framework/views/LoadingView.h"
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
    // Before anything is cleared (the made-up face is captured here); a screen already gone, or
    // one left over from an earlier scene, hears nothing.
    LumoBaseView* leaving = screen_.get();
    if (leaving && screenScene_ == getCurrentScene() &&
        leaving == LumoMainLayer::getInstance()->getUINode()) {
        // Holds a reference across the call, so the screen stays alive even if its handler takes
        // it out of the layer.
        eng::RefPtr<LumoBaseView> keep(leaving);
        leaving->onSceneLeaving();
    }
    // Must follow the test above, which compares the built screen's scene with the old number, and
    // precede every build, since loadingCallBack takes no scene and reads this one.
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
    // The steps are actions of the overlay itself, which is why the last one can use the plain
    // pointer. The purge sits between clearing and building, when the old screen has left its
    // layer and the new one has loaded nothing yet.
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

// screen_ is weak and keeps nothing alive, so the main layer has to take the screen in this same
// call. The scene is stored beside it for the check in changeScene.
void LumoScreenManager::addScreen(CURRENTSCENE scene) {
    LumoBaseView* screen = SceneTable::getInstance()->createScreen(scene);
    screen_ = screen;
    screenScene_ = scene;
    LumoMainLayer::getInstance()->addUINode(screen);
}

void LumoScreenManager::loadingCallBack() {
    LumoButtonLayer::getInstance()->changeScene();
    const CURRENTSCENE scene = getCurrentScene();
    if (scene == SCENE_LOGO) {
        addScreen(scene);
        return;
    }
    // Drawn anew on every build, also when the same scene is rebuilt.
    const int track = rand() % 2 + 1;
    // The remainder is 0 or 1, so the track is bg1 or bg2. The logo has returned by now and starts
    // no music.
    LumoSoundManager::getInstance()->onPlayBgSound("sound/bg" + std::to_string(track) + ".mp3");
    if (scene == SCENE_HOME) {
        LumoSDKManager::showBanner();
        LumoData* data = LumoData::getInstance();
        // The flag turns true with the first home build, so later ones skip onAllInit.
        if (!data->getFirstHome()) {
            LumoSDKManager::onAllInit();
            data->setFirstHome(true);
        }
        LumoEffectLayer::getInstance()->addScreenStar();
        addScreen(scene);
    } else if (scene >= SCENE_MAP && scene <= SCENE_SHOW) {
        // The range test relies on the enum's order, 3 to 9; a scene numbered past SCENE_SHOW
        // would get no screen here.
        LumoSDKManager::showBanner();
        addScreen(scene);
    }
}

// The larger ratio makes w x h cover the window, with the excess cut off. For 680 x 1024 in a 750
// x 1334 window the ratios are about 1.10 and 1.30, so 1.30 is returned. Neither side may be 0.
float LumoScreenManager::getScreenBigScale(float w, float h) {
    const eng::Size& window = windowSize();
    return std::max(window.width / w, window.height / h);
}

// The smaller ratio keeps all of w x h inside the window, about 1.10 in the same example, leaving
// bars on the other axis.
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

// Rotation is not considered, and a mirrored ancestor turns the sign. A null node gives 1.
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

// A node without a parent counts as visible, a null one does not.
bool LumoScreenManager::getScreenNodeVisible(const eng::Node* node) {
    if (!node)
        return false;
    for (const eng::Node* ancestor = node->getParent(); ancestor; ancestor = ancestor->getParent())
        if (!ancestor->isVisible())
            return false;
    return true;
}

eng::Rect LumoScreenManager::getScreenVisibleRect() {
    const eng::Size& window = windowSize();
    // A main layer raised by 90 in a window 960 high gives a rectangle from 90 with height 870.
    // The clamp keeps that height from going negative or past the window's.
    const float lift =
        std::clamp(LumoMainLayer::getInstance()->getPositionY(), 0.0f, window.height);
    return eng::Rect(0, lift, window.width, window.height - lift);
}

eng::Rect LumoScreenManager::getScreenNodeBox(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(eng::Rect(0, 0, size.width, size.height));
}

void LumoScreenManager::keepScreenNodeInside(eng::Node* node, const eng::Rect& box,
                                             const eng::Rect& area) {
    // Under a parent whose transform has no inverse, a world shift cannot be turned back into a
    // position, so the node stays put.
    eng::Node* parent = node ? node->getParent() : nullptr;
    if (!parent || !parent->hasInvertibleWorldTransform())
        return;
    // The shift for one axis; the low edge wins when both cannot fit. In an area of 0 to 100, a
    // span of 90 to 120 moves by -20, one of -10 to 30 by 10, and the oversized 20 to 140 by -20,
    // to start at 0.
    const auto shiftInto = [](float low, float high, float areaLow, float areaHigh) {
        if (low < areaLow || high - low > areaHigh - areaLow)
            return areaLow - low;
        return high > areaHigh ? areaHigh - high : 0.0f;
    };
    const eng::Vec2 shift(shiftInto(box.getMinX(), box.getMaxX(), area.getMinX(), area.getMaxX()),
                          shiftInto(box.getMinY(), box.getMaxY(), area.getMinY(), area.getMaxY()));
    if (shift.x == 0 && shift.y == 0)
        return;
    // The position is in the parent's space but the shift is in world units, so the sum is made in
    // the world. Under a parent scaled by 2, a shift of 20 moves the node by 10 of its own units.
    const eng::Vec2 world = parent->convertToWorldSpace(node->getPosition());
    node->setPosition(parent->convertToNodeSpace(world + shift));
}
