#pragma once

#include <cstdint>

#include "framework/managers/LumoDrawImageManager.h"

// The clear rule: every stamp moves a pixel 40 % of the way toward the brush picture.
class LumoDrawClearManager : public LumoDrawImageManager {
  public:
    void drawClearData();
    // `count` pixels in a row.
    static void drawClearImage(uint8_t* current, const uint8_t* brush, int count);
    // Whether the step may use vector instructions (on by default); the results are the same
    // either way, which tests check by turning them off.
    static void setVectorUnits(bool allowed);
};
