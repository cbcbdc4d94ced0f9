#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 3. For now it takes the cut only; the style's own steps stay unlit.
class MakeHairMakeTool3View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool3View() : MakeHairMakeToolView(3) {}

    void changeStep(MAKE_HAIR_STEP step) override;
};
