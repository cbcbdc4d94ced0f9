#include "stations/hair/MakeHairMakeTool4View.h"

void MakeHairMakeTool4View::changeStep(MAKE_HAIR_STEP step) {
    onLightStep(step);
}
