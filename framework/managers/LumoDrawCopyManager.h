#pragma once

#include <cstdint>

#include "framework/managers/LumoDrawCoverManager.h"

// The copy rule: a reached pixel becomes the brush picture's pixel.
class LumoDrawCopyManager : public LumoDrawCoverManager {
  public:
    void drawCopyData();
    // `count` pixels in a row.
    static void drawCopyImage(uint8_t* current, const uint8_t* brush, int count);
};
