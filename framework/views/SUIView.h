#pragma once

#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoListenerHandle.h"

// Pop-up base like LumoUIView (fixed priority -4, no tick); its clearEvent is not virtual.
class SUIView : public LumoBaseView {
  public:
    static constexpr int kTouchPriority = -4;

    void onEnter() override;
    void onExit() override;
    // Disables the view's own listener when `off` is true, enables it otherwise.
    void clearEvent(bool off);

  protected:
    // The fixed priority the view's listener registers with as it enters.
    virtual int touchPriority() const { return kTouchPriority; }

    LumoListenerHandle listener_;
};
