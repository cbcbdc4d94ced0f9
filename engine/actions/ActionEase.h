#pragma once

#include "engine/actions/Action.h"

namespace eng {

// Base of the easings: runs an inner action over the same duration with its progress reshaped.
// The reshaping keeps 0 at 0 and 1 at 1, so the inner action still lands exactly.
class ActionEase : public ActionInterval {
  public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    const Action* activePart() const override { return inner_; }
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }

  protected:
    bool initWithAction(ActionInterval* action);
    virtual float ease(float t) const = 0;
    ActionInterval* inner_ = nullptr;  // retained
};

}  // namespace eng
