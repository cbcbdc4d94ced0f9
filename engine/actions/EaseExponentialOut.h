#pragma once

#include "engine/actions/ActionEase.h"

namespace eng {

// Starts fast and slows down exponentially.
class EaseExponentialOut : public ActionEase {
  public:
    static EaseExponentialOut* create(ActionInterval* action);

  protected:
    float ease(float t) const override;
};

}  // namespace eng
