/*
 * Ties the view's own touch listener to its time in the scene: registered on entering, removed on
 * leaving.
 */
#include "framework/views/SUIView.h"

void SUIView::onEnter() {
    eng::TouchListener* listener = createTouchListener();
    listener_.registerWithPriority(listener, touchPriority());
    eng::Node::onEnter();
}

void SUIView::onExit() {
    listener_.unregister();
    eng::Node::onExit();
}

void SUIView::clearEvent(bool off) {
    listener_.setEnabled(!off);
}
