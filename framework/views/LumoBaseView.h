#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "engine/base/Types.h"
#include "engine/base/WeakPtr.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Node.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/views/LumoListenerHandle.h"

// Entry and exit animation of a pop-up.
enum ADD_UI_TYPE : int {
    ADD_UI_POP = 1,
};

class LumoBaseView;

// Builds a view of a higher floor for a lower one (a screen for the scene switch, a pop-up for
// the HUD); registered by the app at launch. Null when the view cannot be built.
using LumoViewFactory = std::function<LumoBaseView*()>;

// Base of every screen, pop-up and toolkit view: builds itself in onRun, takes touches through
// four virtual hooks, ticks every 0.05 s while on screen, and offers the shared hit tests,
// dimmer, pop-up helpers and the rate-limited effect sound.
//
// For station authors, the pieces every station uses:
//   void MyStation::onRun() {
//       addLayout("1_bj.csb", ALIGN_CENTER, SCALE_COVER, LayoutRole::Background);
//       addLayout("1.csb", ALIGN_BOTTOM_MIDDLE, SCALE_FIT, LayoutRole::Foreground,
//                 LayoutPlay::Looped);
//       eng::Node* stones = findUINode("luzi/shitou");  // logged once when the layout lacks it
//       runAfter(1.5f, [this] { enterStep(STEP_FIRST); });  // gone when the view leaves
//   }
// findUINode is for nodes the layout must have (a missing one is a layout error: one asset line
// naming the file, then null); findUINodeOrNull is for nodes that may be absent.
//
// One finger per press: the touch a view claims holds its press from its began to its end. While
// it is down, another touch neither replaces, moves nor ends it: that touch reaches none of the
// four hooks, so the click node and whatever a hook keeps of its touch stay the first finger's.
// A view that presses one object per touch answers pressesPerTouch() and keys its presses by
// touch id itself.
// The screen hooks (onNextPressed, onSceneLeaving) are what the HUD and the scene switch ask of
// the current screen; the defaults do nothing.
class LumoBaseView : public eng::Node {
  public:
    // Which node a layout becomes: the UI node (the foreground) or the UI background node.
    enum class LayoutRole { Foreground, Background };
    // The layout's own timeline: not run, run once from frame 0, or looped.
    enum class LayoutPlay { Still, Once, Looped };

    LumoBaseView() = default;

    virtual void updateEffect(float dt);
    virtual void onRun() {}
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event);

    // Node references that do not own: they read null once their node is gone.
    virtual eng::Node* getClickNode() const { return clickNode_.get(); }
    virtual void setClickNode(eng::Node* node) { clickNode_ = node; }
    virtual eng::Node* getUINode() const { return uiNode_.get(); }
    virtual void setUINode(eng::Node* node) { uiNode_ = node; }
    virtual eng::Node* getUIBgNode() const { return uiBgNode_.get(); }
    virtual void setUIBgNode(eng::Node* node) { uiBgNode_ = node; }
    virtual eng::Node* getCallbackNode() const { return callbackNode_.get(); }
    virtual void setCallbackNode(eng::Node* node) { callbackNode_ = node; }
    virtual bool getIsClose() const { return isClose_; }
    virtual void setIsClose(bool closing) { isClose_ = closing; }

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Sounds at most once per 0.5 s of this view's time on screen.
    void onPlayEffect(const std::string& file);
    static bool getIsClickNode(eng::Node* node, const eng::Vec2& point);
    static bool getIsClickNodeRect(eng::Node* node, const eng::Vec2& point, float size);
    void addGrayLayer();
    void addSUINode(LumoBaseView* view, ADD_UI_TYPE type);
    void removeSUINode(LumoBaseView* view, ADD_UI_TYPE type, std::function<void()> callback);
    static eng::Node* getYingZi(eng::Node* node);

    int getEffectTick() const { return effectTick_; }

    // Loads `file` on the 680 x 1024 canvas, keeps it as the UI node or the UI background node,
    // adds it to this view and returns it (null when the file cannot be read, which the loader
    // logs).
    eng::Node* addLayout(const std::string& file, ALIGNTYPE align, SCALETYPE scale,
                         LayoutRole role = LayoutRole::Foreground,
                         LayoutPlay play = LayoutPlay::Still);
    // The node at `path` ("a/b/c", names from the UI node). A missing node logs one asset line
    // per path with the layout's file, then gives null.
    eng::Node* findUINode(const std::string& path) const;
    // The same without the log line.
    eng::Node* findUINodeOrNull(const std::string& path) const;
    // The same below any node of this view; the log line names the file of the layout `root`
    // was loaded from (the foreground's for a root of neither layout).
    eng::Node* findNode(eng::Node* root, const std::string& path) const;
    // The file of the foreground layout, for log lines; set by addLayout or by a view that loads
    // its layout otherwise.
    const std::string& getLayoutFile() const { return layoutFile_; }
    void setLayoutFile(const std::string& file) { layoutFile_ = file; }

    // Runs `step` once `seconds` of this view's time have passed. Leaving the scene cancels every
    // step still waiting, so a step never runs on a view that is gone or off screen.
    void runAfter(float seconds, std::function<void()> step);

    // What the HUD and the scene switch ask of the current screen. The HUD's Next button calls
    // onNextPressed and goes on to the map only when it answers true. The switch calls
    // onSceneLeaving on the screen of the scene being left, before anything is cleared.
    virtual bool onNextPressed() { return true; }
    virtual void onSceneLeaving() {}

  protected:
    // Binds a fresh swallowing listener to the four touch hooks, under the one-press rule.
    eng::TouchListener* createTouchListener();

    // Whether a touch that begins while another holds the press is claimed, and so ignored, rather
    // than left to the views below: a pop-up must not let it through to the screen under it. A
    // bar that takes only touches on its own items answers false.
    virtual bool claimsOtherTouches() const { return true; }
    // Several objects pressed at once, one per touch: every touch reaches the hooks.
    virtual bool pressesPerTouch() const { return false; }
    // Whether the touch of that id is still down, for presses kept per touch id: a touch whose
    // end this view missed (its listener off, the view away) is not.
    static bool isTouchDown(int id);

    int effectTick_ = 0;
    eng::WeakPtr<eng::Node> clickNode_;
    eng::WeakPtr<eng::Node> uiNode_;
    eng::WeakPtr<eng::Node> uiBgNode_;
    eng::WeakPtr<eng::Node> callbackNode_;
    bool isClose_ = false;

  private:
    // What both hit tests ask before the geometry: the node exists, is visible, is not taken
    // away (opacity 0; 1 stays hittable on purpose) and has no hidden ancestor.
    static bool isTappable(eng::Node* node);
    // The press: held from a claimed began to the end of that same touch.
    bool hasPress() const;
    bool isPressTouch(const eng::Touch* touch) const {
        return touch && pressTouchId_ == touch->getId();
    }
    void holdPress(const eng::Touch* touch) { pressTouchId_ = touch->getId(); }
    void releasePress() { pressTouchId_.reset(); }
    // The end or cancel of `touch` reaches the hooks: the press's own one, which releases it.
    bool endPress(const eng::Touch* touch);

    // The scene-graph listener of the last entry, so a view re-entering without cleanup does not
    // register twice.
    LumoListenerHandle baseListener_;
    std::optional<int> pressTouchId_;
    std::string layoutFile_;
    std::string backgroundFile_;
    // Paths already reported missing, so a lookup run on every touch logs once.
    mutable std::set<std::string> missingLogged_;
};
