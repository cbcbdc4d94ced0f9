/*
 * Reuses JumpBy with a distance worked out at start from the end position.
 */
#include "engine/actions/JumpTo.h"

#include "engine/scene/Node.h"

namespace eng {

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* action = new JumpTo();
    action->initWithJump(duration, Vec2(), height, jumps);
    action->end_ = position;
    action->autorelease();
    return action;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs start_, which JumpBy::startWithTarget() has just read.
    delta_ = end_ - start_;
}

void JumpTo::update(float t) {
    if (!target_)
        return;
    // The end is absolute, so moves others made on the way are dropped here.
    if (t == 1.0f) {
        target_->setPosition(end_);
        previous_ = end_;
        return;
    }
    JumpBy::update(t);
}

}  // namespace eng
