#pragma once

#include "engine/actions/Action.h"

namespace eng {

// Removes the node from its parent with cleanup.
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create();
    void update(float t) override;
};

}  // namespace eng
