#pragma once

#include "framework/views/LumoBaseView.h"

// The daily reward board, a child of the map: seven tiles with their flags. The newest day's flag
// pops in and its points (already added by DailyManager) fly from it into the title bar.
class DailyView : public LumoBaseView {
  public:
    static constexpr float kFlagDelay = 0.5f;
    static constexpr float kFlagPop = 0.3f;
    static constexpr float kFlagHold = 0.3f;

    void onRun() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void onInitFlag();

  private:
    void playReward(eng::Node* flag, int day);
    // The reactions to the day's points, from the burst point ((0, 0): no sparkles).
    void playReaction(int day, int burstX, int burstY);

    // The day whose sparkles are still to come, 0 once they have flown (or when there is none).
    int pendingDay_ = 0;
};
