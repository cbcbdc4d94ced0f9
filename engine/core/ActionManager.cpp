#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

// A frame walks elements in order, each leading through pointers to its target and an action
// tree; once the scene outgrows the cache, that is one memory wait after another. So the
// element kFetchDistance ahead has its target, action and the parts noted at its last step asked
// for: plain addresses, no loads through them.
constexpr size_t kFetchDistance = 16;
// Fewer targets than this (a few hundred bytes of lines each a frame) stay in the core's own cache
// (L2) from frame to frame: noting and fetching ahead would cost more than the waits it hides.
// Past it their lines come from the shared cache or memory, and fetching ahead pays.
constexpr size_t kPrefetchFrom = 1024;

}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    for (Element& element : elements_) {
        for (size_t i = 0; i < element.size; ++i)
            element.at(i).action->release();
    }
}

ActionManager::Element* ActionManager::find(const Node* target) {
    if (!target || target->actionSlot_ == Node::kNoSlot)
        return nullptr;
    return &elements_[target->actionSlot_];
}

const ActionManager::Element* ActionManager::find(const Node* target) const {
    return const_cast<ActionManager*>(this)->find(target);
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target)
        return;
    Element* element = find(target);
    if (!element) {
        target->actionSlot_ = static_cast<uint32_t>(elements_.size());
        element = &elements_.emplace_back();
        element->target = target;
    }
    action->retain();
    Sequence* repeated = RepeatForever::repeatedSequence(action);
    const Entry entry{action, {repeated, nullptr}, frame_ + 1, false, false, repeated != nullptr};
    if (element->size++ == 0) {
        element->first = entry;
    } else {
        if (!element->rest)
            element->rest = std::make_unique<std::vector<Entry>>();
        element->rest->push_back(entry);
    }
}

void ActionManager::removeEntry(size_t slot, size_t index, bool callStop) {
    Entry& entry = elements_[slot].at(index);
    if (entry.removed)
        return;
    entry.removed = true;
    needsCompact_ = true;
    if (callStop && entry.started)
        entry.action->stop();  // may add actions: `entry` is not used after this
}

void ActionManager::removeAction(Action* action, const Node* likelyTarget) {
    if (!action)
        return;
    auto removeFrom = [&](size_t slot) {
        const Element& element = elements_[slot];
        if (element.dead)
            return false;
        for (size_t i = 0; i < element.size; ++i) {
            const Entry& entry = element.at(i);
            if (entry.action == action && !entry.removed) {
                removeEntry(slot, i, true);
                compactElement(slot);
                return true;
            }
        }
        return false;
    };
    if (const Element* own = find(likelyTarget)) {
        if (removeFrom(slotOf(own)))
            return;
    }
    for (size_t slot = 0; slot < elements_.size(); ++slot) {
        if (removeFrom(slot))
            return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    const Element* element = find(target);
    if (!element)
        return;
    const size_t slot = slotOf(element);
    for (size_t i = 0; i < element->size; ++i) {
        const Entry& entry = element->at(i);
        if (!entry.removed && entry.action->getTag() == tag) {
            removeEntry(slot, i, true);
            break;
        }
    }
    compactElement(slot);
}

void ActionManager::removeAllActionsFromTarget(Node* target, bool callStop) {
    const Element* element = find(target);
    if (!element)
        return;
    const size_t slot = slotOf(element);
    // Index-based and re-read: a stop hook may add actions to this very target.
    for (size_t i = 0; i < elements_[slot].size; ++i)
        removeEntry(slot, i, callStop);
    if (!callStop) {
        elements_[slot].dead = true;
        needsCompact_ = true;
        target->actionSlot_ = Node::kNoSlot;
    }
    compactElement(slot);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (!element)
        return nullptr;
    for (size_t i = 0; i < element->size; ++i) {
        const Entry& entry = element->at(i);
        if (!entry.removed && entry.action->getTag() == tag)
            return entry.action;
    }
    return nullptr;
}

size_t ActionManager::running(const Element& element) {
    size_t n = 0;
    for (size_t i = 0; i < element.size; ++i)
        n += element.at(i).removed ? 0 : 1;
    return n;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    return element ? running(*element) : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Element& element : elements_)
        n += element.dead ? 0 : running(element);
    return n;
}

void ActionManager::targetEntered(Node* target) {
    Element* element = find(target);
    if (!element)
        return;
    for (size_t i = 0; i < element->size; ++i) {
        Entry& entry = element->at(i);
        entry.eligibleFrom = std::max(entry.eligibleFrom, frame_ + 1);
    }
}

void ActionManager::update(float dt) {
    ++frame_;
    updating_ = true;
    // Index loops throughout, with the element and entry read again after every call out:
    // callbacks may add targets and actions (they wait for the next frame through eligibleFrom,
    // and may move the storage) and may stop or destroy anything (marked, swept after the loop).
    const bool fetchAhead = elements_.size() >= kPrefetchFrom;
    for (size_t e = 0; e < elements_.size(); ++e) {
        if (fetchAhead)
            prefetch(e);
        if (elements_[e].dead)
            continue;
        Node* target = elements_[e].target;
        if (!target->isRunning() || target->isPaused())
            continue;
        RefPtr<Node> keepTarget(target);
        // The first entry, inline in the element, apart: most targets run just it.
        if (elements_[e].size > 0 && !stepEntry(e, 0, target, dt, fetchAhead))
            continue;
        for (size_t i = 1; i < elements_[e].size; ++i) {
            if (!stepEntry(e, i, target, dt, false))
                break;
        }
    }
    updating_ = false;
    compact();
}

inline Sequence* ActionManager::repeatedSequence(const Entry& entry) {
    // Held by the repeat, which the entry retains; stored among the noted parts, hence const.
    return static_cast<Sequence*>(const_cast<Action*>(entry.parts[0]));
}

bool ActionManager::stepEntry(size_t e, size_t i, Node* target, float dt, bool note) {
    Entry* entry = &elements_[e].at(i);
    if (entry->removed || entry->eligibleFrom > frame_)
        return true;
    // Alive to the end of the frame: removed entries keep their hold until the sweep.
    Action* action = entry->action;
    if (entry->repeatsSequence && entry->started) {
        Sequence* sequence = repeatedSequence(*entry);
        RepeatForever::stepSequence(static_cast<RepeatForever*>(action), sequence, dt);
        Element* element = &elements_[e];
        if (element->dead)
            return false;
        entry = &element->at(i);
        if (note && !entry->removed && entry->parts[1] != sequence->activePart())
            entry->parts[1] = sequence->activePart();
        return target->isRunning() && !target->isPaused();
    }
    if (!entry->started) {
        entry->started = true;
        action->startWithTarget(target);
        entry = &elements_[e].at(i);
    }
    if (!entry->removed)
        action->step(dt);
    Element* element = &elements_[e];
    if (element->dead)
        return false;
    entry = &element->at(i);
    if (!entry->removed) {
        if (action->isDone()) {
            removeEntry(e, i, true);
            element = &elements_[e];
        } else if (note) {
            noteParts(*entry);
        }
    }
    return !element->dead && target->isRunning() && !target->isPaused();
}

void ActionManager::prefetch(size_t e) const {
    const size_t ahead = e + kFetchDistance;
    if (ahead >= elements_.size())
        return;
    // No checks: a hint never faults, so a null, dead or stale address costs only a fetch.
    const Element& element = elements_[ahead];
    Node::prefetchHot(element.target);
    if (!element.first.repeatsSequence)
        Action::prefetchObject(element.first.action);
    Action::prefetchObject(element.first.parts[0]);
    Action::prefetchObject(element.first.parts[1]);
}

void ActionManager::noteParts(Entry& entry) {
    const Action* part = entry.action;
    for (const Action*& noted : entry.parts) {
        part = part ? part->activePart() : nullptr;
        if (noted != part)
            noted = part;  // written on change only: the element's line stays clean
    }
}

bool ActionManager::sweep(Element& element, std::vector<Action*>& released) {
    uint32_t out = 0;
    for (size_t i = 0; i < element.size; ++i) {
        const Entry entry = element.at(i);
        if (entry.removed) {
            released.push_back(entry.action);
        } else {
            element.at(out++) = entry;
        }
    }
    element.size = out;
    if (element.rest)
        element.rest->resize(out > 0 ? out - 1 : 0);
    return element.dead || out == 0;
}

void ActionManager::releaseAll(std::vector<Action*>& released) {
    for (Action* action : released)
        action->release();
    released.clear();
    if (released.capacity() > spare_.capacity())
        spare_.swap(released);
}

// Outside a frame only this element is swept, so removing every node of a tree stays linear;
// the emptied elements leave elements_ once they are half of it.
void ActionManager::compactElement(size_t slot) {
    if (updating_ || !needsCompact_ || elements_[slot].swept)
        return;
    std::vector<Action*> released;
    released.swap(spare_);
    Element& element = elements_[slot];
    if (sweep(element, released)) {
        if (!element.dead)
            element.target->actionSlot_ = Node::kNoSlot;
        element.dead = true;
        element.swept = true;
        ++swept_;
        if (swept_ * 2 > elements_.size())
            compact();
    }
    releaseAll(released);
}

void ActionManager::compact() {
    if (updating_ || !needsCompact_)
        return;
    needsCompact_ = false;
    swept_ = 0;
    std::vector<Action*> released;
    released.swap(spare_);
    size_t kept = 0;
    for (Element& element : elements_) {
        if (element.swept)
            continue;  // its entries went and its target let go of it when it was swept
        if (sweep(element, released)) {
            if (!element.dead)
                element.target->actionSlot_ = Node::kNoSlot;
            continue;
        }
        element.target->actionSlot_ = static_cast<uint32_t>(kept);
        if (&elements_[kept] != &element)
            elements_[kept] = std::move(element);
        ++kept;
    }
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(kept), elements_.end());
    // Last: releasing an action may destroy nodes, which call back into this manager.
    releaseAll(released);
}

}  // namespace eng
