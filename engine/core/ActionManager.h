#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Action;
class Node;
class Sequence;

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
    // Stops (when started) and drops the action, effective at once. `likelyTarget`'s actions are
    // looked through first.
    void removeAction(Action* action, const Node* likelyTarget = nullptr);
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
    // How deep a frame notes the parts an action's next step goes into (a repeated sequence's
    // sequence and its current step).
    static constexpr size_t kParts = 2;
    struct Entry {
        Action* action;  // retained
        // Noted after the entry's last step, when they were in the cache; may be stale, and only
        // ever fetched ahead, never read through (but for a repeated sequence's, see below).
        const Action* parts[kParts];
        uint64_t eligibleFrom;
        bool started;
        bool removed;
        // The action repeats a sequence for ever, and parts[0] is that sequence from the start:
        // once started, a frame steps the sequence without reading the repeat.
        bool repeatsSequence;
    };
    // A target's entries in start order, the first one inline: most targets run one action at a
    // time, so a frame reads it without another indirection, and an element is one cache line.
    struct alignas(64) Element {
        Node* target;
        uint32_t size = 0;
        bool dead = false;   // the target is gone; never touch it again
        bool swept = false;  // emptied outside a frame, waiting to leave elements_
        Entry first{};
        std::unique_ptr<std::vector<Entry>> rest;  // made for a second entry
        Entry& at(size_t i) { return i == 0 ? first : (*rest)[i - 1]; }
        const Entry& at(size_t i) const { return i == 0 ? first : (*rest)[i - 1]; }
    };
    static_assert(sizeof(Element) == 64, "a frame reads one line per target");

    // The target's element, found through the slot the target keeps.
    Element* find(const Node* target);
    const Element* find(const Node* target) const;
    size_t slotOf(const Element* element) const {
        return static_cast<size_t>(element - elements_.data());
    }
    static size_t running(const Element& element);
    // Cache hints for the element ahead of the one at `e`: its target, its first action and the
    // parts noted for it.
    void prefetch(size_t e) const;
    static void noteParts(Entry& entry);
    static inline Sequence* repeatedSequence(const Entry& entry);
    // Starts when due and steps the element's entry `i`, noting its parts when `note`; false
    // when the element's loop must stop (its target gone, stopped or paused).
    inline bool stepEntry(size_t e, size_t i, Node* target, float dt, bool note);
    void removeEntry(size_t slot, size_t index, bool callStop);
    // Drops the element's removed entries into `released`; true when the element is done with
    // (its target gone or no entries left).
    static bool sweep(Element& element, std::vector<Action*>& released);
    void compactElement(size_t slot);
    void compact();
    // Releases `released` (which may destroy nodes that call back in) and keeps its capacity.
    void releaseAll(std::vector<Action*>& released);

    // In order of first use; an element's index is its target's slot until it leaves.
    std::vector<Element> elements_;
    std::vector<Action*> spare_;  // reused for the sweeps' releases
    uint64_t frame_ = 0;
    bool updating_ = false;
    bool needsCompact_ = false;
    size_t swept_ = 0;  // elements emptied since the last full compaction
};

}  // namespace eng
