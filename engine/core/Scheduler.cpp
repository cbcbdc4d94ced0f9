#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/base/Types.h"
#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"

namespace eng {

struct Scheduler::Timer {
    std::string key;
    Callback callback;
    float interval;
    unsigned repeat;
    float delay;
    uint64_t eligibleFrom;
    double elapsed = 0;  // since scheduling or the last run
    unsigned runs = 0;
    bool delayPending = false;  // the first run waits for `delay` rather than `interval`
    bool removed = false;
};

struct Scheduler::Element {
    Node* target;
    std::vector<Timer*> timers;  // in scheduling order
    bool swept = false;          // emptied outside a frame, waiting to leave elements_
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (Element* element : elements_) {
        for (Timer* timer : element->timers)
            delete timer;
        delete element;
    }
}

Scheduler::Element* Scheduler::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void Scheduler::schedule(Node* target, Callback callback, float interval, unsigned repeat,
                         float delay, const std::string& key) {
    if (!target || !callback)
        return;
    Element* element = find(target);
    if (!element) {
        element = new Element{target, {}};
        elements_.push_back(element);
        index_[target] = element;
        target->links_ |= Node::kHasTimers;
    }
    for (size_t i = 0; i < element->timers.size(); ++i) {
        if (!element->timers[i]->removed && element->timers[i]->key == key)
            removeTimer(element, i);
    }
    auto* timer = new Timer();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->eligibleFrom = frame_ + 1;
    timer->delayPending = timer->delay > 0;
    element->timers.push_back(timer);
}

void Scheduler::removeTimer(Element* element, size_t index) {
    element->timers[index]->removed = true;
    needsCompact_ = true;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    Element* element = find(target);
    if (!element)
        return;
    for (size_t i = 0; i < element->timers.size(); ++i) {
        if (!element->timers[i]->removed && element->timers[i]->key == key)
            removeTimer(element, i);
    }
    compactElement(element);
}

void Scheduler::unscheduleAll(Node* target) {
    Element* element = find(target);
    if (!element)
        return;
    for (size_t i = 0; i < element->timers.size(); ++i)
        removeTimer(element, i);
    compactElement(element);
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    Element* element = find(target);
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
    for (const Element* element : elements_) {
        for (const Timer* timer : element->timers)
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

void Scheduler::run(Element* element, Timer* timer, float dt) {
    Node* target = element->target;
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
        ++timer->runs;
        const bool last = timer->repeat != kRepeatForever && timer->runs > timer->repeat;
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

void Scheduler::update(float dt) {
    if (!frameBegun_)
        ++frame_;
    frameBegun_ = false;
    updating_ = true;
    for (size_t e = 0; e < elements_.size(); ++e) {
        Element* element = elements_[e];
        // A target destroyed earlier in this frame left only removed timers: check before touching
        // it.
        const bool due = std::any_of(element->timers.begin(), element->timers.end(), [&](Timer* t) {
            return !t->removed && t->eligibleFrom <= frame_;
        });
        if (!due)
            continue;
        Node* target = element->target;
        if (!target->isRunning() || target->isPaused())
            continue;
        RefPtr<Node> keepTarget(target);
        for (size_t i = 0; i < element->timers.size(); ++i) {
            Timer* timer = element->timers[i];
            if (timer->removed || timer->eligibleFrom > frame_)
                continue;
            run(element, timer, dt);
            // The element itself stays put while updating (sweeps wait for the frame's end).
            if (!target->isRunning() || target->isPaused())
                break;
        }
    }
    updating_ = false;
    compact();
}

// Outside a frame only this element is swept, so unscheduling every node of a tree stays linear;
// emptied elements leave elements_ once they are half of it.
void Scheduler::compactElement(Element* element) {
    if (updating_ || !needsCompact_ || element->swept)
        return;
    std::vector<Timer*> dead;
    if (sweep(element, &dead)) {
        element->swept = true;
        ++swept_;
        if (swept_ * 2 > elements_.size())
            compact();
    }
    for (Timer* timer : dead)
        delete timer;
}

bool Scheduler::sweep(Element* element, std::vector<Timer*>* dead) {
    auto& timers = element->timers;
    size_t out = 0;
    for (Timer* timer : timers) {
        if (timer->removed) {
            dead->push_back(timer);
        } else {
            timers[out++] = timer;
        }
    }
    timers.resize(out);
    if (!timers.empty())
        return false;
    auto it = index_.find(element->target);
    if (it != index_.end() && it->second == element)
        index_.erase(it);
    return true;
}

void Scheduler::compact() {
    if (updating_ || !needsCompact_)
        return;
    needsCompact_ = false;
    swept_ = 0;
    std::vector<Timer*> dead;
    size_t kept = 0;
    for (Element* element : elements_) {
        if (sweep(element, &dead)) {
            delete element;
        } else {
            elements_[kept++] = element;
        }
    }
    elements_.resize(kept);
    // Last: a callback's captures may own nodes whose destruction calls back in here.
    for (Timer* timer : dead)
        delete timer;
}

}  // namespace eng
