#pragma once

#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace eng {

// Tints the node's own colour from the value read at the first step; intermediate channels are
// truncated and the end colour is met exactly.
class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Color3B end_;
    Color3B start_;
};

}  // namespace eng
