#include "stations/hair/MakeHairMakeTool5View.h"

void MakeHairMakeTool5View::changeStep(MAKE_HAIR_STEP step) {
    onLightStep(step);
}
