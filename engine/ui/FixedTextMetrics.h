#pragma once

#include "engine/ui/TextMetrics.h"

namespace eng {

// Deterministic metrics that need no font file: ASCII advances half the font size, every other
// glyph (replacements included) the full font size; lines are 1.25 font sizes apart.
class FixedTextMetrics : public TextMetrics {
  public:
    float advance(char32_t codePoint, float fontSize) const override;
    float lineHeight(float fontSize) const override;
};

}  // namespace eng
