/*
 * Computes metrics by proportion: at size 20, "a" advances 10 and lines are 25 apart.
 */
#include "engine/ui/FixedTextMetrics.h"

namespace eng {

float FixedTextMetrics::advance(char32_t codePoint, float fontSize) const {
    return codePoint < 0x80 ? 0.5f * fontSize : fontSize;
}

float FixedTextMetrics::lineHeight(float fontSize) const {
    return 1.25f * fontSize;
}

}  // namespace eng
