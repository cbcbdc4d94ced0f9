#pragma once

#include <functional>
#include <string>

#include "engine/base/Types.h"
#include "engine/base/WeakPtr.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Node.h"
#include "framework/views/LumoListenerHandle.h"

// Entry and exit animation of a pop-up.
enum ADD_UI_TYPE : int {
    ADD_UI_POP = 1,
};

// Base of every screen, pop-up and toolkit view: builds itself in onRun, takes touches through
// four virtual hooks, ticks every 0.05 s while on screen, and offers the shared hit tests,
// dimmer, pop-up helpers and the rate-limited effect sound.
class LumoBaseView : public eng::Node {
  public:
    LumoBaseView() = default;

    virtual void updateEffect(float dt);
    virtual void onRun() {}
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event);

    // Node references that do not own: they read null once their node is gone.
    virtual eng::Node* getClickNode() const { return ClickNode.get(); }
    virtual void setClickNode(eng::Node* node) { ClickNode = node; }
    virtual eng::Node* getUINode() const { return UINode.get(); }
    virtual void setUINode(eng::Node* node) { UINode = node; }
    virtual eng::Node* getUIBgNode() const { return UIBgNode.get(); }
    virtual void setUIBgNode(eng::Node* node) { UIBgNode = node; }
    virtual eng::Node* getCallbackNode() const { return CallbackNode.get(); }
    virtual void setCallbackNode(eng::Node* node) { CallbackNode = node; }
    virtual bool getIsClose() const { return IsClose; }
    virtual void setIsClose(bool closing) { IsClose = closing; }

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

    int getEffectTick() const { return effectTick; }

  protected:
    // Binds a fresh swallowing listener to the four touch hooks.
    eng::TouchListener* createTouchListener();

    int effectTick = 0;
    eng::WeakPtr<eng::Node> ClickNode;
    eng::WeakPtr<eng::Node> UINode;
    eng::WeakPtr<eng::Node> UIBgNode;
    eng::WeakPtr<eng::Node> CallbackNode;
    bool IsClose = false;

  private:
    // Checks 1 to 4 of the hit tests: present, visible, not switched off, no hidden ancestor.
    static bool isTappable(eng::Node* node);

    // The scene-graph listener of the last entry, so a view re-entering without cleanup does not
    // register twice.
    LumoListenerHandle baseListener_;
};
