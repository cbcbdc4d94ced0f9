/*
 * Sets up a FadeTo that ends at 255; starting and updating are inherited.
 */
#include "engine/actions/FadeIn.h"

namespace eng {

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->initWithOpacity(duration, 255);
    action->autorelease();
    return action;
}

}  // namespace eng
