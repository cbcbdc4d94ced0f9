#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 2. For now it takes the cut only; the style's own steps stay unlit.
class MakeHairMakeTool2View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool2View() : MakeHairMakeToolView(2) {}

    void changeStep(MAKE_HAIR_STEP step) override;
};
