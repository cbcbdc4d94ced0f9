/*
 * Cubic easing that dips below 0 before rising to 1.
 */
#include "engine/actions/EaseBackIn.h"

namespace eng {

namespace {
constexpr float kOvershoot = 1.70158f;
}

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    auto* ease = new EaseBackIn();
    ease->initWithAction(action);
    ease->autorelease();
    return ease;
}

float EaseBackIn::ease(float t) const {
    // At t = 0.5 this is 0.25 * (1.351 - 1.702), about -0.088.
    return t * t * ((kOvershoot + 1.0f) * t - kOvershoot);
}

}  // namespace eng
