#pragma once

#include "engine/actions/Action.h"

namespace eng {

// Scales to a value; the start scale is read at the first step and the end is met exactly.
class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    bool initWithScale(float duration, float scaleX, float scaleY);
    float endX_ = 1, endY_ = 1;
    float startX_ = 1, startY_ = 1;
};

}  // namespace eng
