#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 6. For now it takes the cut only; the style's own steps stay unlit.
class MakeHairMakeTool6View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool6View() : MakeHairMakeToolView(6) {}

    void changeStep(MAKE_HAIR_STEP step) override;
};
