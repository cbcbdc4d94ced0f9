#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace eng {

// Sets the node's position.
class Place : public ActionInstant {
  public:
    static Place* create(const Vec2& position);
    void update(float t) override;

  private:
    Vec2 position_;
};

}  // namespace eng
