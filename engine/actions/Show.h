#pragma once

#include "engine/actions/Action.h"

namespace eng {

// Sets the node visible.
class Show : public ActionInstant {
  public:
    static Show* create();
    void update(float t) override;
};

}  // namespace eng
