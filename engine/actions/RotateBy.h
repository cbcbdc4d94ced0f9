#pragma once

#include "engine/actions/Action.h"

namespace eng {

// Rotates by an angle in degrees, clockwise for positive values.
class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float delta_ = 0;
    float start_ = 0;
};

}  // namespace eng
