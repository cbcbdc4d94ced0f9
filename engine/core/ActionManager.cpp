#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"

namespace eng {

struct ActionManager::Entry {
    Action* action;  // retained
    uint64_t eligibleFrom;
    bool started = false;
    bool removed = false;
};

struct ActionManager::Element {
    Node* target;
    std::vector<Entry> entries;
    bool dead = false;   // the target is gone; never touch it again
    bool swept = false;  // emptied outside a frame, waiting to leave elements_
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    for (Element* element : elements_) {
        for (Entry& entry : element->entries)
            entry.action->release();
        delete element;
    }
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target)
        return;
    Element* element = find(target);
    if (!element) {
        element = new Element{target, {}};
        elements_.push_back(element);
        index_[target] = element;
        target->links_ |= Node::kHasActions;
    }
    action->retain();
    element->entries.push_back(Entry{action, frame_ + 1});
}

void ActionManager::removeEntry(Element* element, size_t index, bool callStop) {
    Entry& entry = element->entries[index];
    if (entry.removed)
        return;
    entry.removed = true;
    needsCompact_ = true;
    Action* action = entry.action;
    if (callStop && entry.started)
        action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    // A started action knows its target: its own element first, the full scan only otherwise.
    if (Element* own = find(action->getOriginalTarget())) {
        for (size_t i = 0; i < own->entries.size(); ++i) {
            if (own->entries[i].action == action && !own->entries[i].removed) {
                removeEntry(own, i, true);
                compactElement(own);
                return;
            }
        }
    }
    for (Element* element : elements_) {
        if (element->dead)
            continue;
        for (size_t i = 0; i < element->entries.size(); ++i) {
            if (element->entries[i].action == action && !element->entries[i].removed) {
                removeEntry(element, i, true);
                compactElement(element);
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element)
        return;
    for (size_t i = 0; i < element->entries.size(); ++i) {
        if (!element->entries[i].removed && element->entries[i].action->getTag() == tag) {
            removeEntry(element, i, true);
            break;
        }
    }
    compactElement(element);
}

void ActionManager::removeAllActionsFromTarget(Node* target, bool callStop) {
    Element* element = find(target);
    if (!element)
        return;
    // Index-based: a stop hook may add actions to this very target.
    for (size_t i = 0; i < element->entries.size(); ++i)
        removeEntry(element, i, callStop);
    if (!callStop) {
        element->dead = true;
        needsCompact_ = true;
        index_.erase(target);
    }
    compactElement(element);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = find(target);
    if (!element)
        return nullptr;
    for (const Entry& entry : element->entries) {
        if (!entry.removed && entry.action->getTag() == tag)
            return entry.action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element)
        return 0;
    return static_cast<size_t>(std::count_if(element->entries.begin(), element->entries.end(),
                                             [](const Entry& e) { return !e.removed; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Element* element : elements_) {
        if (element->dead)
            continue;
        for (const Entry& entry : element->entries)
            n += entry.removed ? 0 : 1;
    }
    return n;
}

void ActionManager::targetEntered(Node* target) {
    Element* element = find(target);
    if (!element)
        return;
    for (Entry& entry : element->entries)
        entry.eligibleFrom = std::max(entry.eligibleFrom, frame_ + 1);
}

void ActionManager::update(float dt) {
    ++frame_;
    updating_ = true;
    // Index loops throughout: callbacks may add targets and actions (they wait for the next frame
    // through eligibleFrom) and may stop or destroy anything (marked, swept after the loop).
    for (size_t e = 0; e < elements_.size(); ++e) {
        Element* element = elements_[e];
        if (element->dead)
            continue;
        Node* target = element->target;
        if (!target->isRunning() || target->isPaused())
            continue;
        RefPtr<Node> keepTarget(target);
        for (size_t i = 0; i < element->entries.size(); ++i) {
            if (element->entries[i].removed || element->entries[i].eligibleFrom > frame_)
                continue;
            Action* action = element->entries[i].action;
            RefPtr<Action> keepAction(action);
            if (!element->entries[i].started) {
                element->entries[i].started = true;
                action->startWithTarget(target);
            }
            if (!element->entries[i].removed)
                action->step(dt);
            if (element->dead)
                break;
            if (!element->entries[i].removed && action->isDone())
                removeEntry(element, i, true);
            if (element->dead || !target->isRunning() || target->isPaused())
                break;
        }
    }
    updating_ = false;
    compact();
}

bool ActionManager::sweep(Element* element, std::vector<Action*>* released) {
    auto& entries = element->entries;
    size_t out = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].removed) {
            released->push_back(entries[i].action);
        } else {
            entries[out++] = entries[i];
        }
    }
    entries.resize(out);
    if (!element->dead && !entries.empty())
        return false;
    auto it = index_.find(element->target);
    if (it != index_.end() && it->second == element)
        index_.erase(it);
    return true;
}

// Outside a frame only this element is swept, so removing every node of a tree stays linear;
// the emptied elements leave elements_ once they are half of it.
void ActionManager::compactElement(Element* element) {
    if (updating_ || !needsCompact_ || element->swept)
        return;
    std::vector<Action*> released;
    if (sweep(element, &released)) {
        element->dead = true;
        element->swept = true;
        ++swept_;
        if (swept_ * 2 > elements_.size())
            compact();
    }
    for (Action* action : released)
        action->release();
}

void ActionManager::compact() {
    if (updating_ || !needsCompact_)
        return;
    needsCompact_ = false;
    swept_ = 0;
    std::vector<Action*> released;
    std::vector<Element*> dropped;
    size_t kept = 0;
    for (Element* element : elements_) {
        if (sweep(element, &released)) {
            dropped.push_back(element);
        } else {
            elements_[kept++] = element;
        }
    }
    elements_.resize(kept);
    for (Element* element : dropped)
        delete element;
    // Last: releasing an action may destroy nodes, which call back into this manager.
    for (Action* action : released)
        action->release();
}

}  // namespace eng
