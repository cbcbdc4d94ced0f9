#pragma once

#include "engine/actions/Action.h"

namespace eng {

// Sets the node hidden.
class Hide : public ActionInstant {
  public:
    static Hide* create();
    void update(float t) override;
};

}  // namespace eng
