#pragma once

#include "framework/views/LumoBaseView.h"

// The title screen's rate button: a release after a press on it hands the request to the Java
// part.
class RateUsView : public LumoBaseView {
  public:
    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
};
