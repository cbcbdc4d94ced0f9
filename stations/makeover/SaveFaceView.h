#pragma once

#include "framework/views/LumoBaseView.h"

// The girl figure, base of the make-up, dress-up and show screens.
class SaveFaceView : public LumoBaseView {
  public:
    // Captures the made-up face: the UI node's "face" is drawn into a new window-sized render
    // target, which becomes LumoData's SaveFace (holding one reference; the previous face's
    // reference is given up), is sized to the face's on-screen scale and parked out of the
    // window as a child of this screen. Without a "face" node nothing changes.
    void onSaveFace();
};
