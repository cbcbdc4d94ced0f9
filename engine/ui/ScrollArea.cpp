/*
 * Scrolls by moving one container node inside a clipped window, so the container's position is the
 * only record of the offset. Drags, timed moves and direct sets all end in applyOffset, which
 * moves the container and tells the subclass through onOffsetChanged. Without bounce the target is
 * clamped beforehand; with bounce, releaseTouch starts a timed move back into range. A new touch
 * or a new offset stops a running move first, so two sources never steer the container together.
 */
#include "engine/ui/ScrollArea.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/WeakPtr.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

const char* const kAnimationKey = "scroll_area_offset";

}  // namespace

ScrollArea* ScrollArea::create(const Size& viewSize, Node* container) {
    auto* area = new (std::nothrow) ScrollArea();
    if (!area)
        return nullptr;
    area->viewSize_ = viewSize;
    area->container_ = container;
    if (!area->init()) {
        delete area;
        return nullptr;
    }
    area->autorelease();
    return area;
}

bool ScrollArea::init() {
    if (!Node::init())
        return false;
    // create has only stored the pointer, so the field is emptied first. Otherwise setContainer
    // would take the node for the current container and return before adding it as a child.
    Node* container = container_;
    container_ = nullptr;
    setContainer(container);
    return true;
}

void ScrollArea::setViewSize(const Size& size) {
    viewSize_ = size;
    if (!bounce_)
        applyOffset(clampOffset(getContentOffset()));
}

void ScrollArea::setContainer(Node* container) {
    // The reference keeps the new container alive while it has no parent, between leaving the old
    // one and joining this area.
    RefPtr<Node> keep(container ? container : Node::create());
    if (container_ == keep.get())
        return;
    if (container_)
        Node::removeChild(container_, true);
    container_ = keep.get();
    container_->setAnchorPoint(Vec2(0, 0));
    container_->setPosition(Vec2(0, 0));
    if (container_->getParent())
        container_->removeFromParentAndCleanup(false);
    Node::addChild(container_);
    // The base version again: the size comes from the container, so it need not be written back to
    // it.
    Node::setContentSize(container_->getContentSize());
}

void ScrollArea::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (container_) {
        container_->setContentSize(size);
        if (!bounce_)
            applyOffset(clampOffset(getContentOffset()));
    }
}

void ScrollArea::setBounceable(bool bounce) {
    bounce_ = bounce;
    if (!bounce_ && container_)
        applyOffset(clampOffset(getContentOffset()));
}

Vec2 ScrollArea::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2();
}

// The y axis points up, so the lowest y shows the top of the content. With a view 100 high,
// content 300 high gives -200, and content 60 high gives 40, which lifts it to the view's top.
Vec2 ScrollArea::getMinContainerOffset() const {
    const Size content = getContentSize();
    const float sx = container_ ? container_->getScaleX() : 1.0f;
    const float sy = container_ ? container_->getScaleY() : 1.0f;
    // Short content keeps its left edge at the view's left and its top at the view's top.
    return Vec2(std::min(0.0f, viewSize_.width - content.width * sx),
                viewSize_.height - content.height * sy);
}

Vec2 ScrollArea::getMaxContainerOffset() const {
    const Vec2 min = getMinContainerOffset();
    // For short content the upper limit rises to the minimum, so the y range is a single value: 40
    // to 40 in a view of 100 with content of 60. This also keeps the low bound from exceeding the
    // high one, which std::clamp requires.
    return Vec2(0, std::max(0.0f, min.y));
}

Vec2 ScrollArea::clampOffset(const Vec2& offset) const {
    const Vec2 lo = getMinContainerOffset();
    const Vec2 hi = getMaxContainerOffset();
    return Vec2(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
}

void ScrollArea::applyOffset(const Vec2& offset) {
    // An unchanged offset returns early, so onOffsetChanged runs only for real moves.
    if (!container_ || container_->getPosition() == offset)
        return;
    container_->setPosition(offset);
    onOffsetChanged();
}

void ScrollArea::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    stopAnimation();
    applyOffset(bounce_ ? offset : clampOffset(offset));
}

void ScrollArea::setContentOffsetInDuration(const Vec2& offset, float duration) {
    stopAnimation();
    const Vec2 target = bounce_ ? offset : clampOffset(offset);
    // Written as a negation so that NaN also takes the immediate path; stepAnimation divides by
    // the duration and needs it above 0.
    if (!(duration > 0)) {
        applyOffset(target);
        return;
    }
    animating_ = true;
    animFrom_ = getContentOffset();
    animTo_ = target;
    animDuration_ = duration;
    animElapsed_ = 0;
    schedule([this](float dt) { stepAnimation(dt); }, 0, kAnimationKey);
}

void ScrollArea::stepAnimation(float dt) {
    if (!animating_)
        return;
    animElapsed_ += dt;
    const float t = std::min(1.0f, animElapsed_ / animDuration_);
    const Vec2 target = animTo_;
    // Stopped before the last offset is applied, so onOffsetChanged already sees the move as
    // finished and a new one started there is not cancelled by this step.
    if (t >= 1.0f)
        stopAnimation();
    // The last step uses the target itself, free of rounding. Before that the move is linear: from
    // -240 to -200 over 0.2 seconds, 0.05 seconds in gives t = 0.25 and an offset of -230.
    applyOffset(t >= 1.0f ? target : animFrom_ + (animTo_ - animFrom_) * t);
}

void ScrollArea::stopAnimation() {
    if (!animating_)
        return;
    animating_ = false;
    unschedule(kAnimationKey);
}

bool ScrollArea::isShownWithAncestors() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

bool ScrollArea::viewContainsWorldPoint(const Vec2& worldPoint) const {
    // A transform that cannot be inverted, such as a scale of 0, gives no way to map the point
    // into the area's space.
    if (!hasInvertibleWorldTransform())
        return false;
    return Rect(0, 0, viewSize_.width, viewSize_.height)
        .containsPoint(convertToNodeSpace(worldPoint));
}

bool ScrollArea::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (dragging_ || !container_ || !isRunning() || !isShownWithAncestors())
        return false;
    if (!viewContainsWorldPoint(touch->getLocation()))
        return false;
    // A touch catches content that is still moving, which then stays where it is until the drag
    // passes the threshold.
    stopAnimation();
    dragging_ = true;
    touchMoved_ = false;
    touchId_ = touch->getId();
    // Points are kept in the area's own space, so drag distances match the container's units even
    // when an ancestor is scaled.
    touchStart_ = convertToNodeSpace(touch->getLocation());
    touchLast_ = touchStart_;
    return true;
}

void ScrollArea::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!dragging_ || touch->getId() != touchId_)
        return;
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    if (!touchMoved_) {
        // Returning here leaves touchLast_ at the start point. A vertical drag from 100 to 105
        // does nothing; going on to 110 then yields a step of 10, not 5.
        if (std::fabs(along(point - touchStart_)) < kScrollThreshold)
            return;
        touchMoved_ = true;
    }
    // Past the threshold the whole way since the start counts, so the content stays under the
    // finger; afterwards each move adds its own step.
    const float step = along(point - touchLast_);
    touchLast_ = point;
    Vec2 offset = getContentOffset();
    if (direction_ == ScrollDirection::Vertical) {
        offset.y += step;
    } else {
        offset.x += step;
    }
    applyOffset(bounce_ ? offset : clampOffset(offset));
}

void ScrollArea::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (!dragging_ || touch->getId() != touchId_)
        return;
    releaseTouch();
}

void ScrollArea::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (!dragging_ || touch->getId() != touchId_)
        return;
    releaseTouch();
}

// Lets go of the touch, then springs back if the offset is out of range. touchMoved_ is left alone
// so that the owner can still tell a scroll from a tap; the next onTouchBegan resets it.
void ScrollArea::releaseTouch() {
    dragging_ = false;
    touchId_ = -1;
    const Vec2 offset = getContentOffset();
    const Vec2 inRange = clampOffset(offset);
    if (inRange != offset)
        setContentOffsetInDuration(inRange, kBounceDuration);
}

void ScrollArea::addChild(Node* child) {
    // The container itself must go to the base class, or it would be added to itself.
    if (!container_ || child == container_) {
        Node::addChild(child);
    } else {
        container_->addChild(child);
    }
}

void ScrollArea::removeChild(Node* child, bool cleanup) {
    if (!child)
        return;
    if (child == container_) {
        ENG_LOGW("ui", "scroll area: its container cannot be removed, only replaced");
        return;
    }
    if (container_ && child->getParent() == container_) {
        container_->removeChild(child, cleanup);
    } else {
        Node::removeChild(child, cleanup);
    }
}

void ScrollArea::removeAllChildrenWithCleanup(bool cleanup) {
    if (container_)
        container_->removeAllChildrenWithCleanup(cleanup);
}

void ScrollArea::visit(Renderer& renderer) {
    if (!isVisible())
        return;
    // Pushed only after the visibility check, so each push is matched by the popClip below.
    renderer.pushClip(this, Rect(0, 0, viewSize_.width, viewSize_.height));
    Node::visit(renderer);
    renderer.popClip();
}

void ScrollArea::onExit() {
    // No end event is waited for: a drag left open would make onTouchBegan refuse every touch
    // after the area is entered again. A move in progress stops at its current offset, even when
    // that is out of range.
    dragging_ = false;
    touchId_ = -1;
    stopAnimation();
    Node::onExit();
}

}  // namespace eng
