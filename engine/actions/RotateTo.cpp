/*
 * Turns a node to a given angle: the signed turn is fixed once at the start and update() follows
 * it.
 */
#include "engine/actions/RotateTo.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* action = new RotateTo();
    action->initWithDuration(duration);
    action->end_ = degrees;
    action->autorelease();
    return action;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // From 350 to 10, fmod gives -340, which the steps below turn into 20. An exact half turn
    // keeps its sign.
    float delta = std::fmod(end_ - start_, 360.0f);
    if (delta > 180.0f)
        delta -= 360.0f;
    if (delta < -180.0f)
        delta += 360.0f;
    delta_ = delta;
}

void RotateTo::update(float t) {
    if (!target_)
        return;
    // The start plus the turn may be whole turns away from end_ (350 + 20 is 370, not 10), so the
    // last step sets end_.
    target_->setRotation(t == 1.0f ? end_ : start_ + delta_ * t);
}

}  // namespace eng
