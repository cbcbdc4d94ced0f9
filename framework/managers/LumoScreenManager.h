#pragma once

#include "engine/base/Types.h"
#include "engine/base/WeakPtr.h"

namespace eng {
class Node;
}
class LumoBaseView;

// Scene numbers of the screens the switch builds.
enum CURRENTSCENE : int {
    SCENE_NONE = 0,
    SCENE_LOGO = 1,
    SCENE_HOME = 2,
    SCENE_MAP = 3,
    SCENE_SAUNA = 4,
    SCENE_SPA = 5,
    SCENE_MAKE_HAIR = 6,
    SCENE_MAKE_UP = 7,
    SCENE_DRESS_UP = 8,
    SCENE_SHOW = 9,
};

// Knows which screen is shown, switches screens by scene number and fits the 680 x 1024 design
// canvas to the window. The screens come from the SceneTable the app fills; the screen of the
// scene being left hears of it through LumoBaseView::onSceneLeaving.
class LumoScreenManager {
  public:
    // Steps of a switch behind the overlay, each counted from the one before: the old screen goes
    // at 0.3 s, the caches at 0.6 s, the new screen comes at 0.9 s and the overlay tiles away from
    // 1.1 s. The scene-entry interstitial is asked for 0.5 s after the call.
    static constexpr float kClearDelay = 0.3f;
    static constexpr float kPurgeDelay = 0.3f;
    static constexpr float kBuildDelay = 0.3f;
    static constexpr float kClearOverlayDelay = 0.2f;
    static constexpr float kInterstitialDelay = 0.5f;
    static constexpr int kOverlayZOrder = 200;

    static LumoScreenManager* getInstance();

    virtual CURRENTSCENE getCurrentScene() const { return currentScene_; }
    virtual void setCurrentScene(CURRENTSCENE scene) { currentScene_ = scene; }

    // Starts a switch and returns at once; the rest runs on engine actions.
    void changeScene(CURRENTSCENE scene, bool withLoading);
    // Builds the screen of the current scene.
    void loadingCallBack();

    static float getScreenBigScale(float w, float h);
    static float getScreenSmallScale(float w, float h);
    static float getScreenFullScaleX(float w);
    static float getScreenFullScaleY(float h);
    static float getScreenBigScale680_1024() { return getScreenBigScale(680, 1024); }
    static float getScreenSmallScale680_1024() { return getScreenSmallScale(680, 1024); }
    static float getScreenFullScaleX680_1024() { return getScreenFullScaleX(680); }
    static float getScreenFullScaleY680_1024() { return getScreenFullScaleY(1024); }
    // Products of the scales of `node` and every ancestor up to the root.
    static float getScreenNodeScaleX(const eng::Node* node);
    static float getScreenNodeScaleY(const eng::Node* node);
    // True when every ancestor of `node` is visible; `node` itself is not tested.
    static bool getScreenNodeVisible(const eng::Node* node);
    // The window less the banner's strip along its bottom (the lift of the main layer), in world
    // units: what the player sees of a station and can touch.
    static eng::Rect getScreenVisibleRect();
    // The world box of `node`'s content, through its ancestors' transforms.
    static eng::Rect getScreenNodeBox(const eng::Node* node);
    // Moves `node` within its parent by the least world distance that brings `box` (a world box
    // that moves with it) inside `area`; a box larger than the area keeps its lower-left corner
    // in it.
    static void keepScreenNodeInside(eng::Node* node, const eng::Rect& box, const eng::Rect& area);

  private:
    LumoScreenManager() = default;
    // Builds the scene's screen from the scene table and makes it the main layer's screen.
    void addScreen(CURRENTSCENE scene);
    ~LumoScreenManager() = default;

    CURRENTSCENE currentScene_ = SCENE_NONE;
    // The last screen built and its scene: a screen still shown after a later switch began is
    // not the one of the scene being left.
    eng::WeakPtr<LumoBaseView> screen_;
    CURRENTSCENE screenScene_ = SCENE_NONE;
};
