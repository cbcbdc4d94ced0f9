#pragma once

#include "framework/views/LumoBaseView.h"

// The HUD's more-games button; the HUD moves it with the gear menu's fold.
class MoreGamesBtnView : public LumoBaseView {
  public:
    void onRun() override;
};
