#pragma once

#include "framework/views/LumoBaseView.h"

// The screen of the logo scene: shown until the Java side has shown and closed its splash.
class LogoView : public LumoBaseView {
  public:
    void onRun() override;
};
