#pragma once

#include "framework/views/LumoBaseView.h"

// The title screen's customer-service button; a release after a press on it opens the panel.
class KeFuBtnView : public LumoBaseView {
  public:
    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
};
