#pragma once

#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoListenerHandle.h"

// Pop-up base: its own swallowing listener at the fixed priority -4 asks it before every
// ordinary view; it has no 0.05 s tick.
class LumoUIView : public LumoBaseView {
  public:
    static constexpr int kTouchPriority = -4;

    void onEnter() override;
    void onExit() override;
    // Disables the view's own listener when `off` is true, enables it otherwise.
    virtual void clearEvent(bool off);

  protected:
    LumoListenerHandle listener_;
};
