/*
 * Sets up a FadeTo that ends at 0; starting and updating are inherited.
 */
#include "engine/actions/FadeOut.h"

namespace eng {

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initWithOpacity(duration, 0);
    action->autorelease();
    return action;
}

}  // namespace eng
