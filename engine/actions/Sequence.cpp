#include "engine/actions/Sequence.h"

#include <algorithm>

#include "engine/base/Types.h"

namespace eng {

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    // Null entries are left out of the count, so they neither force a heap block nor leave a gap
    // in it.
    const size_t count = static_cast<size_t>(std::count_if(
        actions.begin(), actions.end(), [](const FiniteTimeAction* a) { return a != nullptr; }));
    if (count > kInline) {
        sequence->heap_ = std::make_unique<Step[]>(count);
        sequence->steps_ = sequence->heap_.get();
    }
    double total = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action)
            continue;
        action->retain();
        total += action->getDuration();
        // Ends are running totals: durations 1, 2 and 0.5 give 1, 3 and 3.5.
        sequence->steps_[sequence->count_++] = Step{action, total};
    }
    sequence->initWithDuration(static_cast<float>(total));
    sequence->autorelease();
    return sequence;
}

Sequence::~Sequence() {
    for (size_t i = 0; i < count_; ++i)
        steps_[i].action->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    part_ = nullptr;
}

void Sequence::stop() {
    if (part_)
        part_->stop();
    part_ = nullptr;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (goOn(t))
        return;
    const double time = timeAt(t);
    while (target_ && current_ < count_) {
        FiniteTimeAction* action = steps_[current_].action;
        const double end = steps_[current_].end;
        const double begin = end - action->getDuration();
        if (!part_) {
            part_ = action;
            partEnd_ = end;
            action->startWithTarget(target_);
        }
        if (time + kTimeEpsilon >= end) {
            action->update(1.0f);
            if (!target_)
                return;  // stopped from inside (a callback, a removal)
            action->stop();
            part_ = nullptr;
            ++current_;
            continue;
        }
        action->update(static_cast<float>(std::max(0.0, action->overDuration(time - begin))));
        return;
    }
}

}  // namespace eng
