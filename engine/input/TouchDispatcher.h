#pragma once

#include <memory>

#include "engine/base/Types.h"

namespace eng {

class Node;
class TouchListener;
class KeyListener;

// Routes touches and keys. Order for a new touch: fixed negative priorities ascending (ties in
// registration order), then node-bound listeners from the front-most node back (a child before
// its parent, a later sibling before an earlier one, z respected), then fixed positive
// priorities. "Front-most" is the draw order, so a child with negative z, drawn behind its
// parent, comes after it. Node-bound listeners are asked only while their node runs and is not
// paused; visibility is not a filter.
class TouchDispatcher {
  public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // The dispatcher retains listeners until they are removed.
    void addListenerWithSceneGraphPriority(TouchListener* listener, Node* node);
    void addListenerWithFixedPriority(TouchListener* listener, int priority);  // priority != 0
    void removeListener(TouchListener* listener);
    void addKeyListener(KeyListener* listener, Node* node);
    void removeKeyListener(KeyListener* listener);
    // Every listener bound to `node` (used by node cleanup).
    void removeListenersForNode(Node* node);

    // Injection (host, tests). Returns whether any listener claimed the began.
    bool touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    void keyPressed(int keyCode);
    void keyReleased(int keyCode);

    // Registered listeners still in effect (tests and diagnostics).
    size_t getListenerCount() const;
    bool hasListener(const TouchListener* listener) const;
    // Touch ids currently down.
    size_t getActiveTouchCount() const;
    // Whether a touch of that id is down: began, claimed, and neither ended nor cancelled (or its
    // began is being dispatched).
    bool isTouchDown(int id) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
