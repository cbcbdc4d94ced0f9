#pragma once

#include <algorithm>

#include "engine/base/Pooled.h"
#include "engine/base/Reciprocal.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Node;

// Base of every timed or instant action. The action manager owns running actions (retains them
// while they run) and steps them once per frame with the frame's delta. Actions come from a pool
// of their own: the trees a frame steps lie together, apart from the nodes.
class Action : public Ref, public Pooled<Action> {
  public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advances by dt seconds of the target's time.
    virtual void step(float dt) = 0;
    // Applies the state at progress t in [0, 1].
    virtual void update(float t);
    virtual bool isDone() const = 0;
    // The action this one's next step goes into (a composite's current part), or null. The
    // frame loop notes it while the tree is in the cache and fetches it ahead next frame.
    virtual const Action* activePart() const { return nullptr; }
    // Most actions' fields, composites' links to their parts included, lie in the first two
    // cache lines of their block, which starts a line.
    static void prefetchObject(const Action* action) {
        const char* at = reinterpret_cast<const char*>(action);
        __builtin_prefetch(at);
        __builtin_prefetch(at + 64);
    }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    int tag_ = kInvalidTag;  // first: it fills the padding after the reference count
    Node* target_ = nullptr;
};

// An action with a known duration (0 for instants).
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) {
        duration_ = duration;
        reciprocal_ = Reciprocal(duration);
    }
    // time / getDuration(), for a result rounded to float: without a divide where the
    // duration's reciprocal serves (see Reciprocal).
    double overDuration(double time) const { return reciprocal_.over(time, duration_); }

  protected:
    Reciprocal reciprocal_;  // of duration_
    float duration_ = 0;
};

// Base for actions that run over time. step() accumulates elapsed time and calls update() with
// the progress, 1 at the end; a derived action only overrides startWithTarget() and update().
// Composite actions pass a frame's overshoot on to their next inner run.
class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override { advance(dt); }
    bool isDone() const override { return ended(); }
    float getElapsed() const { return static_cast<float>(time_); }
    // Time past the end after the last step (0 while running; a hair below 0 when the end was
    // reached within kTimeEpsilon). Composites start the next run with it.
    float getOvershoot() const;

  protected:
    bool initWithDuration(float duration);
    // Progress for a time since the start: 1 once the end is reached (with kTimeEpsilon).
    float progressAt(double time) const {
        if (time + kTimeEpsilon >= duration_)
            return 1.0f;
        return static_cast<float>(std::max(0.0, overDuration(time)));
    }
    // step() and isDone() of a plain timed action, for composites that know their part is one.
    void advance(float dt) {
        clearFirstTick();
        time_ += dt;
        update(progressAt(time_));
    }
    bool ended() const { return !firstTick_ && time_ + kTimeEpsilon >= duration_; }
    // Written only once: a line a frame only reads is not written back to memory.
    void clearFirstTick() {
        if (firstTick_)
            firstTick_ = false;
    }

    // A composite steps a part that keeps the plain step() and isDone() without a virtual call.
    static void stepPart(ActionInterval& part, float dt) {
        if (part.ownStep_) {
            part.step(dt);
        } else {
            part.advance(dt);
        }
    }
    static bool partDone(const ActionInterval& part) {
        return part.ownStep_ ? part.isDone() : part.ended();
    }
    static bool isSequence(const ActionInterval& part) { return part.sequence_; }

    // A frame reads all of these: with the base's fields they fill one cache line.
    bool ownStep_ = false;  // step() and isDone() are overridden
    bool firstTick_ = true;
    bool sequence_ = false;  // a Sequence, which a repeat steps inline
    double time_ = 0;        // exact elapsed time
};

// Runs once, at its first step.
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

  protected:
    bool done_ = false;
};

}  // namespace eng
