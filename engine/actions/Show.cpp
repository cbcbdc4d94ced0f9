/*
 * Makes the target node visible on update, whatever the progress value is.
 */
#include "engine/actions/Show.h"

#include "engine/scene/Node.h"

namespace eng {

Show* Show::create() {
    auto* action = new Show();
    action->autorelease();
    return action;
}

void Show::update(float /*t*/) {
    if (target_)
        target_->setVisible(true);
}

}  // namespace eng
