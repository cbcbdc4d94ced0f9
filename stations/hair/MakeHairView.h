#pragma once

#include "framework/views/LumoBaseView.h"

// Step numbers of the hair salon: 0 none yet, 2 the cut, 3 to 42 the styles' steps, 43 finished.
using MAKE_HAIR_STEP = int;

// The hair salon's screen. The HUD reads isMake to tell the washing phase from the later ones.
class MakeHairView : public LumoBaseView {
  public:
    // Ends the washing phase and begins the styling phase with the cut.
    void addMake();
    // Enters a step; the current step again changes nothing.
    void changeStep(MAKE_HAIR_STEP step);

    bool isMake = false;
    MAKE_HAIR_STEP makeStep = 0;
};
