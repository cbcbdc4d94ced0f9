#pragma once

#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace eng {

enum class ScrollDirection { Horizontal, Vertical };

// A clipped view onto a larger container. It has no touch listener: its owner hands it the four
// touch events. The content offset is the container's position in the area; the offsets allowed
// range from getMinContainerOffset() to getMaxContainerOffset() (0, 0). Content smaller than the
// view sits at the view's top-left corner. A drag moves the offset one to one along the scroll
// direction once it has moved kScrollThreshold units; without bounce the offset stays in range,
// with bounce a drag may pass the ends and the offset springs back in kBounceDuration when the
// touch ends. There is no inertia.
//
// The area's content size is the scrolled content's size (the container follows it); the view
// size is the visible window, the box that is clipped and that takes touches. Children added with
// addChild go into the container.
class ScrollArea : public Node {
  public:
    static constexpr float kScrollThreshold = 8;
    static constexpr float kBounceDuration = 0.2f;

    static ScrollArea* create(const Size& viewSize, Node* container = nullptr);
    bool init() override;

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    Node* getContainer() const { return container_; }
    // Replaces the container (null makes an empty one); the old one is removed.
    void setContainer(Node* container);
    void setContentSize(const Size& size) override;
    virtual void setDirection(ScrollDirection direction) { direction_ = direction; }
    ScrollDirection getDirection() const { return direction_; }
    void setBounceable(bool bounce);
    bool isBounceable() const { return bounce_; }

    // At once, or with animated over kBounceDuration. Clamped into range without bounce.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Linear move to the offset over the duration (at once when the duration is not above 0).
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    Vec2 getMinContainerOffset() const;
    Vec2 getMaxContainerOffset() const;
    bool isAnimating() const { return animating_; }

    // The current touch (or the last one, once ended) has moved far enough to count as a scroll.
    bool isTouchMoved() const { return touchMoved_; }
    bool isDragging() const { return dragging_; }

    // The four hand-fed touch events. began takes the touch only while the area runs, it and all
    // its ancestors are visible, no other touch is held and the point lies in the view; events
    // of a touch not taken are ignored.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Whether a world point lies in the view rectangle.
    bool viewContainsWorldPoint(const Vec2& worldPoint) const;

    using Node::addChild;  // the z, tag and name forms end in the override below
    void addChild(Node* child) override;
    // Removal works on the container's children; the container itself stays.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void visit(Renderer& renderer) override;
    void onExit() override;

  protected:
    // Called after every change of the content offset.
    virtual void onOffsetChanged() {}
    Vec2 clampOffset(const Vec2& offset) const;
    // Moves the container without clamping or stopping an animation.
    void applyOffset(const Vec2& offset);
    // Whether the touch is the one the area holds.
    bool holds(const Touch* touch) const { return dragging_ && touch->getId() == touchId_; }

  private:
    void stopAnimation();
    void stepAnimation(float dt);
    void releaseTouch();
    bool isShownWithAncestors() const;
    float along(const Vec2& v) const { return direction_ == ScrollDirection::Vertical ? v.y : v.x; }

    Size viewSize_;
    Node* container_ = nullptr;  // a child of this node
    ScrollDirection direction_ = ScrollDirection::Vertical;
    bool bounce_ = true;

    bool dragging_ = false;
    bool touchMoved_ = false;
    int touchId_ = -1;
    Vec2 touchStart_;  // in the area's space
    Vec2 touchLast_;

    bool animating_ = false;
    Vec2 animFrom_;
    Vec2 animTo_;
    float animDuration_ = 0;
    float animElapsed_ = 0;
};

}  // namespace eng
