/*
 * Blends the brush into the base with a weight that depends on the distance from the stamp's
 * centre. Pixels are changed in place, so overlapping stamps build on earlier results and the walk
 * must go stamp by stamp.
 */
#include "framework/managers/LumoDrawCoverManager.h"

#include <cmath>
#include <cstdlib>

void LumoDrawCoverManager::drawCoverData() {
    forEachStampRun([this](uint8_t* current, const uint8_t* brush, int count, const DrawRect& stamp,
                           int x, int y) {
        for (int i = 0; i < count; ++i) {
            drawCoverImage(current + i * 4, brush + i * 4,
                           getCoverDistance(x + i, y, stamp.centreX, stamp.centreY));
        }
    });
}

int LumoDrawCoverManager::getCoverDistance(int x, int y, int centreX, int centreY) {
    // Widened before subtracting, so that far apart coordinates do not overflow an int.
    const int64_t dx = static_cast<int64_t>(x) - centreX;
    const int64_t dy = static_cast<int64_t>(y) - centreY;
    if (dx == 0)
        return static_cast<int>(std::llabs(dy));
    if (dy == 0)
        return static_cast<int>(std::llabs(dx));
    return static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

void LumoDrawCoverManager::drawCoverImage(uint8_t* current, const uint8_t* brush,
                                          int distance) const {
    const int radius = getRadius();
    // Without a radius only the centre can be reached: the brush there in full.
    const float w = radius > 0 ? static_cast<float>(radius - distance) / radius : 1.0f;
    for (int c = 0; c < 4; ++c) {
        // With radius 8 and distance 2, w is 0.75, so current 100 and brush 200 give 175.
        const float value = (1 - w) * current[c] + w * brush[c];
        // A distance beyond the radius makes w negative; the clamp keeps the result within a byte.
        current[c] = value <= 0 ? 0 : value >= 255 ? 255 : static_cast<uint8_t>(value);
    }
}
