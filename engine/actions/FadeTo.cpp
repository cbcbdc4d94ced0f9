/*
 * Interpolates a node's opacity towards a fixed end value. The start is read in startWithTarget(),
 * so a fade that is run again begins from the opacity at that moment.
 */
#include "engine/actions/FadeTo.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace eng {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithOpacity(duration, opacity);
    action->autorelease();
    return action;
}

bool FadeTo::initWithOpacity(float duration, uint8_t opacity) {
    initWithDuration(duration);
    end_ = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_)
        return;
    if (t == 1.0f) {
        target_->setOpacity(end_);
        return;
    }
    // From 255 to 0, t = 0.5 gives 127.5, stored as 127.
    const float value = static_cast<float>(start_) + (static_cast<float>(end_) - start_) * t;
    target_->setOpacity(static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)));
}

}  // namespace eng
