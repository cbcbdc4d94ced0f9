#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace eng {

// Moves by a distance in `jumps` parabolic hops of the given height. Moves made meanwhile by
// others are kept.
class JumpBy : public ActionInterval {
  public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    bool initWithJump(float duration, const Vec2& delta, float height, int jumps);
    Vec2 delta_;
    float height_ = 0;
    int jumps_ = 1;
    Vec2 start_;
    Vec2 previous_;
};

}  // namespace eng
