#include "engine/actions/RepeatForever.h"

#include "engine/actions/Sequence.h"
#include "engine/base/Types.h"

namespace eng {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* repeat = new RepeatForever();
    if (action)
        action->retain();
    repeat->inner_ = action;
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever() {
    if (inner_)
        inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_)
        inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_ && target_)
        inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    if (!inner_ || !target_)
        return;
    clearFirstTick();
    if (isSequence(*inner_)) {
        static_cast<Sequence*>(inner_)->stepInRepeat(dt);
    } else {
        stepPart(*inner_, dt);
    }
    runAgain();
}

Sequence* RepeatForever::repeatedSequence(Action* action) {
    auto* repeat = dynamic_cast<RepeatForever*>(action);
    return repeat && repeat->inner_ && isSequence(*repeat->inner_)
               ? static_cast<Sequence*>(repeat->inner_)
               : nullptr;
}

void RepeatForever::runAgain() {
    while (target_ && partDone(*inner_)) {
        const float overshoot = inner_->getOvershoot();
        inner_->stop();
        inner_->startWithTarget(target_);
        // Nothing to wait for: the next run belongs to the next frame.
        if (inner_->getDuration() <= kTimeEpsilon)
            break;
        stepPart(*inner_, overshoot);
    }
}

}  // namespace eng
