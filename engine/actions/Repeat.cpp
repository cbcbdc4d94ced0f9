#include "engine/actions/Repeat.h"

#include <algorithm>

#include "engine/base/Types.h"

namespace eng {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* repeat = new Repeat();
    if (action)
        action->retain();
    repeat->inner_ = action;
    repeat->times_ = action ? times : 0;
    repeat->initWithDuration(action ? action->getDuration() * static_cast<float>(times) : 0.0f);
    repeat->autorelease();
    return repeat;
}

Repeat::~Repeat() {
    if (inner_)
        inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    innerStarted_ = false;
}

void Repeat::stop() {
    if (innerStarted_)
        inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!inner_)
        return;
    const double time = t >= 1.0f ? duration_ : std::max(0.0f, t) * static_cast<double>(duration_);
    const double d = inner_->getDuration();
    while (target_ && done_ < times_) {
        if (!innerStarted_) {
            innerStarted_ = true;
            inner_->startWithTarget(target_);
        }
        const double end = d * (done_ + 1);
        if (time + kTimeEpsilon >= end) {
            inner_->update(1.0f);
            if (!target_)
                return;  // stopped from inside
            inner_->stop();
            innerStarted_ = false;
            ++done_;
            continue;
        }
        inner_->update(static_cast<float>(std::max(0.0, inner_->overDuration(time - d * done_))));
        return;
    }
}

}  // namespace eng
