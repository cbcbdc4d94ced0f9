/*
 * Keeps a tree of reference-counted nodes and works out their transforms, draw order and enter and
 * exit calls. A parent holds one reference to each child, while parent_ is a plain back pointer,
 * cleared before that reference is dropped. Transforms are cached: markWorldDirty spreads down the
 * subtree, and the next query climbs the parents to rebuild what it needs. Actions, timers and
 * touch listeners live in engine services, to which the node forwards its calls. Enter, exit and
 * cleanup hooks may change the tree, so those walks run over retained copies.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/WeakPtr.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

// Stand-in inverse of a singular transform: sends every point far outside any box.
AffineTransform farAway() {
    // With a zero linear part the input point has no influence: each one maps to (far, far).
    const float far = std::numeric_limits<float>::max();
    return AffineTransform{0, 0, 0, 0, far, far};
}

// One counter serves all parents, so a node that is added or re-ordered later gets a higher number
// than its siblings, until the unsigned value wraps. The first number given is 1.
unsigned nextArrival() {
    static unsigned counter = 0;
    return ++counter;
}

// Asks for a node's first `bytes` ahead of a walk reaching it: once a picture's pixels have
// streamed through the caches, or in a tree larger than them, the first touch of each sibling
// would otherwise wait on memory.
void prefetchFields(const Node* node, size_t bytes) {
    const char* at = reinterpret_cast<const char*>(node);
    // One request per 64 bytes: kTreeBytes makes 2 and kDrawBytes 5. A prefetch is only a hint and
    // does not fault, so running past the end of a smaller node does no harm.
    for (size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(at + offset);
}

constexpr size_t kDrawBytes = 320;  // a sprite's own fields included
constexpr size_t kTreeBytes = 128;  // the tree links and the services' slots

// Retained copy of the children for walks that call out.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    // Each RefPtr keeps its node alive until the copy is dropped, even if a hook removes it from
    // the tree meanwhile.
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}

// Calls `visit` on each child of a retained copy, asking for the next one's tree fields first.
template <class Visit>
void walkChildren(const std::vector<Node*>& children, Visit visit) {
    // Leaves have nothing to walk, so they skip building the copy.
    if (children.empty())
        return;
    const std::vector<RefPtr<Node>> copy = snapshot(children);
    for (size_t i = 0; i < copy.size(); ++i) {
        if (i + 1 < copy.size())
            prefetchFields(copy[i + 1].get(), kTreeBytes);
        // The copy does not follow the tree: children added by a visit are not reached, and
        // removed ones still are, so callers that care test parent_ in `visit`.
        visit(copy[i].get());
    }
}

}  // namespace

Node* Node::create() {
    return createView<Node>();
}

Node::Node() = default;

Node::~Node() {
    Engine& engine = Engine::getInstance();
    // The derived parts are gone: drop actions without their stop hooks.
    if (actionSlot_ != kNoSlot)
        engine.getActionManager().removeAllActionsFromTarget(this, false);
    if (timerSlot_ != kNoSlot)
        engine.getScheduler().unscheduleAll(this, true);
    if (links_ & kHasListeners)
        engine.getTouchDispatcher().removeListenersForNode(this);
    std::vector<Node*> children;
    // children_ is empty from here on, so nothing reached through the releases below can find a
    // half-destroyed list.
    children.swap(children_);
    for (size_t i = 0; i < children.size(); ++i) {
        if (i + 1 < children.size())
            prefetchFields(children[i + 1], kTreeBytes);
        Node* child = children[i];
        // A child retained elsewhere outlives this node, so it must lose its back pointer, and its
        // cached world transform, which included this node, must be rebuilt. No exit or cleanup
        // hook runs here.
        child->parent_ = nullptr;
        child->markWorldDirty();
        child->release();
    }
}

// --- tree ---

void Node::addChild(Node* child) {
    if (!child)
        return;
    insertChild(child, child->localZ_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child)
        return;
    // Set first, because addChild(child) passes the child's own localZ_ on to insertChild.
    child->localZ_ = localZOrder;
    addChild(child);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child)
        return;
    child->localZ_ = localZOrder;
    child->tag_ = tag;
    addChild(child);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child)
        return;
    child->localZ_ = localZOrder;
    child->name_ = name;
    addChild(child);
}

void Node::insertChild(Node* child, int z) {
    // A node has one parent at most: to move it, remove it from the old parent first. A refused
    // child is neither retained nor entered.
    if (child->parent_) {
        ENG_LOGE("node", "addChild: node \"%s\" already has a parent", child->name_.c_str());
        return;
    }
    if (child == this)
        return;
    // This reference belongs to children_ and is given back in detachChild or the destructor.
    child->retain();
    child->parent_ = this;
    child->localZ_ = z;
    child->orderOfArrival_ = nextArrival();
    children_.push_back(child);
    child->markWorldDirty();
    // Comes last, so the child's hook sees a complete link to its parent. Under a parent that is
    // not running, the child waits for the parent's own onEnter.
    if (running_)
        child->onEnter();
}

Node* Node::getChildByName(const std::string& name) const {
    // Searches direct children only, in the order of children_ and not of drawing; the first match
    // wins when names repeat.
    for (Node* child : children_) {
        if (child->name_ == name)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag)
            return child;
    }
    return nullptr;
}

std::vector<Node*> Node::getSortedChildren() const {
    std::vector<Node*> sorted = children_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Node* a, const Node* b) {
        // Lower z comes first, and earlier arrival breaks ties: (z 1, arrival 3), (z 0, arrival
        // 7), (z 0, arrival 5) sort to arrivals 5, 7, 3. children_ itself keeps its order.
        if (a->localZ_ != b->localZ_)
            return a->localZ_ < b->localZ_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    return sorted;
}

void Node::removeFromParentAndCleanup(bool cleanupChild) {
    if (parent_)
        parent_->removeChild(this, cleanupChild);
}

void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child || child->parent_ != this)
        return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanupChild);
}

void Node::detachChild(Node* child, size_t /*index*/, bool cleanupChild) {
    RefPtr<Node> keep(child);  // alive through its hooks even if they remove it again
    // onExit runs before cleanup, and both while the child is still linked, so its hooks can reach
    // the parent.
    if (child->running_)
        child->onExit();
    // A leaving hook may have detached it already.
    if (child->parent_ != this)
        return;
    if (cleanupChild)
        child->cleanup();
    if (child->parent_ != this)
        return;
    // Looked up again instead of using the index passed in, because the hooks may have added or
    // removed siblings and shifted it.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    children_.erase(it);
    child->parent_ = nullptr;
    // Without a parent the child's world transform is its local one, so the cached value is out of
    // date.
    child->markWorldDirty();
    child->release();
}

Node* Node::findByPath(const std::string& path) const {
    const Node* node = this;
    size_t start = 0;
    while (node && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        // Empty parts are skipped, so "a//b" and "/a/b" lead to the same node as "a/b", and an
        // empty path gives this node itself. A name that is not found makes `node` null and ends
        // the loop.
        if (end > start)
            node = node->getChildByName(path.substr(start, end - start));
        start = end + 1;
    }
    return const_cast<Node*>(node);
}

void Node::removeChildByName(const std::string& name, bool cleanupChild) {
    if (Node* child = getChildByName(name))
        removeChild(child, cleanupChild);
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanupChild);
}

void Node::removeAllChildrenWithCleanup(bool cleanupChildren) {
    for (const RefPtr<Node>& child : snapshot(children_)) {
        // Removing one child may run hooks that remove others, so each is checked again before its
        // turn.
        if (child->parent_ == this)
            removeChild(child.get(), cleanupChildren);
    }
}

void Node::setLocalZOrder(int z) {
    // Setting the same z keeps the arrival number, so it does not bring the node to the front.
    if (z == localZ_)
        return;
    localZ_ = z;
    // Among equal z a re-ordered node goes on top, as if added last.
    if (parent_)
        orderOfArrival_ = nextArrival();
}

// --- appearance ---

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
}

uint8_t Node::getDisplayedOpacity() const {
    // The climb stops at the first parent that does not cascade; opacities above it have no effect
    // here.
    if (!parent_ || !parent_->cascadeOpacity_)
        return opacity_;
    // Multiplied as unsigned and rounded down: 128 under a parent shown at 128 gives 16384 / 255 =
    // 64, and 255 under 255 stays 255.
    return static_cast<uint8_t>(unsigned(opacity_) * parent_->getDisplayedOpacity() / 255u);
}

void Node::setColor(const Color3B& color) {
    color_ = color;
}

Color3B Node::getDisplayedColor() const {
    if (!parent_ || !parent_->cascadeColor_)
        return color_;
    // Uses the parent's displayed colour, so tints multiply down the tree, one channel at a time.
    const Color3B p = parent_->getDisplayedColor();
    return Color3B(static_cast<uint8_t>(unsigned(color_.r) * p.r / 255u),
                   static_cast<uint8_t>(unsigned(color_.g) * p.g / 255u),
                   static_cast<uint8_t>(unsigned(color_.b) * p.b / 255u));
}

// --- geometry ---

void Node::markWorldDirty() {
    // Stopping here relies on a rule: below a dirty node the whole subtree is dirty too. It holds
    // because getNodeToWorldTransform cleans the ancestors before the node, so no clean node sits
    // under a dirty one. Clearing the flag in any other way would leave descendants with old
    // transforms.
    if (toWorldDirty_)
        return;
    toWorldDirty_ = true;
    for (Node* child : children_)
        child->markWorldDirty();
}

void Node::setPosition(const Vec2& position) {
    if (position == position_)
        return;
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchor_)
        return;
    anchor_ = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
}

void Node::setContentSize(const Size& size) {
    if (size == contentSize_)
        return;
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    markTransformDirty();
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
}

void Node::setScaleX(float sx) {
    scaleX_ = sx;
    markTransformDirty();
}

void Node::setScaleY(float sy) {
    scaleY_ = sy;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setTransformOverride(const AffineTransform& transform) {
    hasOverride_ = true;
    override_ = transform;
    markTransformDirty();
}

void Node::clearTransformOverride() {
    if (!hasOverride_)
        return;
    hasOverride_ = false;
    markTransformDirty();
}

AffineTransform Node::getNodeToParentTransform() const {
    // An override replaces position, scale and rotation. Its translation says where the anchor
    // lands, so the anchor's offset through the linear part is taken off, as in the ordinary case
    // below.
    if (toParentDirty_ && hasOverride_) {
        const Vec2 anchor = getAnchorPointInPoints();
        AffineTransform t = override_;
        t.tx -= t.a * anchor.x + t.c * anchor.y;
        t.ty -= t.b * anchor.x + t.d * anchor.y;
        toParent_ = t;
        toParentDirty_ = false;
    }
    if (toParentDirty_) {
        // Clockwise rotation with y up, then scale, about the anchor placed at position_.
        const double radians = -static_cast<double>(rotation_) * M_PI / 180.0;
        // The common unrotated node skips the trigonometry.
        const float cs = rotation_ == 0 ? 1.0f : static_cast<float>(std::cos(radians));
        const float sn = rotation_ == 0 ? 0.0f : static_cast<float>(std::sin(radians));
        AffineTransform t;
        t.a = cs * scaleX_;
        t.b = sn * scaleX_;
        t.c = -sn * scaleY_;
        t.d = cs * scaleY_;
        const Vec2 anchor = getAnchorPointInPoints();
        // Chosen so that the anchor maps exactly to position_. With size 100 x 50, anchor (0.5,
        // 0.5), scale 2 and position (300, 200), the anchor is (50, 25), so tx = 300 - 100 = 200
        // and ty = 200 - 50 = 150, and the box spans 200 to 400 by 150 to 250.
        t.tx = position_.x - (t.a * anchor.x + t.c * anchor.y);
        t.ty = position_.y - (t.b * anchor.x + t.d * anchor.y);
        toParent_ = t;
        toParentDirty_ = false;
    }
    return toParent_;
}

AffineTransform Node::getParentToNodeTransform() const {
    const AffineTransform t = getNodeToParentTransform();
    // A scale of 0 flattens the node and leaves no inverse.
    return t.isInvertible() ? t.inverted() : farAway();
}

AffineTransform Node::getNodeToWorldTransform() const {
    if (toWorldDirty_) {
        const AffineTransform local = getNodeToParentTransform();
        // The local transform applies first, then the parent's. The recursion stops at the first
        // ancestor whose cached transform is still valid.
        toWorld_ = parent_ ? parent_->getNodeToWorldTransform().after(local) : local;
        toWorldDirty_ = false;
    }
    return toWorld_;
}

AffineTransform Node::getWorldToNodeTransform() const {
    const AffineTransform t = getNodeToWorldTransform();
    return t.isInvertible() ? t.inverted() : farAway();
}

bool Node::hasInvertibleWorldTransform() const {
    return getNodeToWorldTransform().isInvertible();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    const AffineTransform t = getNodeToWorldTransform();
    // Far outside any box when singular, yet finite, so comparisons stay well defined.
    return t.isInvertible() ? t.inverted().apply(worldPoint) : farAway().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::getWorldPosition() const {
    // position_ is in the parent's coordinates, so it is the parent's transform that applies, not
    // this node's.
    return parent_ ? parent_->convertToWorldSpace(position_) : position_;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- life in the running scene ---

void Node::onEnter() {
    // Set before the children are walked: a child that a hook adds meanwhile is entered at once by
    // insertChild, as the walk's copy does not contain it.
    running_ = true;
    Engine& engine = Engine::getInstance();
    if (actionSlot_ != kNoSlot)
        engine.getActionManager().targetEntered(this);
    if (timerSlot_ != kNoSlot)
        engine.getScheduler().targetEntered(this);
    walkChildren(children_, [this](Node* child) {
        // A hook may have taken this node out of the scene, moved the child away or entered it
        // already; each of these cases must not lead to another onEnter.
        if (running_ && child->parent_ == this && !child->running_)
            child->onEnter();
    });
}

void Node::onExit() {
    // Cleared before the walk, so a child added by an exit hook is not entered under a node that
    // is leaving.
    running_ = false;
    walkChildren(children_, [this](Node* child) {
        if (child->parent_ == this && child->running_)
            child->onExit();
    });
}

void Node::cleanup() {
    if (actionSlot_ != kNoSlot)
        stopAllActions();
    if (timerSlot_ != kNoSlot)
        unscheduleAllCallbacks();
    if (links_ & kHasListeners)
        Engine::getInstance().getTouchDispatcher().removeListenersForNode(this);
    // Unlike the enter and exit walks, this one does not test parent_: each child in the copy is
    // cleaned up, even if a hook has just detached it.
    walkChildren(children_, [](Node* child) { child->cleanup(); });
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (!action)
        return nullptr;
    Engine::getInstance().getActionManager().addAction(action, this);
    // Returned so that callers can keep the pointer or chain on it; a null action is passed back
    // as null.
    return action;
}

void Node::stopAllActions() {
    Engine::getInstance().getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    Engine::getInstance().getActionManager().removeAction(action, this);
}

void Node::stopActionByTag(int tag) {
    Engine::getInstance().getActionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Engine::getInstance().getActionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Engine::getInstance().getActionManager().getNumberOfRunningActionsInTarget(this);
}

// --- timers ---

void Node::schedule(const std::function<void(float)>& callback, float interval,
                    const std::string& key) {
    schedule(callback, interval, kRepeatForever, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat,
                    float delay, const std::string& key) {
    Engine::getInstance().getScheduler().schedule(this, callback, interval, repeat, delay, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay,
                        const std::string& key) {
    // The wait goes into `delay`, with interval and repeat both 0.
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    Engine::getInstance().getScheduler().unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
    Engine::getInstance().getScheduler().unscheduleAll(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Engine::getInstance().getScheduler().isScheduled(this, key);
}

void Node::pause() {
    // Affects this node alone: the flag is not passed on to the children.
    paused_ = true;
}

void Node::resume() {
    // Without a pause before it, a resume does not reach the services.
    if (!paused_)
        return;
    paused_ = false;
    // No catching up: the paused time is simply skipped.
    Engine& engine = Engine::getInstance();
    engine.getActionManager().targetEntered(this);
    engine.getScheduler().targetEntered(this);
}

// --- drawing ---

void Node::visit(Renderer& renderer) {
    // Leaving before the scope is opened skips the whole subtree, not just this node's own
    // drawing.
    if (!visible_)
        return;
    // Hands this node's transform down to its subtree's draws.
    const Renderer::VisitScope scope(renderer, this);
    // Most children are already in draw order (added in order, z 0): walk them without a copy.
    bool inOrder = true;
    for (size_t i = 1; i < children_.size() && inOrder; ++i) {
        const Node* a = children_[i - 1];
        const Node* b = children_[i];
        // Uses the same ordering as getSortedChildren, so both ways draw alike. One pair out of
        // order, such as z 0 followed by z -1, ends the check and leads to a sorted copy.
        inOrder = a->localZ_ < b->localZ_ ||
                  (a->localZ_ == b->localZ_ && a->orderOfArrival_ < b->orderOfArrival_);
    }
    const std::vector<Node*> sorted = inOrder ? std::vector<Node*>() : getSortedChildren();
    const std::vector<Node*>& order = inOrder ? children_ : sorted;
    // Index loops: a draw hook that adds children must not invalidate the walk.
    size_t i = 0;
    // Children with negative z are drawn before the node and so lie behind it; the second loop
    // goes on from the same index with z 0 and above. `order` may be children_ itself, so its size
    // is read again on each turn.
    for (; i < order.size() && order[i]->localZ_ < 0; ++i)
        order[i]->visit(renderer);
    draw(renderer);
    for (; i < order.size(); ++i) {
        if (i + 1 < order.size())
            prefetchFields(order[i + 1], kDrawBytes);
        order[i]->visit(renderer);
    }
}

void Node::draw(Renderer& /*renderer*/) {}

}  // namespace eng
