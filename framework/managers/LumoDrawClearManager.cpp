#include "framework/managers/LumoDrawClearManager.h"

void LumoDrawClearManager::drawClearData() {
    // Every pass of a pixel is the same step toward the same brush pixel, so a pixel reached
    // by n stamps takes n steps in any order.
    forEachRowRun(false, [](uint8_t* current, const uint8_t* brush, int count, int passes) {
        for (int p = 0; p < passes; ++p)
            drawClearImage(current, brush, count);
    });
}

void LumoDrawClearManager::drawClearImage(uint8_t* current, const uint8_t* brush, int count) {
    // 0.6 c + 0.4 b truncated, in single precision as the rule reads, equals (6 c + 4 b) / 10
    // in whole numbers for every pair of channel values; the division by a constant compiles
    // to a multiply, and the loop to vector code. The base and the brush are different
    // pictures, so the run's bytes do not overlap.
    uint8_t* __restrict out = current;
    const uint8_t* __restrict in = brush;
    for (int i = 0; i < count * 4; ++i)
        out[i] = static_cast<uint8_t>((out[i] * 6u + in[i] * 4u) / 10u);
}
