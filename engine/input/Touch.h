#pragma once

#include "engine/base/Types.h"

namespace eng {

// One finger. Locations are in world coordinates (window points, origin bottom-left).
class Touch {
  public:
    Touch(int id, const Vec2& start) : id_(id), start_(start), previous_(start), location_(start) {}
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(const Vec2& p) {
        previous_ = location_;
        location_ = p;
    }

  private:
    int id_;
    Vec2 start_;
    Vec2 previous_;
    Vec2 location_;
};

// Passed alongside a touch or key; carries nothing the game reads.
class Event {};

}  // namespace eng
