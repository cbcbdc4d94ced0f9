#include "framework/managers/LumoDrawCopyManager.h"

#include <cstring>

void LumoDrawCopyManager::drawCopyData() {
    forEachStampPixel([](uint8_t* current, const uint8_t* brush, const DrawRect&, int, int) {
        drawCopyImage(current, brush);
    });
}

void LumoDrawCopyManager::drawCopyImage(uint8_t* current, const uint8_t* brush) {
    std::memcpy(current, brush, 4);
}
