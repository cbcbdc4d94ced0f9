#pragma once

#include "engine/actions/ScaleTo.h"

namespace eng {

// Multiplies the scale read at the first step by a factor.
class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;

  private:
    float factorX_ = 1, factorY_ = 1;
};

}  // namespace eng
