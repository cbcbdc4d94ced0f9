#pragma once

#include "framework/views/LumoBaseView.h"

// The screen of the logo scene: a logo over a background, shown until the Java side has shown
// and closed its splash advertisement. Takes no touches.
class LogoView : public LumoBaseView {
  public:
    static constexpr float kSplashDelay = 0.5f;

    void onRun() override;
};
