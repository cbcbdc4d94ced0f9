#pragma once

#include "engine/actions/Action.h"
#include "engine/actions/Sequence.h"

namespace eng {

// Runs an action again and again on continuous time. An action without duration runs at most
// once per frame.
class RepeatForever final : public ActionInterval {
  public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    const Action* activePart() const override { return inner_; }
    void step(float dt) override;
    bool isDone() const override { return false; }

    // The sequence `action` repeats when it is a repeat of one, else null: the frame loop then
    // steps it through stepSequence() without reading the repeat.
    static Sequence* repeatedSequence(Action* action);
    // What step() does once the repeat has stepped (its first tick is past), for `repeat` and
    // its repeatedSequence(): while its run goes on, only the sequence is read. A stopped
    // sequence means a stopped repeat or one to restart, which step() itself decides.
    static void stepSequence(RepeatForever* repeat, Sequence* inner, float dt) {
        if (!inner->getTarget()) {
            repeat->step(dt);
            return;
        }
        inner->stepInRepeat(dt);
        if (inner->isDone())  // bound statically: the sequence's class is final
            repeat->runAgain();
    }

  private:
    RepeatForever() { ownStep_ = true; }
    // Restarts the inner action as often as the frame's time has run it to its end.
    void runAgain();

    ActionInterval* inner_ = nullptr;  // retained
};

}  // namespace eng
