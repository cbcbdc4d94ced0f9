#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/base/Utf8.h"

namespace eng {

// One decoded glyph of a UTF-8 string: its code point (U+FFFD for an invalid byte) and the bytes
// it came from.
struct Glyph {
    char32_t codePoint = 0;
    size_t offset = 0;
    size_t length = 0;
};

// One laid-out line: the bytes it shows and its advance width.
struct TextLine {
    std::string text;
    float width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float lineHeight = 0;
    Size size;  // widest line by (lines x line height)
};

// Measures and breaks text. Widgets ask the current instance, so a real font backend can replace
// the default without touching them.
class TextMetrics {
  public:
    static constexpr char32_t kReplacement = kReplacementCharacter;

    virtual ~TextMetrics() = default;

    // Advance of one glyph; an invalid byte arrives as kReplacement.
    virtual float advance(char32_t codePoint, float fontSize) const = 0;
    virtual float lineHeight(float fontSize) const = 0;

    // Greedy layout: "\n" ends a line; with maxWidth > 0 a glyph that would pass the width breaks
    // the line at its last space (the space is dropped) or, without a space, before the glyph. A
    // line always takes at least one glyph, so a glyph wider than the area stands alone.
    virtual TextLayout layout(const std::string& text, float fontSize, float maxWidth) const;

    // Each byte that does not start a complete, shortest-form sequence becomes one replacement
    // glyph, and decoding resumes at the next byte.
    static std::vector<Glyph> decodeUtf8(const std::string& text);

    static TextMetrics& current();
    // Null restores the default metrics.
    static void setCurrent(std::unique_ptr<TextMetrics> metrics);
};

}  // namespace eng
