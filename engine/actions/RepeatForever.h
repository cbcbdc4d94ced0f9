#pragma once

#include "engine/actions/Action.h"

namespace eng {

// Runs an action again and again on continuous time. An action without duration runs at most
// once per frame.
class RepeatForever : public ActionInterval {
  public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    const Action* activePart() const override { return inner_; }
    void step(float dt) override;
    bool isDone() const override { return false; }

  private:
    RepeatForever() { ownStep_ = true; }
    ActionInterval* inner_ = nullptr;  // retained
};

}  // namespace eng
