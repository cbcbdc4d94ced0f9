#pragma once

#include "engine/actions/ActionEase.h"

namespace eng {

// Overshoots and oscillates, settling like a spring; period in units of the duration.
class EaseElasticOut : public ActionEase {
  public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);

  protected:
    float ease(float t) const override;
    float period_ = 0.3f;
};

}  // namespace eng
