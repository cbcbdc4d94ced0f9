#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 4. For now it takes the cut and lights the style's steps; their drags
// are not built yet.
class MakeHairMakeTool4View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool4View() : MakeHairMakeToolView(4) {}
};
