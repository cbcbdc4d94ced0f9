#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"

namespace eng {

// Runs its actions one after another on continuous time: a frame's time past the end of one
// action goes to the next, so several may complete in one frame. Each action starts (reads its
// start values) when its turn comes. Null entries are skipped.
class Sequence : public ActionInterval {
  public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void prefetchParts(int depth) const override;

  private:
    struct Step {
        FiniteTimeAction* action;  // retained
        double end;                // end time of the action
    };
    std::vector<Step> steps_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

}  // namespace eng
