/*
 * Moves a node's two scale axes in a straight line from the values read at the start to the stored
 * end values. ScaleBy reuses this and replaces only the end.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/scene/Node.h"

namespace eng {

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initWithScale(duration, scaleX, scaleY);
    action->autorelease();
    return action;
}

bool ScaleTo::initWithScale(float duration, float scaleX, float scaleY) {
    initWithDuration(duration);
    endX_ = scaleX;
    endY_ = scaleY;
    return true;
}

// A subclass that derives its end from the start scale must call this first.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_)
        return;
    // The end is taken directly at 1 because the interpolated sum can miss it by a rounding error.
    const float x = t == 1.0f ? endX_ : startX_ + (endX_ - startX_) * t;
    const float y = t == 1.0f ? endY_ : startY_ + (endY_ - startY_) * t;
    if (x == y) {
        target_->setScale(x);
    } else {
        target_->setScale(x, y);
    }
}

}  // namespace eng
