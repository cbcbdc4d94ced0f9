#pragma once

#include "stations/makeover/SaveFaceView.h"

// The dressing room's screen: the girl wearing the look LumoData holds, with the face
// captured at the make-up table.
class DressUpView : public SaveFaceView {
  public:
    void onRun() override;
};
