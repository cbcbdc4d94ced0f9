/*
 * Puts the target at a stored position in one step, or does nothing when there is no target.
 */
#include "engine/actions/Place.h"

#include "engine/scene/Node.h"

namespace eng {

Place* Place::create(const Vec2& position) {
    auto* action = new Place();
    action->position_ = position;
    action->autorelease();
    return action;
}

void Place::update(float /*t*/) {
    if (target_)
        target_->setPosition(position_);
}

}  // namespace eng
