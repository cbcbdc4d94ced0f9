#pragma once

#include "framework/views/LumoBaseView.h"

// The title screen's more-games button: behind its window the icon of a promoted game cycles
// through seven pictures, a sparkle runs around it, it slides in a second after the screen is
// built and three promoted apps pop out of it (AddMoreView). A press on the button opens the
// more-apps page.
class MoreGamesView : public LumoBaseView {
  public:
    static constexpr float kIconStep = 0.75f;
    static constexpr int kIconPictures = 7;
    static constexpr float kIconScale = 1.85f;
    static constexpr float kEntranceDelay = 1.0f;
    static constexpr float kEntranceTime = 0.5f;
    static constexpr float kSparkleLeg = 1.0f;

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // The icon, its cycle, the sparkle and, on the title screen, the entrance and the pop-out.
    void addAction();
    // The number of the icon picture shown last, one for every button of the process: 1 .. 7.
    static int getIconNumber();

  protected:
    // The HUD's variant has no entrance and no pop-out.
    virtual bool isTitleButton() const { return true; }
};
