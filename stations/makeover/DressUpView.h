#pragma once

#include "stations/makeover/SaveFaceView.h"

// The dressing room's screen.
class DressUpView : public SaveFaceView {
  public:
    void onRun() override;
};
