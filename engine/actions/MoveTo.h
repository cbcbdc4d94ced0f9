#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace eng {

// Moves to a position read at the first step; lands exactly on it.
class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Vec2 end_;
    Vec2 start_;
};

}  // namespace eng
