/*
 * Starting an action stores its target and resets its progress, so the same object can run again;
 * stepping then drives update().
 */
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/base/Types.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

void Action::update(float /*t*/) {}

// --- ActionInterval ---

bool ActionInterval::initWithDuration(float duration) {
    setDuration(std::max(0.0f, duration));
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    time_ = 0;
    // Holds isDone() false until the first step, so even a zero duration gets its update(1).
    firstTick_ = true;
}

float ActionInterval::getOvershoot() const {
    return isDone() ? static_cast<float>(time_ - duration_) : 0.0f;
}

// --- ActionInstant ---

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float /*dt*/) {
    // Set before update(), so isDone() already returns true inside it.
    done_ = true;
    update(1.0f);
}

}  // namespace eng
