#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;

// Per-target timers keyed by name. A timer scheduled at any time counts time from the next frame
// and only while its target is running and not paused; it catches up within a frame (several
// firings when a frame spans several intervals). Rescheduling a key replaces its timer.
class Scheduler {
  public:
    static constexpr unsigned kRepeatForever = 0xffffffffu;
    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // interval 0: every frame; repeat: extra runs after the first; delay 0: the first run one
    // interval after scheduling, otherwise after `delay`.
    void schedule(Node* target, Callback callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void unschedule(Node* target, const std::string& key);
    // targetGone is for a target being destroyed: nothing may touch it any more.
    void unscheduleAll(Node* target, bool targetGone = false);
    bool isScheduled(const Node* target, const std::string& key) const;
    size_t getTimerCount() const;

    void targetEntered(Node* target);
    // Starts a frame: timers scheduled from here on (also from the actions' callbacks, which run
    // before the timers) wait for the next frame. update() starts one itself when this was not
    // called.
    void beginFrame();
    void update(float dt);

  private:
    struct Timer;
    struct Element {
        Node* target;
        std::vector<Timer*> timers;  // in scheduling order
        Timer* first = nullptr;      // timers' first: a frame reads no list for one timer
        bool dead = false;           // the target is gone; never touch it again
        bool swept = false;          // emptied outside a frame, waiting to leave elements_
    };
    static Timer* timerAt(const Element& element, size_t i) {
        return i == 0 ? element.first : element.timers[i];
    }
    // The target's element, found through the slot the target keeps.
    Element* find(const Node* target);
    const Element* find(const Node* target) const;
    void removeTimer(Timer* timer);
    // Drops the element's removed timers into `gone`; true when the element is done with (its
    // target gone or no timers left).
    static bool sweep(Element& element, std::vector<Timer*>& gone);
    // Deletes `gone` (which may destroy nodes that call back in) and keeps its capacity.
    void deleteAll(std::vector<Timer*>& gone);
    void compactElement(Element& element);
    void compact();
    void run(Node* target, Timer* timer, float dt);
    // Cache hints for the element ahead of the one at `e`.
    void prefetch(size_t e) const;

    // In order of first use; an element's index is its target's slot until it leaves.
    std::vector<Element> elements_;
    std::vector<Timer*> spare_;  // reused for the sweeps' deletions
    uint64_t frame_ = 0;
    bool frameBegun_ = false;
    bool updating_ = false;
    bool needsCompact_ = false;
    size_t swept_ = 0;  // elements emptied since the last full compaction
};

}  // namespace eng
