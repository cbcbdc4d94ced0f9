#pragma once

#include "engine/actions/Action.h"

namespace eng {

// Waits; changes nothing.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
};

}  // namespace eng
