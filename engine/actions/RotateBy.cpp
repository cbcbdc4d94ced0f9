/*
 * Turns a node by a fixed angle from the rotation it has when the action starts. Each update works
 * from that stored start, so rounding does not build up across frames.
 */
#include "engine/actions/RotateBy.h"

#include "engine/scene/Node.h"

namespace eng {

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->delta_ = degrees;
    action->autorelease();
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (!target_)
        return;
    target_->setRotation(start_ + delta_ * t);
}

}  // namespace eng
