/*
 * Connects the text layout to TextShaper. For measuring, a range of decoded glyphs is shaped and
 * the results are written back per code point; for drawing, a finished line is shaped again and
 * its glyph bitmaps are blended into a mask. The primary font alone sets the line height and
 * baseline, even where a glyph comes from another face.
 */
#include "engine/ui/ShapedTextMetrics.h"

#include <cmath>

namespace eng {

namespace {

// Gives one code point per glyph, in order, so index i of the shaper's per-character results
// belongs to glyph begin + i. measure relies on this.
std::u32string codePoints(const std::vector<Glyph>& glyphs, size_t begin, size_t end) {
    std::u32string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i)
        out.push_back(glyphs[i].codePoint);
    return out;
}

}  // namespace

ShapedTextMetrics::ShapedTextMetrics() : ShapedTextMetrics(TextShaper::defaultFontFiles()) {}

ShapedTextMetrics::ShapedTextMetrics(std::vector<std::string> fontFiles)
    : shaper_(std::make_unique<TextShaper>(std::move(fontFiles))) {}

bool ShapedTextMetrics::isUsable() const {
    return shaper_->primary() != nullptr;
}

ShapedText ShapedTextMetrics::shape(const std::string& text, float fontSize) const {
    // Only decoded code points reach the shaper: a cut or invalid sequence is U+FFFD by then.
    const std::vector<Glyph> glyphs = decodeUtf8(text);
    return shaper_->shape(codePoints(glyphs, 0, glyphs.size()), fontSize);
}

float ShapedTextMetrics::advance(char32_t codePoint, float fontSize) const {
    // Shaped alone, so the width leaves out any effect of neighbouring characters, which measure
    // does take in.
    return shaper_->shape(std::u32string(1, codePoint), fontSize).width;
}

float ShapedTextMetrics::lineHeight(float fontSize) const {
    FontFace* face = shaper_->primary();
    if (!face)
        return 0;
    // The descender is added, as it counts here as a positive distance below the baseline.
    return face->ascender(fontSize) + face->descender(fontSize) + face->lineGap(fontSize);
}

void ShapedTextMetrics::measure(const std::vector<Glyph>& glyphs, size_t begin, size_t end,
                                float fontSize, std::vector<float>& advances,
                                std::vector<bool>& continues) const {
    const ShapedText shaped = shaper_->shape(codePoints(glyphs, begin, end), fontSize);
    // The output vectors cover the whole text and the shaped ones only this range: with begin = 5,
    // glyph 7 reads entry 2. A code point that starts no cluster is marked as continuing, so no
    // line break falls before it.
    for (size_t i = begin; i < end; ++i) {
        advances[i] = shaped.advances[i - begin];
        continues[i] = !shaped.clusterStarts[i - begin];
    }
}

void ShapedTextMetrics::drawLine(const TextLine& line, float fontSize, float lineHeight, float x,
                                 float y, TextMask& mask) const {
    FontFace* primary = shaper_->primary();
    if (!primary || line.text.empty() || !(fontSize > 0 && fontSize <= kMaxDrawnFontSize))
        return;
    const ShapedText shaped = shape(line.text, fontSize);
    const float ascent = primary->ascender(fontSize);
    const float extent = ascent + primary->descender(fontSize);
    // Spare height is split evenly above and below. A line height of 30 with ascent 18 and descent
    // 6 leaves 6, so the baseline is y + 3 + 18.
    const float baseline = y + (lineHeight - extent) * 0.5f + ascent;
    float pen = x;
    // Glyphs run left to right: past the mask's right edge nothing more shows.
    const float right = static_cast<float>(mask.width) + 2 * fontSize;
    for (const ShapedGlyph& g : shaped.glyphs) {
        if (pen > right)
            break;
        const GlyphBitmap& bitmap = g.face->glyph(g.id, fontSize);
        // Placed in doubles and kept only when it overlaps the mask, so far-off or absurd
        // positions never reach an int.
        const double gx = std::round(static_cast<double>(pen) + g.offsetX) + bitmap.left;
        const double gy = std::round(static_cast<double>(baseline) - g.offsetY) - bitmap.top;
        if (!bitmap.coverage.empty() && gx < mask.width && gy < mask.height &&
            gx + bitmap.width > 0 && gy + bitmap.height > 0) {
            mask.blend(bitmap.coverage.data(), bitmap.width, bitmap.height, static_cast<int>(gx),
                       static_cast<int>(gy));
        }
        // The pen keeps its fraction, as only the drawn position is rounded, so rounding errors
        // don't add up along the line. Glyphs without pixels move it too.
        pen += g.advance;
    }
}

}  // namespace eng
