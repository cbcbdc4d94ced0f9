#include "framework/views/LumoUIView.h"

#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"

void LumoUIView::onEnter() {
    eng::TouchDispatcher& dispatcher = eng::Engine::getInstance().getTouchDispatcher();
    if (eng::TouchListener* previous = listener_.get())
        dispatcher.removeListener(previous);
    eng::TouchListener* listener = createTouchListener();
    dispatcher.addListenerWithFixedPriority(listener, kTouchPriority);
    listener_ = listener;
    eng::Node::onEnter();
}

void LumoUIView::onExit() {
    if (eng::TouchListener* listener = listener_.get())
        eng::Engine::getInstance().getTouchDispatcher().removeListener(listener);
    listener_.reset();
    eng::Node::onExit();
}

void LumoUIView::clearEvent(bool off) {
    if (eng::TouchListener* listener = listener_.get())
        listener->setEnabled(!off);
}
