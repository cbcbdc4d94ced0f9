/*
 * Hides the target when stepped, and does nothing once target_ is cleared.
 */
#include "engine/actions/Hide.h"

#include "engine/scene/Node.h"

namespace eng {

Hide* Hide::create() {
    auto* action = new Hide();
    action->autorelease();
    return action;
}

void Hide::update(float /*t*/) {
    if (target_)
        target_->setVisible(false);
}

}  // namespace eng
