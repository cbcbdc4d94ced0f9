#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Pooled.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Action;
class Renderer;

// A scene-graph node. Children keep their order of addition (getChildren is never reordered);
// the local z-order changes draw and touch order only. Nodes come from a pool of their own, each
// node's first fields on one cache line.
class Node : public Ref, public Pooled<Node> {
  public:
    static Node* create();
    Node();
    ~Node() override;

    // Init hook of the creation pattern; true on success.
    virtual bool init() { return true; }

    // --- tree ---
    virtual void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    // Direct children only, first match in child order.
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    // Child names joined by "/", each a direct child of the one before ("a/b/c"); empty parts
    // are skipped, so "" is this node. Null when a name is missing on the way.
    Node* findByPath(const std::string& path) const;
    // Children in draw order: ascending z, ties in order of addition.
    std::vector<Node*> getSortedChildren() const;

    // Removal: leaving hook (still attached), then with cleanup actions/timers/listeners stop,
    // then detach, then release.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // --- appearance ---
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // Own opacity; displayed = own * parent's displayed / 255 while cascading is on (default).
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- geometry (position is the anchor point's place in the parent) ---
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float scale);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    float getScale() const { return scaleX_; }  // the x scale; uniform scales keep both equal
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // A whole map to the parent's space in place of position, rotation and scale (the anchor
    // still applies), for what those cannot say, such as skew.
    void setTransformOverride(const AffineTransform& transform);
    void clearTransformOverride();
    bool hasTransformOverride() const { return hasOverride_; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    // A singular transform (scale 0 somewhere up the chain) maps every point to NaN-free
    // infinity-free garbage that no box contains: use hasInvertibleWorldTransform to check.
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The position mapped through the parent into world space; the position itself without one.
    Vec2 getWorldPosition() const;
    bool hasInvertibleWorldTransform() const;
    // Bounding box in the parent's space; handles rotation and negative scale.
    Rect getBoundingBox() const;

    // --- life in the running scene ---
    bool isRunning() const { return running_; }
    // Entering and leaving hooks: overrides must call the base.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, timers and listeners of this subtree, effective at once.
    virtual void cleanup();

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- timers (per-target scheduler entries keyed by name) ---
    // interval 0 runs every frame; repeat counts extra runs (kRepeatForever for ever);
    // delay 0 puts the first run one interval after scheduling.
    static constexpr unsigned kRepeatForever = 0xffffffffu;
    void schedule(const std::function<void(float)>& callback, float interval,
                  const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat,
                  float delay, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay,
                      const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Pauses or resumes this node's actions, timers and touch listeners (not its children's).
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // --- drawing ---
    // Default visit: skip when hidden, draw children with z < 0, self, then the rest.
    virtual void visit(Renderer& renderer);
    virtual void draw(Renderer& renderer);

  protected:
    // Called by the frame loop's scheduler bookkeeping; not for game code.
    friend class Engine;
    void markTransformDirty() {
        toParentDirty_ = true;
        if (!toWorldDirty_)
            markWorldDirty();
    }

  private:
    friend class ActionManager;
    friend class Scheduler;
    friend class TouchDispatcher;
    // The node's index in the action manager's and the scheduler's dense lists, kept by them.
    static constexpr uint32_t kNoSlot = 0xffffffffu;
    // Set by the touch dispatcher when it first binds a listener here and never cleared: a node
    // it never held skips its look-ups on leaving and cleanup.
    enum Link : uint8_t { kHasListeners = 4 };

    // A cache hint for the hot fields, which may straddle two lines.
    static void prefetchHot(const Node* node) {
        __builtin_prefetch(node);
        __builtin_prefetch(reinterpret_cast<const char*>(node) + kHotBytes - 1);
    }
    static constexpr size_t kHotBytes = 64;

    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);

    // What a frame's actions and the visit read and write comes first, within one cache line
    // with the reference count.
    Vec2 position_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool running_ = false;
    bool paused_ = false;
    bool visible_ = true;
    mutable bool toParentDirty_ = true;
    // A dirty node always has dirty descendants, so marking stops at dirty nodes.
    mutable bool toWorldDirty_ = true;
    bool hasOverride_ = false;
    bool cascadeOpacity_ = true;
    bool cascadeColor_ = true;
    uint8_t links_ = 0;
    uint32_t actionSlot_ = kNoSlot;
    uint32_t timerSlot_ = kNoSlot;
    int localZ_ = 0;
    unsigned orderOfArrival_ = 0;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    Vec2 anchor_;
    Size contentSize_;
    mutable AffineTransform toParent_;
    mutable AffineTransform toWorld_;
    AffineTransform override_;
    std::string name_;
    int tag_ = -1;
    void markWorldDirty();
};

}  // namespace eng
