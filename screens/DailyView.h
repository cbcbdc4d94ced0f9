#pragma once

#include "framework/views/LumoBaseView.h"

// The daily-reward board the map shows when a day was awarded. While it is open it takes every
// touch that reaches it; a release after a press on "close" removes it.
class DailyView : public LumoBaseView {
  public:
    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
};
