/*
 * Mirrors the back-in curve, rising above 1 before it settles there.
 */
#include "engine/actions/EaseBackOut.h"

namespace eng {

namespace {
constexpr float kOvershoot = 1.70158f;
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    auto* ease = new EaseBackOut();
    ease->initWithAction(action);
    ease->autorelease();
    return ease;
}

float EaseBackOut::ease(float t) const {
    const float u = t - 1.0f;
    // At t = 0.5, u is -0.5 and the result is about 1.088.
    return u * u * ((kOvershoot + 1.0f) * u + kOvershoot) + 1.0f;
}

}  // namespace eng
