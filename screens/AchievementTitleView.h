#pragma once

#include <string>

#include "engine/base/Types.h"
#include "framework/views/LumoBaseView.h"

// The achievement title bar: the points within the step, a progress bar and two level stars.
// While it is in the running scene it is the bar registered with AchievementManager; a tap on it
// opens the achievements panel.
class AchievementTitleView : public LumoBaseView {
  public:
    static constexpr int kTicks = 100;
    static constexpr float kTickInterval = 0.01f;
    static constexpr int kRefreshActionTag = 0x7ca1;

    void onEnter() override;
    void onExit() override;
    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Refreshes the text, the stars and the fill; animated, the fill runs on past 100 % when the
    // new value lies below the current one.
    void changeNum(bool animate);

    // The world position of "title"/"progress", where the sparkles land; the bar's own position
    // when the layout lacks them.
    eng::Vec2 getProgressWorldPosition() const;
};
