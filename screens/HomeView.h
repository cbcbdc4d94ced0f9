#pragma once

#include "framework/views/LumoBaseView.h"

// The title screen: background and title layouts, the girl and the animated start button, the
// customer-service, rate, more-games and policy buttons and the notice picture. Releasing a press
// on "start" leads to the map, once.
class HomeView : public LumoBaseView {
  public:
    // Seconds from the press animation's start to the switch to the map.
    static constexpr float kStartDelay = 1.2f;
    // Seconds the intro of the start button plays before its idle loop takes over.
    static constexpr float kIntroLength = 1.6f;

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addRenAnimate();
    void addStartAnimate();
    void onStart();
};
