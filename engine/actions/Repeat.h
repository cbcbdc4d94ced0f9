#pragma once

#include "engine/actions/Action.h"

namespace eng {

// Runs an action n times on continuous time: one frame may complete several runs. Each run
// restarts the action (so "to" actions read their start values again).
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    const Action* activePart() const override { return inner_; }
    void update(float t) override;

  private:
    FiniteTimeAction* inner_ = nullptr;  // retained
    unsigned times_ = 1;
    unsigned done_ = 0;
    bool innerStarted_ = false;
};

}  // namespace eng
