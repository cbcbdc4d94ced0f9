#pragma once

#include "framework/views/LumoBaseView.h"

// The title screen's more-games button, placed by its layout in the lower-left corner.
class MoreGamesView : public LumoBaseView {
  public:
    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
};
