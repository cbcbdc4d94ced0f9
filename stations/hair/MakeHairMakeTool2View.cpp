#include "stations/hair/MakeHairMakeTool2View.h"

void MakeHairMakeTool2View::changeStep(MAKE_HAIR_STEP step) {
    onLightStep(step);
}
