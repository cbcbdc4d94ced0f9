#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/actions/Action.h"

namespace eng {

// Runs its actions one after another on continuous time: a frame's time past the end of one
// action goes to the next, so several may complete in one frame. Each action starts (reads its
// start values) when its turn comes. Null entries are skipped.
class Sequence final : public ActionInterval {
  public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const Action* activePart() const override {
        if (part_)
            return part_;
        return current_ < count_ ? steps_[current_].action : nullptr;
    }
    // step() inline, for a repeat: most frames only go on with the started part.
    void stepInRepeat(float dt) {
        clearFirstTick();
        time_ += dt;
        const float t = progressAt(time_);
        if (!goOn(t))
            update(t);
    }

  private:
    Sequence() { sequence_ = true; }
    double timeAt(float t) const {
        return t >= 1.0f ? duration_ : std::max(0.0f, t) * static_cast<double>(duration_);
    }
    // update(t) when it goes on with the started part and does not reach its end; false,
    // having done nothing, otherwise.
    bool goOn(float t) {
        if (!part_ || !target_)
            return false;
        const double time = timeAt(t);
        if (time + kTimeEpsilon >= partEnd_)
            return false;
        const double begin = partEnd_ - part_->getDuration();
        part_->update(static_cast<float>(std::max(0.0, part_->overDuration(time - begin))));
        return true;
    }

    struct Step {
        FiniteTimeAction* action = nullptr;  // retained
        double end = 0;                      // end time of the action
    };
    // Short sequences, most of them, keep their steps inline: a frame reads the current one
    // without another fetch, and making and dropping one allocates nothing more.
    static constexpr size_t kInline = 3;
    // The started part and its end (a copy of its step): with the base's fields, all a frame
    // that goes on with it reads, in one cache line.
    FiniteTimeAction* part_ = nullptr;
    double partEnd_ = 0;
    Step* steps_ = inline_;
    uint32_t count_ = 0;
    uint32_t current_ = 0;
    Step inline_[kInline];
    std::unique_ptr<Step[]> heap_;
};

}  // namespace eng
