/*
 * Moves a node linearly by a distance, on top of any displacement others add between updates.
 */
#include "engine/actions/MoveBy.h"

#include "engine/scene/Node.h"

namespace eng {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->delta_ = delta;
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_)
        return;
    // If something else moved the node by 5 since the last update, start_ shifts by 5 too.
    start_ += target_->getPosition() - previous_;
    const Vec2 now = start_ + delta_ * t;
    target_->setPosition(now);
    previous_ = now;
}

}  // namespace eng
