/*
 * Swings a sine wave around 1, its size halving every tenth of the duration.
 */
#include "engine/actions/EaseElasticOut.h"

#include <cmath>

namespace eng {

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    auto* ease = new EaseElasticOut();
    ease->initWithAction(action);
    ease->period_ = period > 0 ? period : 0.3f;
    ease->autorelease();
    return ease;
}

float EaseElasticOut::ease(float t) const {
    // A quarter-period shift makes the sine -1 at t = 0, so the curve starts at 0.
    const float shift = period_ / 4.0f;
    const float twoPi = 6.2831853f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * twoPi / period_) + 1.0f;
}

}  // namespace eng
