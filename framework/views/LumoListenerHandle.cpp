/*
 * Ties one touch listener to its user through a weak pointer: both register methods drop the
 * earlier listener, hand the new one to the dispatcher and then remember it.
 */
#include "framework/views/LumoListenerHandle.h"

#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"

namespace {
eng::TouchDispatcher& dispatcher() {
    return eng::Engine::getInstance().getTouchDispatcher();
}
}  // namespace

void LumoListenerHandle::registerWithPriority(eng::TouchListener* listener, int priority) {
    unregister();
    dispatcher().addListenerWithFixedPriority(listener, priority);
    listener_ = listener;
}

void LumoListenerHandle::registerOnNode(eng::TouchListener* listener, eng::Node* node) {
    unregister();
    dispatcher().addListenerWithSceneGraphPriority(listener, node);
    listener_ = listener;
}

void LumoListenerHandle::unregister() {
    // The pointer is null if the listener is already gone, so calling this twice or before
    // registering is harmless.
    if (eng::TouchListener* listener = listener_.get())
        dispatcher().removeListener(listener);
    listener_.reset();
}

// Affects the current listener only; a later registration brings its own state.
void LumoListenerHandle::setEnabled(bool enabled) {
    if (eng::TouchListener* listener = listener_.get())
        listener->setEnabled(enabled);
}
