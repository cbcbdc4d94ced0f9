#pragma once

#include "engine/actions/Action.h"

namespace eng {

// Rotates (degrees, clockwise) the short way round to an angle; lands exactly on it.
class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float end_ = 0;
    float start_ = 0;
    float delta_ = 0;
};

}  // namespace eng
