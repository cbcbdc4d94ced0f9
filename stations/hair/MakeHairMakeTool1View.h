#pragma once

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 1. For now it takes the cut and lights the style's steps; their drags
// are not built yet.
class MakeHairMakeTool1View : public MakeHairMakeToolView {
  public:
    MakeHairMakeTool1View() : MakeHairMakeToolView(1) {}
};
