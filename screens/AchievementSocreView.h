#pragma once

#include "framework/views/LumoUIView.h"

// The stage-complete pop-up the stations open: a dimmer and an achievement title bar named
// "title" that receives the award's sparkles. It swallows every touch until it removes itself
// 3 s after it was built.
class AchievementSocreView : public LumoUIView {
  public:
    static constexpr float kLifetime = 3.0f;
    static constexpr float kAwardDelay = 0.2f;
    static constexpr float kShrinkDelay = 2.0f;

    void onRun() override;
    // Inside a station lifted over the banner the bar's layout place lies above the window: it
    // is lowered into sight once the pop-up has its place.
    void onEnter() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

    // Schedules the award 0.2 s from now and the closing animation 2 s after it.
    void addAchievementNum(int points);

  private:
    void award(int points);
    void shrink();
    void keepBarInSight();
};
