/*
 * Creates both listener kinds already autoreleased, so a caller that wants to keep one must retain
 * it.
 */
#include "engine/input/TouchListener.h"

namespace eng {

TouchListener* TouchListener::create() {
    auto* listener = new TouchListener();
    listener->autorelease();
    return listener;
}

KeyListener* KeyListener::create() {
    auto* listener = new KeyListener();
    listener->autorelease();
    return listener;
}

}  // namespace eng
