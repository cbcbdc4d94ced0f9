/*
 * Keeps one shared record per registration and uses those records to route touches and keys. A new
 * touch goes through a freshly sorted snapshot of the touch records, and the listeners that claim
 * it are stored under its id; later moves, ends and cancels go to those claimers alone. Keys are
 * sorted the same way but are never claimed. Callbacks may add or remove listeners, or start and
 * end touches, in the middle of a dispatch, so the loops walk copies and test each record again
 * just before calling it.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

// One registration, holding either a touch or a key listener. It is shared, so a snapshot or a
// claim can still read `removed` after the lists have let the record go.
struct Record {
    RefPtr<TouchListener> touch;
    RefPtr<KeyListener> key;
    WeakPtr<Node> node;
    const Node* boundTo = nullptr;  // the index key, kept after the node is gone
    // Tells a fixed-priority record, which never had a node, from a bound one whose node is gone;
    // `node` is null in both cases.
    bool nodeBound = false;
    int priority = 0;
    uint64_t seq = 0;
    bool removed = false;
};
using RecordPtr = std::shared_ptr<Record>;

// The claimers stay in dispatch order. The touch pointer also serves as the touch's identity when
// an id is used again.
struct TouchState {
    std::shared_ptr<Touch> touch;
    std::vector<RecordPtr> claimers;
};

// Draw order of the running scene: children with z < 0, the node, then the rest.
void drawOrder(Node* node, std::unordered_map<const Node*, size_t>& order) {
    const std::vector<Node*> sorted = node->getSortedChildren();
    size_t i = 0;
    for (; i < sorted.size() && sorted[i]->getLocalZOrder() < 0; ++i)
        drawOrder(sorted[i], order);
    // The index is the count of nodes drawn earlier. A parent with children at z -1 and z 0 gives
    // 0 to the first child, 1 to itself and 2 to the second child, so dispatch asks the z 0 child,
    // the parent, then the z -1 child.
    order.emplace(node, order.size());
    for (; i < sorted.size(); ++i)
        drawOrder(sorted[i], order);
}

// Fixed negative ascending, node-bound front-most first, fixed positive ascending; ties keep
// registration order.
std::vector<RecordPtr> dispatchOrder(const std::vector<RecordPtr>& records) {
    std::vector<RecordPtr> negative, bound, positive;
    for (const RecordPtr& r : records) {
        if (r->removed)
            continue;
        if (r->nodeBound) {
            bound.push_back(r);
        } else if (r->priority < 0) {
            negative.push_back(r);
        } else {
            positive.push_back(r);
        }
    }
    auto byPriority = [](const RecordPtr& a, const RecordPtr& b) {
        return a->priority < b->priority;
    };
    // The buckets were filled in registration order, so a stable sort is what keeps equal
    // priorities in that order.
    std::stable_sort(negative.begin(), negative.end(), byPriority);
    std::stable_sort(positive.begin(), positive.end(), byPriority);
    std::vector<RecordPtr> out = std::move(negative);
    if (!bound.empty()) {
        std::unordered_map<const Node*, size_t> order;
        if (Scene* scene = Engine::getInstance().getRunningScene())
            drawOrder(scene, order);
        std::vector<std::pair<size_t, RecordPtr>> ranked;
        for (const RecordPtr& r : bound) {
            // A node outside the running scene has no index, so its listeners are left out; with
            // no running scene, all bound ones are.
            auto it = order.find(r->node.get());
            if (it != order.end())
                ranked.emplace_back(it->second, r);
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& entry : ranked)
            out.push_back(std::move(entry.second));
    }
    out.insert(out.end(), positive.begin(), positive.end());
    return out;
}

// Whether a record may receive a callback now.
bool live(const Record& r) {
    // Checked right before each call, since an earlier callback in the same dispatch may have
    // removed or disabled the listener, or paused its node.
    if (r.removed)
        return false;
    if (r.touch && !r.touch->isEnabled())
        return false;
    if (!r.nodeBound)
        return true;
    Node* node = r.node.get();
    return node && node->isRunning() && !node->isPaused();
}

Event* sharedEvent() {
    static Event event;
    return &event;
}

}  // namespace

struct TouchDispatcher::Impl {
    std::vector<RecordPtr> touchRecords;
    std::vector<RecordPtr> keyRecords;
    // Node-bound records by node, so a node's cleanup finds its own without scanning them all.
    std::unordered_map<const Node*, std::vector<RecordPtr>> byNode;
    // Touch listeners of the records in effect, so adding one need not scan them all.
    std::unordered_set<const TouchListener*> touchListeners;
    // Records marked removed but still in touchRecords / keyRecords.
    size_t staleTouch = 0;
    size_t staleKey = 0;
    std::map<int, TouchState> touches;
    uint64_t seq = 0;

    void bind(const RecordPtr& r, Node* node) {
        r->node = node;
        r->boundTo = node;
        r->nodeBound = true;
        // unbind() leaves this bit set, so it can be set on a node that has no records left.
        node->links_ |= Node::kHasListeners;
        byNode[node].push_back(r);
    }

    void unbind(const Record& r) {
        // Looks up by `boundTo` because the weak `node` may already be null.
        auto it = byNode.find(r.boundTo);
        if (it == byNode.end())
            return;
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&r](const RecordPtr& p) { return p.get() == &r; }),
                   list.end());
        if (list.empty())
            byNode.erase(it);
    }

    // Snapshots and claims see the flag at once, while the record may stay in its list. Taking the
    // listener out of the set lets it be registered again immediately, even from its own callback.
    void markRemoved(Record& r) {
        r.removed = true;
        if (r.touch)
            touchListeners.erase(r.touch.get());
    }

    void addTouch(RecordPtr r) {
        touchListeners.insert(r->touch.get());
        r->seq = ++seq;
        touchRecords.push_back(std::move(r));
    }

    static void sweep(std::vector<RecordPtr>& records, size_t& stale) {
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [](const RecordPtr& r) { return r->removed; }),
                      records.end());
        stale = 0;
    }

    void drop(std::vector<RecordPtr>& records, size_t& stale,
              const std::function<bool(const Record&)>& match) {
        // Only marks here and erases afterwards, so the vector doesn't change under the loop. The
        // sweep also clears out records that dropNode() left behind, which is why the stale count
        // can go to zero.
        for (const RecordPtr& r : records) {
            if (!r->removed && match(*r)) {
                markRemoved(*r);
                if (r->nodeBound)
                    unbind(*r);
            }
        }
        sweep(records, stale);
    }

    // Marks the node's records removed; the lists are swept once stale records are half of them.
    void dropNode(const Node* node) {
        auto it = byNode.find(node);
        if (it == byNode.end())
            return;
        // The whole index entry is erased below, so unbind() isn't called per record; it would
        // alter the list being walked.
        for (const RecordPtr& r : it->second) {
            if (r->removed)
                continue;
            markRemoved(*r);
            ++(r->key ? staleKey : staleTouch);
        }
        byNode.erase(it);
        // With 10 records, 5 stale ones stay (10 is not above 10) and the sixth triggers the
        // sweep. Removing many nodes one by one thus avoids a full pass for each.
        if (staleTouch * 2 > touchRecords.size())
            sweep(touchRecords, staleTouch);
        if (staleKey * 2 > keyRecords.size())
            sweep(keyRecords, staleKey);
    }

    void deliver(int id, const Vec2& location, int phase);
};

TouchDispatcher::TouchDispatcher() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
TouchDispatcher::~TouchDispatcher() = default;

void TouchDispatcher::addListenerWithSceneGraphPriority(TouchListener* listener, Node* node) {
    if (!listener || !node || hasListener(listener))
        return;
    auto r = std::make_shared<Record>();
    r->touch = listener;
    impl_->bind(r, node);
    impl_->addTouch(std::move(r));
}

void TouchDispatcher::addListenerWithFixedPriority(TouchListener* listener, int priority) {
    // Priority 0 is refused: fixed listeners run either before the node-bound ones (negative) or
    // after them (positive).
    if (!listener || priority == 0 || hasListener(listener))
        return;
    auto r = std::make_shared<Record>();
    r->touch = listener;
    r->priority = priority;
    impl_->addTouch(std::move(r));
}

void TouchDispatcher::removeListener(TouchListener* listener) {
    if (!listener)
        return;
    impl_->drop(impl_->touchRecords, impl_->staleTouch,
                [listener](const Record& r) { return r.touch.get() == listener; });
}

void TouchDispatcher::addKeyListener(KeyListener* listener, Node* node) {
    if (!listener || !node)
        return;
    // Key listeners have no lookup set like `touchListeners`, so duplicates are found by scanning.
    for (const RecordPtr& r : impl_->keyRecords) {
        if (!r->removed && r->key.get() == listener)
            return;
    }
    auto r = std::make_shared<Record>();
    r->key = listener;
    impl_->bind(r, node);
    r->seq = ++impl_->seq;
    impl_->keyRecords.push_back(std::move(r));
}

void TouchDispatcher::removeKeyListener(KeyListener* listener) {
    if (!listener)
        return;
    impl_->drop(impl_->keyRecords, impl_->staleKey,
                [listener](const Record& r) { return r.key.get() == listener; });
}

void TouchDispatcher::removeListenersForNode(Node* node) {
    if (node)
        impl_->dropNode(node);
}

bool TouchDispatcher::touchBegan(int id, const Vec2& location) {
    TouchState state;
    state.touch = std::make_shared<Touch>(id, location);
    impl_->touches[id] = state;  // a repeated id starts over; the old claims are dropped
    std::shared_ptr<Touch> touch = state.touch;
    std::vector<RecordPtr> claimers;
    // The order is fixed now: listeners added by a callback are not asked for this touch.
    for (const RecordPtr& r : dispatchOrder(impl_->touchRecords)) {
        if (!live(*r) || !r->touch->onTouchBegan)
            continue;
        RefPtr<TouchListener> keepListener(r->touch);
        // The record holds its node weakly, so this reference keeps the node alive if the hook
        // drops the last other one.
        RefPtr<Node> keepNode(r->node.get());
        const bool took = keepListener->onTouchBegan(touch.get(), sharedEvent());
        if (!took)
            continue;
        // A claimer removed by its own hook still holds the claim; it just hears nothing more.
        claimers.push_back(r);
        // Reached only after a claim: a swallowing listener that declines the touch doesn't stop
        // the others from being asked.
        if (keepListener->isSwallowTouches())
            break;
    }
    auto it = impl_->touches.find(id);
    // A hook may have ended this touch or begun another with the same id. The claims are stored
    // only if the entry still belongs to this touch.
    if (it != impl_->touches.end() && it->second.touch == touch) {
        if (claimers.empty()) {
            impl_->touches.erase(it);
        } else {
            it->second.claimers = claimers;
        }
    }
    return !claimers.empty();
}

// Phase 0 is moved, 1 ended, 2 cancelled. An id without an entry, such as an unclaimed touch, is
// ignored.
void TouchDispatcher::Impl::deliver(int id, const Vec2& location, int phase) {
    auto it = touches.find(id);
    if (it == touches.end())
        return;
    std::shared_ptr<Touch> touch = it->second.touch;
    // Copied because a hook may change `touches` and so destroy the entry.
    const std::vector<RecordPtr> claimers = it->second.claimers;
    if (phase != 0)
        touches.erase(it);  // ended or cancelled: the id is free again
    // Moved once, before the hooks, so all claimers see the same delta: from (10, 10) to (15, 10)
    // it is (5, 0).
    touch->moveTo(location);
    for (const RecordPtr& r : claimers) {
        // A disabled listener or paused node misses this call but keeps its claim, and hears later
        // moves once it is live again.
        if (!live(*r))
            continue;
        RefPtr<TouchListener> keepListener(r->touch);
        RefPtr<Node> keepNode(r->node.get());
        const auto& hook = phase == 0   ? keepListener->onTouchMoved
                           : phase == 1 ? keepListener->onTouchEnded
                                        : keepListener->onTouchCancelled;
        if (hook)
            hook(touch.get(), sharedEvent());
    }
}

void TouchDispatcher::touchMoved(int id, const Vec2& location) {
    impl_->deliver(id, location, 0);
}

void TouchDispatcher::touchEnded(int id, const Vec2& location) {
    impl_->deliver(id, location, 1);
}

void TouchDispatcher::touchCancelled(int id, const Vec2& location) {
    impl_->deliver(id, location, 2);
}

void TouchDispatcher::keyPressed(int keyCode) {
    // Nothing swallows a key: every live listener with a hook hears it, front-most node first. One
    // added by a callback waits for the next key.
    for (const RecordPtr& r : dispatchOrder(impl_->keyRecords)) {
        if (!live(*r) || !r->key->onKeyPressed)
            continue;
        RefPtr<KeyListener> keepListener(r->key);
        RefPtr<Node> keepNode(r->node.get());
        keepListener->onKeyPressed(keyCode, sharedEvent());
    }
}

void TouchDispatcher::keyReleased(int keyCode) {
    // Sorted anew, so a release goes to the listeners live now, whether or not they heard the
    // press.
    for (const RecordPtr& r : dispatchOrder(impl_->keyRecords)) {
        if (!live(*r) || !r->key->onKeyReleased)
            continue;
        RefPtr<KeyListener> keepListener(r->key);
        RefPtr<Node> keepNode(r->node.get());
        keepListener->onKeyReleased(keyCode, sharedEvent());
    }
}

size_t TouchDispatcher::getListenerCount() const {
    // Relies on each removed record still in the list being counted as stale exactly once.
    return impl_->touchRecords.size() - impl_->staleTouch;
}

bool TouchDispatcher::hasListener(const TouchListener* listener) const {
    return impl_->touchListeners.count(listener) > 0;
}

size_t TouchDispatcher::getActiveTouchCount() const {
    // Includes a touch whose began is still being dispatched.
    return impl_->touches.size();
}

bool TouchDispatcher::isTouchDown(int id) const {
    return impl_->touches.count(id) > 0;
}

}  // namespace eng
