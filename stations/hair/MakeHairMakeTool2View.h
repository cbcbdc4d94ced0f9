#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 2. For now it takes the cut and lights the style's steps; their drags
// are not built yet.
class MakeHairMakeTool2View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool2View() : MakeHairMakeToolView(2) {}
};
