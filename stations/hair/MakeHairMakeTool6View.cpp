#include "stations/hair/MakeHairMakeTool6View.h"

void MakeHairMakeTool6View::changeStep(MAKE_HAIR_STEP step) {
    onLightStep(step);
}
