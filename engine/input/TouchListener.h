#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/input/Touch.h"

namespace eng {

// One-by-one touch listener. began answers whether it claims the touch; a claimed touch's moved,
// ended and cancelled go to its claimers only.
class TouchListener : public Ref {
  public:
    static TouchListener* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

  private:
    bool swallow_ = false;
    bool enabled_ = true;
};

// Key codes as the platform reports them.
enum class KeyCode : int { None = 0, Back = 6 };

class KeyListener : public Ref {
  public:
    static KeyListener* create();
    std::function<void(int keyCode, Event*)> onKeyPressed;
    std::function<void(int keyCode, Event*)> onKeyReleased;
};

}  // namespace eng
