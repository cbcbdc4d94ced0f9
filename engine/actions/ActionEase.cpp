/*
 * Feeds eased progress to a retained inner action, starting and stopping it alongside. The inner
 * action gets update() calls only, not step(), so its own clock stays at 0.
 */
#include "engine/actions/ActionEase.h"

namespace eng {

bool ActionEase::initWithAction(ActionInterval* action) {
    if (action)
        action->retain();
    inner_ = action;
    initWithDuration(action ? action->getDuration() : 0.0f);
    return true;
}

ActionEase::~ActionEase() {
    if (inner_)
        inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_)
        inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_ && target_)
        inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (!inner_ || !target_)
        return;
    // The ends bypass ease(), whose curves may miss 0 or 1 slightly.
    inner_->update(t <= 0.0f ? 0.0f : t >= 1.0f ? 1.0f : ease(t));
}

}  // namespace eng
