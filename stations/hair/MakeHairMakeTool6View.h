#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 6. For now it takes the cut and lights the style's steps; their drags
// are not built yet.
class MakeHairMakeTool6View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool6View() : MakeHairMakeToolView(6) {}
};
