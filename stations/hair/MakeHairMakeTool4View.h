#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 4. For now it takes the cut only; the style's own steps stay unlit.
class MakeHairMakeTool4View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool4View() : MakeHairMakeToolView(4) {}

    void changeStep(MAKE_HAIR_STEP step) override;
};
