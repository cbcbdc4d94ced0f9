#pragma once

#include <functional>

#include "engine/actions/Action.h"

namespace eng {

// Runs a closure once.
class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> function);
    void update(float t) override;

  private:
    std::function<void()> function_;
};

}  // namespace eng
