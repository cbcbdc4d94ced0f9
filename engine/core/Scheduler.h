#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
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
    void unscheduleAll(Node* target);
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
    struct Element;
    Element* find(const Node* target) const;
    void removeTimer(Element* element, size_t index);
    // Drops the element's removed timers into `dead`; true when none is left, which also takes
    // the element out of the index.
    bool sweep(Element* element, std::vector<Timer*>* dead);
    void compactElement(Element* element);
    void compact();
    void run(Element* element, Timer* timer, float dt);

    std::vector<Element*> elements_;
    std::unordered_map<const Node*, Element*> index_;
    uint64_t frame_ = 0;
    bool frameBegun_ = false;
    bool updating_ = false;
    bool needsCompact_ = false;
    size_t swept_ = 0;  // elements emptied since the last full compaction
};

}  // namespace eng
