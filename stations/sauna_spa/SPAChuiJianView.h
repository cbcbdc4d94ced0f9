#pragma once

#include <cstdint>

#include "framework/views/LumoBaseView.h"

// The shoulder tapping of the spa: over a dimmer the spots of "tishi" are marked one after
// another in child order; a tap plays the tapping on the marked spot for 2 s, and after the last
// spot the pop-up shrinks away and the station goes on to the stones. Takes every touch.
class SPAChuiJianView : public LumoBaseView {
  public:
    static constexpr float kTapDuration = 2;
    // Spot opacities: waiting, marked as the current one, done (the hit test refuses it).
    static constexpr uint8_t kPending = 1;
    static constexpr uint8_t kMarked = 2;
    static constexpr uint8_t kSpotDone = 0;

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Marks the next pending spot, or closes the pop-up when none is left.
    void addTishi();
    // Plays the tapping on the marked spot; nothing while one is playing.
    void addChuiJianAction();

  private:
    eng::Node* getSpots() const;
    void setHandsVisible(bool visible);
};
