#include "framework/managers/LumoDrawCopyManager.h"

#include <cstring>

void LumoDrawCopyManager::drawCopyData() {
    // A pixel reached once or more becomes the brush, so the runs are joined.
    forEachRowRun(true, [](uint8_t* current, const uint8_t* brush, int count, int) {
        drawCopyImage(current, brush, count);
    });
}

void LumoDrawCopyManager::drawCopyImage(uint8_t* current, const uint8_t* brush, int count) {
    std::memcpy(current, brush, static_cast<size_t>(count) * 4);
}
