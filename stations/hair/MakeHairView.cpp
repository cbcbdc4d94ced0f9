#include "stations/hair/MakeHairView.h"

#include "framework/views/LumoButtonLayer.h"

void MakeHairView::addMake() {
    isMake = true;
    LumoButtonLayer::getInstance()->setNextVisible(false);
    changeStep(2);
}

void MakeHairView::changeStep(MAKE_HAIR_STEP step) {
    if (step == makeStep)
        return;
    makeStep = step;
}
