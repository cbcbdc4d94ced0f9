#pragma once

#include "engine/actions/JumpBy.h"

namespace eng {

// Jumps to a position read at the first step; lands exactly on it.
class JumpTo : public JumpBy {
  public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Vec2 end_;
};

}  // namespace eng
