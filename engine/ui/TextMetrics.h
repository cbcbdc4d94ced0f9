#pragma once

#include <cstdint>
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

// 8-bit coverage that lines are drawn into, rows top first.
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;

    TextMask(int w, int h);
    // Adds coverage over the pixels of a rectangle, by the share of each pixel it covers.
    void fillRect(float x, float y, float w, float h);
    // Adds an 8-bit coverage picture with its top-left pixel at (x, y).
    void blend(const uint8_t* source, int sourceWidth, int sourceHeight, int x, int y);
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
    // Text set larger than this (pixels per em) is measured but not drawn.
    static constexpr float kMaxDrawnFontSize = 1024;

    virtual ~TextMetrics() = default;

    // Advance of one glyph; an invalid byte arrives as kReplacement.
    virtual float advance(char32_t codePoint, float fontSize) const = 0;
    virtual float lineHeight(float fontSize) const = 0;

    // Greedy layout: "\n" ends a line; with maxWidth > 0 a glyph that would pass the width breaks
    // the line at its last space (the space is dropped), else next to its last Chinese or
    // Japanese character, else before the glyph; never inside a cluster. A line always takes at
    // least one glyph, so a glyph wider than the area stands alone.
    virtual TextLayout layout(const std::string& text, float fontSize, float maxWidth) const;

    // Draws a laid-out line with its left edge at x and the top of its line box at y (pixels, y
    // downwards). The default draws one box per visible glyph, a stand-in for real glyphs.
    virtual void drawLine(const TextLine& line, float fontSize, float lineHeight, float x, float y,
                          TextMask& mask) const;

    // Each byte that does not start a complete, shortest-form sequence becomes one replacement
    // glyph, and decoding resumes at the next byte.
    static std::vector<Glyph> decodeUtf8(const std::string& text);

    static TextMetrics& current();
    // Null restores the default metrics.
    static void setCurrent(std::unique_ptr<TextMetrics> metrics);

  protected:
    // Advances of the glyphs [begin, end) of one paragraph (no "\n" inside), and whether each
    // continues a cluster. The default measures each glyph alone by advance().
    virtual void measure(const std::vector<Glyph>& glyphs, size_t begin, size_t end, float fontSize,
                         std::vector<float>& advances, std::vector<bool>& continues) const;
};

}  // namespace eng
