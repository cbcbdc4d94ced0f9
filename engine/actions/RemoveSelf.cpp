/*
 * Takes the target out of its parent in one step, unless target_ has been cleared.
 */
#include "engine/actions/RemoveSelf.h"

#include "engine/scene/Node.h"

namespace eng {

RemoveSelf* RemoveSelf::create() {
    auto* action = new RemoveSelf();
    action->autorelease();
    return action;
}

void RemoveSelf::update(float /*t*/) {
    if (target_)
        target_->removeFromParentAndCleanup(true);
}

}  // namespace eng
