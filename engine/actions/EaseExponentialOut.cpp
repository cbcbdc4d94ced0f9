/*
 * Halves the remaining distance every tenth of the duration.
 */
#include "engine/actions/EaseExponentialOut.h"

#include <cmath>

namespace eng {

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action) {
    auto* ease = new EaseExponentialOut();
    ease->initWithAction(action);
    ease->autorelease();
    return ease;
}

float EaseExponentialOut::ease(float t) const {
    // Gives 1 - 1/1024 at t = 1; ActionEase::update() supplies the exact end.
    return 1.0f - std::pow(2.0f, -10.0f * t);
}

}  // namespace eng
