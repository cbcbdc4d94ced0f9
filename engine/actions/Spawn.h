#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"

namespace eng {

// Runs its actions together; lasts as long as the longest. Null entries are skipped.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const Action* activePart() const override;

  private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<char> finished_;
};

}  // namespace eng
