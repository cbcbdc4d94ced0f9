#include "engine/actions/Spawn.h"

#include <algorithm>

#include "engine/base/Types.h"

namespace eng {

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action)
            continue;
        action->retain();
        spawn->actions_.push_back(action);
        longest = std::max(longest, action->getDuration());
    }
    spawn->finished_.assign(spawn->actions_.size(), 0);
    spawn->initWithDuration(longest);
    spawn->autorelease();
    return spawn;
}

Spawn::~Spawn() {
    for (FiniteTimeAction* action : actions_)
        action->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Clears the marks of an earlier run so that the parts can play again.
    std::fill(finished_.begin(), finished_.end(), 0);
    for (FiniteTimeAction* action : actions_)
        action->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i])
            actions_[i]->stop();
        finished_[i] = 1;
    }
    ActionInterval::stop();
}

// The first of its parts stands for them all.
const Action* Spawn::activePart() const {
    return actions_.empty() ? nullptr : actions_.front();
}

void Spawn::update(float t) {
    const double time = t >= 1.0f ? duration_ : std::max(0.0f, t) * static_cast<double>(duration_);
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i])
            continue;
        FiniteTimeAction* action = actions_[i];
        const float d = action->getDuration();
        if (time + kTimeEpsilon >= d) {
            action->update(1.0f);
            if (!target_)
                return;
            finished_[i] = 1;
            action->stop();
        } else {
            action->update(static_cast<float>(action->overDuration(time)));
        }
    }
}

}  // namespace eng
