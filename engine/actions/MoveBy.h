#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace eng {

// Moves by a distance. Moves made meanwhile by others (another action, the game) are kept.
class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

}  // namespace eng
