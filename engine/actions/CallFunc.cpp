#include "engine/actions/CallFunc.h"

namespace eng {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->function_ = std::move(function);
    action->autorelease();
    return action;
}

void CallFunc::update(float /*t*/) {
    // The action manager keeps this action alive while the closure runs, even if the closure
    // stops it or removes its target.
    if (function_)
        function_();
}

}  // namespace eng
