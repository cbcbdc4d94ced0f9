#pragma once

#include "framework/views/LumoBaseView.h"

// The privacy-consent dialog: the current screen until the player agrees.
class YinSiView : public LumoBaseView {
  public:
    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Stores the consent and goes on to the logo screen.
    void onAgree();
};
