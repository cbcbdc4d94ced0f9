#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/base/Pooled.h"
#include "engine/base/Types.h"
#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"

namespace eng {

// What a frame reads fills the first 62 bytes, the key last; from a pool, whose blocks start a
// cache line, those bytes are one line.
struct Scheduler::Timer : Pooled<Timer> {
    Callback callback;
    double elapsed = 0;  // since scheduling or the last run
    uint64_t eligibleFrom;
    float interval;
    float delay;
    unsigned runsLeft;  // after the coming one; kRepeatForever never counts down
    bool removed = false;
    bool delayPending = false;  // the first run waits for `delay` rather than `interval`
    std::string key;
};

namespace {

// The element this far ahead has its target and first timer fetched while the current one runs
// (its further timers, few targets have any, are not): addresses the element holds, no loads
// through them.
constexpr size_t kPrefetchAhead = 16;
// Fewer targets than this stay in the cache from frame to frame: the hints would only cost.
constexpr size_t kPrefetchFrom = 1024;

}  // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (Element& element : elements_) {
        for (Timer* timer : element.timers)
            delete timer;
    }
}

Scheduler::Element* Scheduler::find(const Node* target) {
    if (!target || target->timerSlot_ == Node::kNoSlot)
        return nullptr;
    return &elements_[target->timerSlot_];
}

const Scheduler::Element* Scheduler::find(const Node* target) const {
    return const_cast<Scheduler*>(this)->find(target);
}

void Scheduler::schedule(Node* target, Callback callback, float interval, unsigned repeat,
                         float delay, const std::string& key) {
    if (!target || !callback)
        return;
    Element* element = find(target);
    if (!element) {
        target->timerSlot_ = static_cast<uint32_t>(elements_.size());
        element = &elements_.emplace_back();
        element->target = target;
    }
    for (Timer* old : element->timers) {
        if (!old->removed && old->key == key)
            removeTimer(old);
    }
    auto* timer = new Timer();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->runsLeft = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->eligibleFrom = frame_ + 1;
    timer->delayPending = timer->delay > 0;
    element->timers.push_back(timer);
    element->first = element->timers.front();
}

void Scheduler::removeTimer(Timer* timer) {
    timer->removed = true;
    needsCompact_ = true;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    Element* element = find(target);
    if (!element)
        return;
    for (Timer* timer : element->timers) {
        if (!timer->removed && timer->key == key)
            removeTimer(timer);
    }
    compactElement(*element);
}

void Scheduler::unscheduleAll(Node* target, bool targetGone) {
    Element* element = find(target);
    if (!element)
        return;
    for (Timer* timer : element->timers)
        removeTimer(timer);
    if (targetGone) {
        element->dead = true;
        target->timerSlot_ = Node::kNoSlot;
    }
    compactElement(*element);
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    const Element* element = find(target);
    if (!element)
        return false;
    for (const Timer* timer : element->timers) {
        if (!timer->removed && timer->key == key)
            return true;
    }
    return false;
}

size_t Scheduler::getTimerCount() const {
    size_t n = 0;
    for (const Element& element : elements_) {
        for (const Timer* timer : element.timers)
            n += timer->removed ? 0 : 1;
    }
    return n;
}

void Scheduler::targetEntered(Node* target) {
    Element* element = find(target);
    if (!element)
        return;
    for (Timer* timer : element->timers)
        timer->eligibleFrom = std::max(timer->eligibleFrom, frame_ + 1);
}

void Scheduler::run(Node* target, Timer* timer, float dt) {
    timer->elapsed += dt;
    // Catch up: as many runs as the frame's time allows. The timer object stays valid while
    // updating even when a callback unschedules or replaces it (it is only marked removed).
    while (!timer->removed) {
        const bool delayed = timer->delayPending;
        const float due = delayed ? timer->delay : timer->interval;
        float arg;
        if (due <= 0) {
            arg = static_cast<float>(timer->elapsed);
            timer->elapsed = 0;
        } else {
            if (timer->elapsed + kTimeEpsilon < due)
                break;
            timer->elapsed -= due;
            arg = due;
        }
        timer->delayPending = false;
        const bool last = timer->runsLeft == 0;
        if (timer->runsLeft != kRepeatForever && !last)
            --timer->runsLeft;
        if (last) {
            timer->removed = true;
            needsCompact_ = true;
        }
        timer->callback(arg);
        if (last || due <= 0 || timer->interval <= 0)
            break;
        if (!target->isRunning() || target->isPaused())
            break;
    }
}

void Scheduler::beginFrame() {
    ++frame_;
    frameBegun_ = true;
}

void Scheduler::prefetch(size_t e) const {
    if (e + kPrefetchAhead >= elements_.size())
        return;
    const Element& ahead = elements_[e + kPrefetchAhead];
    if (ahead.dead)
        return;
    Node::prefetchHot(ahead.target);
    __builtin_prefetch(ahead.first);
}

void Scheduler::update(float dt) {
    if (!frameBegun_)
        ++frame_;
    frameBegun_ = false;
    updating_ = true;
    // Index loops, the element read again after every call out: a callback may add targets and
    // timers, moving the storage (the Timer objects themselves stay put).
    const bool fetchAhead = elements_.size() >= kPrefetchFrom;
    for (size_t e = 0; e < elements_.size(); ++e) {
        if (fetchAhead)
            prefetch(e);
        if (elements_[e].dead)
            continue;
        const Element& element = elements_[e];
        bool due = false;
        for (size_t i = 0; i < element.timers.size() && !due; ++i) {
            const Timer* timer = timerAt(element, i);
            due = !timer->removed && timer->eligibleFrom <= frame_;
        }
        if (!due)
            continue;
        Node* target = element.target;
        if (!target->isRunning() || target->isPaused())
            continue;
        RefPtr<Node> keepTarget(target);
        for (size_t i = 0; i < elements_[e].timers.size(); ++i) {
            Timer* timer = timerAt(elements_[e], i);
            if (timer->removed || timer->eligibleFrom > frame_)
                continue;
            run(target, timer, dt);
            // The element's timers stay put while updating (sweeps wait for the frame's end).
            if (!target->isRunning() || target->isPaused())
                break;
        }
    }
    updating_ = false;
    compact();
}

// Outside a frame only this element is swept, so unscheduling every node of a tree stays linear;
// emptied elements leave elements_ once they are half of it.
void Scheduler::compactElement(Element& element) {
    if (updating_ || !needsCompact_ || element.swept)
        return;
    std::vector<Timer*> gone;
    gone.swap(spare_);
    if (sweep(element, gone)) {
        if (!element.dead)
            element.target->timerSlot_ = Node::kNoSlot;
        element.dead = true;
        element.swept = true;
        ++swept_;
        if (swept_ * 2 > elements_.size())
            compact();
    }
    deleteAll(gone);
}

void Scheduler::deleteAll(std::vector<Timer*>& gone) {
    for (Timer* timer : gone)
        delete timer;
    gone.clear();
    if (gone.capacity() > spare_.capacity())
        spare_.swap(gone);
}

bool Scheduler::sweep(Element& element, std::vector<Timer*>& gone) {
    auto& timers = element.timers;
    size_t out = 0;
    for (Timer* timer : timers) {
        if (timer->removed) {
            gone.push_back(timer);
        } else {
            timers[out++] = timer;
        }
    }
    timers.resize(out);
    element.first = timers.empty() ? nullptr : timers.front();
    return element.dead || timers.empty();
}

void Scheduler::compact() {
    if (updating_ || !needsCompact_)
        return;
    needsCompact_ = false;
    swept_ = 0;
    std::vector<Timer*> gone;
    gone.swap(spare_);
    size_t kept = 0;
    for (Element& element : elements_) {
        if (element.swept)
            continue;  // its target let go of it when it was swept
        if (sweep(element, gone)) {
            if (!element.dead)
                element.target->timerSlot_ = Node::kNoSlot;
            continue;
        }
        element.target->timerSlot_ = static_cast<uint32_t>(kept);
        if (&elements_[kept] != &element)
            elements_[kept] = std::move(element);
        ++kept;
    }
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(kept), elements_.end());
    // Last: a callback's captures may own nodes whose destruction calls back in here.
    deleteAll(gone);
}

}  // namespace eng
