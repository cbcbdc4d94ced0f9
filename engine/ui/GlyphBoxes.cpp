/*
 * Draws text as filled rectangles, one per glyph above the space character. It combines the colour
 * with the node's tint and opacity, finds the block's top from the vertical alignment, then walks
 * down the lines and along each line's advances. The layout should have been measured with the
 * same current metrics and font size, or the boxes will not match its line widths.
 */
#include "engine/ui/GlyphBoxes.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

// Share of a glyph's advance its box covers, so neighbouring glyphs stay apart.
constexpr float kBoxShare = 0.8f;

uint8_t scale(uint8_t value, uint8_t by) {
    // Adding 127 rounds to nearest: 200 by 200 gives 157, where plain division would give 156.
    return static_cast<uint8_t>((static_cast<unsigned>(value) * by + 127) / 255);
}

}  // namespace

void drawGlyphBoxes(Renderer& renderer, const Node& node, const TextLayout& layout, float fontSize,
                    const Color4B& color, TextHAlign hAlign, TextVAlign vAlign) {
    if (layout.lines.empty() || fontSize <= 0)
        return;
    const Color3B tint = node.getDisplayedColor();
    const Color4B fill(scale(color.r, tint.r), scale(color.g, tint.g), scale(color.b, tint.b),
                       scale(color.a, node.getDisplayedOpacity()));
    if (fill.a == 0)
        return;

    const Size box = node.getContentSize();
    const float blockHeight = layout.size.height;
    // y grows upwards and top is the upper edge of the next line. For a box of 100 and a block of
    // 60 it starts at 100, 80 or 60 for top, centre or bottom.
    float top = box.height;
    if (vAlign == TextVAlign::Center)
        top = (box.height + blockHeight) * 0.5f;
    if (vAlign == TextVAlign::Bottom)
        top = blockHeight;

    const TextMetrics& metrics = TextMetrics::current();
    for (const TextLine& line : layout.lines) {
        float x = 0;
        if (hAlign == TextHAlign::Center)
            x = (box.width - line.width) * 0.5f;
        if (hAlign == TextHAlign::Right)
            x = box.width - line.width;
        // Centres the glyph box in its line: top 100, line height 30 and size 24 give y 73.
        const float y = top - layout.lineHeight + (layout.lineHeight - fontSize) * 0.5f;
        for (const Glyph& g : TextMetrics::decodeUtf8(line.text)) {
            const float adv = metrics.advance(g.codePoint, fontSize);
            // Spaces and control characters draw nothing but still move the pen.
            if (g.codePoint > U' ') {
                const float w = adv * kBoxShare;
                renderer.fillRect(&node, Rect(x + (adv - w) * 0.5f, y, w, fontSize), fill);
            }
            x += adv;
        }
        top -= layout.lineHeight;
    }
}

}  // namespace eng
