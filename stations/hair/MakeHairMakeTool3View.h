#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 3. For now it takes the cut and lights the style's steps; their drags
// are not built yet.
class MakeHairMakeTool3View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool3View() : MakeHairMakeToolView(3) {}
};
