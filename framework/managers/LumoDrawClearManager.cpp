#include "framework/managers/LumoDrawClearManager.h"

#include <array>

namespace {
// The rule's result for every pair of channel values, worked out once in single precision and
// truncated: a table read is exactly the sum, without a conversion per byte.
const std::array<uint8_t, 256 * 256>& clearTable() {
    static const std::array<uint8_t, 256 * 256> table = [] {
        std::array<uint8_t, 256 * 256> values{};
        for (int current = 0; current < 256; ++current) {
            for (int brush = 0; brush < 256; ++brush) {
                values[current * 256 + brush] = static_cast<uint8_t>(
                    0.6f * static_cast<float>(current) + 0.4f * static_cast<float>(brush));
            }
        }
        return values;
    }();
    return table;
}
}  // namespace

void LumoDrawClearManager::drawClearData() {
    forEachStampRun([](uint8_t* current, const uint8_t* brush, int count, const DrawRect&, int,
                       int) { drawClearImage(current, brush, count); });
}

void LumoDrawClearManager::drawClearImage(uint8_t* current, const uint8_t* brush, int count) {
    // A channel already equal to the brush stays put. The base and the brush are different
    // pictures, so the run's bytes do not overlap.
    const uint8_t* table = clearTable().data();
    uint8_t* __restrict out = current;
    const uint8_t* __restrict in = brush;
    for (int i = 0; i < count * 4; ++i)
        out[i] = table[out[i] * 256 + in[i]];
}
