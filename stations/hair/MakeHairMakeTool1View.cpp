#include "stations/hair/MakeHairMakeTool1View.h"

void MakeHairMakeTool1View::changeStep(MAKE_HAIR_STEP step) {
    onLightStep(step);
}
