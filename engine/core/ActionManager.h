#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

// Owns and steps running actions. Targets are stepped in order of first use, their actions in
// start order. An action added at any time is first stepped in the next frame, and only while its
// target is running and not paused; its first step starts it (so "to" actions read their start
// value then).
class ActionManager {
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target);
    // Stops (when started) and drops the action, effective at once.
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    // callStop false is for a target being destroyed: its actions must not touch it any more.
    void removeAllActionsFromTarget(Node* target, bool callStop = true);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    // The target (re)entered the running scene: its actions count time from the next frame.
    void targetEntered(Node* target);
    void update(float dt);

  private:
    struct Entry;
    struct Element;
    Element* find(const Node* target) const;
    void removeEntry(Element* element, size_t index, bool callStop);
    // Drops the element's removed entries into `released`; true when the element is done with
    // (its target gone or no entries left), which also leaves the index.
    bool sweep(Element* element, std::vector<Action*>* released);
    void compactElement(Element* element);
    void compact();

    std::vector<Element*> elements_;  // in order of first use
    std::unordered_map<const Node*, Element*> index_;
    uint64_t frame_ = 0;
    bool updating_ = false;
    bool needsCompact_ = false;
    size_t swept_ = 0;  // elements emptied since the last full compaction
};

}  // namespace eng
