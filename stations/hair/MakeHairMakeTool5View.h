#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 5. For now it takes the cut and lights the style's steps; their drags
// are not built yet.
class MakeHairMakeTool5View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool5View() : MakeHairMakeToolView(5) {}
};
