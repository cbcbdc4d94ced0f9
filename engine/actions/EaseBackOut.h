#pragma once

#include "engine/actions/ActionEase.h"

namespace eng {

// Overshoots a little, then settles.
class EaseBackOut : public ActionEase {
  public:
    static EaseBackOut* create(ActionInterval* action);

  protected:
    float ease(float t) const override;
};

}  // namespace eng
