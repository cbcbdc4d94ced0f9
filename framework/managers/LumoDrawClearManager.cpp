#include "framework/managers/LumoDrawClearManager.h"

void LumoDrawClearManager::drawClearData() {
    forEachStampPixel([](uint8_t* current, const uint8_t* brush, const DrawRect&, int, int) {
        drawClearImage(current, brush);
    });
}

void LumoDrawClearManager::drawClearImage(uint8_t* current, const uint8_t* brush) {
    // Single precision, truncated: a channel already equal to the brush stays put.
    for (int c = 0; c < 4; ++c)
        current[c] = static_cast<uint8_t>(0.6f * current[c] + 0.4f * brush[c]);
}
