/*
 * Registers the pop-up's listener around eng::Node's own enter and exit, bypassing whatever
 * LumoBaseView adds to them.
 */
#include "framework/views/LumoUIView.h"

void LumoUIView::onEnter() {
    eng::TouchListener* listener = createTouchListener();
    listener_.registerWithPriority(listener, kTouchPriority);
    eng::Node::onEnter();
}

void LumoUIView::onExit() {
    listener_.unregister();
    eng::Node::onExit();
}

void LumoUIView::clearEvent(bool off) {
    listener_.setEnabled(!off);
}
