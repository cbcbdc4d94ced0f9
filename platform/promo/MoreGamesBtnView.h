#pragma once

#include "platform/promo/MoreGamesView.h"

// The HUD's more-games button, a small version of the title's without the entrance and the
// pop-out; the HUD moves it with the gear menu's fold.
class MoreGamesBtnView : public MoreGamesView {
  public:
    static constexpr float kButtonScale = 0.4f;

    void onRun() override;

  protected:
    bool isTitleButton() const override { return false; }
};
