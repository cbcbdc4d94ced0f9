#pragma once

#include "engine/actions/ActionEase.h"

namespace eng {

// Pulls back a little before moving forward.
class EaseBackIn : public ActionEase {
  public:
    static EaseBackIn* create(ActionInterval* action);

  protected:
    float ease(float t) const override;
};

}  // namespace eng
