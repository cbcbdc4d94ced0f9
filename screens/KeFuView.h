#pragma once

#include "framework/views/LumoUIView.h"

// The customer-service panel on the UI layer: it takes every touch while open and closes on a
// release after a press on "close".
class KeFuView : public LumoUIView {
  public:
    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
};
