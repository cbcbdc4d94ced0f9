#include "stations/hair/MakeHairMakeTool3View.h"

void MakeHairMakeTool3View::changeStep(MAKE_HAIR_STEP step) {
    onLightStep(step);
}
