/*
 * Fades a node's colour channel by channel from the colour read at the start to a fixed end
 * colour.
 */
#include "engine/actions/TintTo.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace eng {

namespace {

// From 10 to 15 at 0.5 gives 12.5, stored as 12. The clamp keeps the conversion to a byte defined
// when t lies outside 0 to 1.
uint8_t channel(uint8_t from, uint8_t to, float t) {
    const float value = static_cast<float>(from) + (static_cast<float>(to) - from) * t;
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

}  // namespace

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    auto* action = new TintTo();
    action->initWithDuration(duration);
    action->end_ = Color3B(red, green, blue);
    action->autorelease();
    return action;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_)
        return;
    // Skips the interpolation, whose truncation could leave a channel one short.
    if (t == 1.0f) {
        target_->setColor(end_);
        return;
    }
    target_->setColor(Color3B(channel(start_.r, end_.r, t), channel(start_.g, end_.g, t),
                              channel(start_.b, end_.b, t)));
}

}  // namespace eng
