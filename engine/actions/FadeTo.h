#pragma once

#include <cstdint>

#include "engine/actions/Action.h"

namespace eng {

// Fades the node's own opacity from the value read at the first step; intermediate values are
// truncated and the end value is met exactly.
class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    bool initWithOpacity(float duration, uint8_t opacity);
    uint8_t end_ = 255;
    uint8_t start_ = 255;
};

}  // namespace eng
