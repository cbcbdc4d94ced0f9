#pragma once

#include "framework/toolkit/LumoListIconView.h"

// One icon of the make-up list. Choosing it writes its number (the category's "clear" value for
// the clear item) into LumoData, then flies onto the figure and rebuilds the part (eyes, eye
// ornament, hair) or readies the painting tool in the new colour (the clear item also wipes
// that face part's strokes).
class MakeUpListIconView : public LumoListIconView {
  public:
    void onClick() override;
};
