#pragma once

#include <cstdint>

#include "framework/managers/LumoDrawImageManager.h"

// The clear rule: every stamp moves a pixel 40 % of the way toward the brush picture.
class LumoDrawClearManager : public LumoDrawImageManager {
  public:
    void drawClearData();
    // `count` pixels in a row.
    static void drawClearImage(uint8_t* current, const uint8_t* brush, int count);
};
