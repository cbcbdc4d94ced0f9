#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 5. For now it takes the cut only; the style's own steps stay unlit.
class MakeHairMakeTool5View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool5View() : MakeHairMakeToolView(5) {}

    void changeStep(MAKE_HAIR_STEP step) override;
};
