#include "engine/actions/Sequence.h"

#include <algorithm>

#include "engine/base/Types.h"

namespace eng {

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    double total = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action)
            continue;
        action->retain();
        sequence->actions_.push_back(action);
        total += action->getDuration();
        sequence->ends_.push_back(total);
    }
    sequence->initWithDuration(static_cast<float>(total));
    sequence->autorelease();
    return sequence;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : actions_)
        action->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size())
        actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const double time = t >= 1.0f ? duration_ : std::max(0.0f, t) * static_cast<double>(duration_);
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_];
        const double end = ends_[current_];
        const double begin = end - action->getDuration();
        if (!currentStarted_) {
            currentStarted_ = true;
            action->startWithTarget(target_);
        }
        if (time + kTimeEpsilon >= end) {
            action->update(1.0f);
            if (!target_)
                return;  // stopped from inside (a callback, a removal)
            action->stop();
            currentStarted_ = false;
            ++current_;
            continue;
        }
        action->update(static_cast<float>(std::max(0.0, (time - begin) / action->getDuration())));
        return;
    }
}

}  // namespace eng
