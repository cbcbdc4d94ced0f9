#pragma once

#include "framework/views/LumoBaseView.h"

// The level-up pop-up on the UI layer: turning rays and the badge of the new level, which comes
// in from a given point, pulses three times and flies into the HUD's achievements button. It
// removes itself 5 s after it is shown.
class AchievementOpenView : public LumoBaseView {
  public:
    static constexpr float kLifetime = 5.0f;

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

    // (x, y) is the world point the badge starts from; (0, 0) starts it at its place.
    void setAchievementOpen(int level, int x, int y);
    void addGuang();

  private:
    void flyToButton(eng::Node* badge);
};
