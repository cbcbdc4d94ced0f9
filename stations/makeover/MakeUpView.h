#pragma once

#include "stations/makeover/SaveFaceView.h"

// The make-up station's screen.
class MakeUpView : public SaveFaceView {
  public:
    void onRun() override;
};
