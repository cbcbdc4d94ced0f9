#pragma once

#include "engine/base/WeakPtr.h"
#include "engine/input/TouchListener.h"

namespace eng {
class Node;
}

// The one touch listener a view or layer registers when it enters the scene and removes when it
// leaves. Registering again replaces the earlier listener, so a view that re-enters never
// listens twice; the handle does not own the listener (the dispatcher does).
class LumoListenerHandle {
  public:
    void registerWithPriority(eng::TouchListener* listener, int priority);
    void registerOnNode(eng::TouchListener* listener, eng::Node* node);
    void unregister();
    // Nothing happens before a listener is registered.
    void setEnabled(bool enabled);
    eng::TouchListener* get() const { return listener_.get(); }

  private:
    eng::WeakPtr<eng::TouchListener> listener_;
};
