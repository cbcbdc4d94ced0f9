#pragma once

#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoListenerHandle.h"

// The achievements panel on the UI layer: the progress of the step, the two level stars and the
// twelve level badges, those not yet reached under grey covers. Its own listener at the fixed
// priority -4 takes every touch before the screens below; it has no 0.05 s tick.
class AchievementView : public LumoBaseView {
  public:
    static constexpr int kTouchPriority = -4;

    void onEnter() override;
    void onExit() override;
    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void changeNum();
    void changeIcon();
    // Highlights badge `id` with a glow and a squash.
    void onClickAchievement(int id);

  private:
    LumoListenerHandle listener_;
};
