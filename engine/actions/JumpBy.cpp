/*
 * Moves a node along a straight line with parabolic hops added to y. Each update first shifts the
 * start by whatever else moved the node since the last one, then places the node from the overall
 * progress.
 */
#include "engine/actions/JumpBy.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* action = new JumpBy();
    action->initWithJump(duration, delta, height, jumps);
    action->autorelease();
    return action;
}

bool JumpBy::initWithJump(float duration, const Vec2& delta, float height, int jumps) {
    initWithDuration(duration);
    delta_ = delta;
    height_ = height;
    jumps_ = std::max(0, jumps);
    return true;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_)
        return;
    // Each hop is a parabola 4h·f·(1 − f) over its share f of the time.
    float hop = 0;
    // At t = 1 the hop stays 0, so the node ends on the line.
    if (t < 1.0f && jumps_ > 0) {
        // With 2 jumps, t = 0.25 gives f = 0.5, the top of the first hop.
        const float f = std::fmod(t * static_cast<float>(jumps_), 1.0f);
        hop = height_ * 4.0f * f * (1.0f - f);
    }
    start_ += target_->getPosition() - previous_;
    const Vec2 now = start_ + Vec2(delta_.x * t, delta_.y * t + hop);
    target_->setPosition(now);
    previous_ = now;
}

}  // namespace eng
