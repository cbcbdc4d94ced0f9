/*
 * A ScaleTo whose end is worked out when it starts; the base class does the interpolation.
 */
#include "engine/actions/ScaleBy.h"

#include "engine/scene/Node.h"

namespace eng {

ScaleBy* ScaleBy::create(float duration, float factor) {
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* action = new ScaleBy();
    action->initWithScale(duration, factorX, factorY);
    action->factorX_ = factorX;
    action->factorY_ = factorY;
    action->autorelease();
    return action;
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the start scale the base call has just read. A start of 2 with factor 1.5 ends at 3.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

}  // namespace eng
