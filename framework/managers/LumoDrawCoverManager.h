#pragma once

#include <cstdint>

#include "framework/managers/LumoDrawClearManager.h"

// The cover rule: the brush weighs 1 at a stamp's centre and falls to 0 at the radius.
class LumoDrawCoverManager : public LumoDrawClearManager {
  public:
    void drawCoverData();
    // `distance` is the pixel's whole-unit distance from its stamp's centre.
    void drawCoverImage(uint8_t* current, const uint8_t* brush, int distance) const;
    // The distance as the rule counts it: along the other axis when the pixel shares the
    // centre's column or row, otherwise Euclidean truncated toward zero.
    static int getCoverDistance(int x, int y, int centreX, int centreY);
};
