#include "framework/managers/LumoDrawCopyManager.h"

#include <cstring>

void LumoDrawCopyManager::drawCopyData() {
    forEachStampRun([](uint8_t* current, const uint8_t* brush, int count, const DrawRect&, int,
                       int) { drawCopyImage(current, brush, count); });
}

void LumoDrawCopyManager::drawCopyImage(uint8_t* current, const uint8_t* brush, int count) {
    std::memcpy(current, brush, static_cast<size_t>(count) * 4);
}
