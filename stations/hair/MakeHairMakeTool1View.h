#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 1. For now it takes the cut only; the style's own steps stay unlit.
class MakeHairMakeTool1View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool1View() : MakeHairMakeToolView(1) {}

    void changeStep(MAKE_HAIR_STEP step) override;
};
