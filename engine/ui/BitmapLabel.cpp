/*
 * Shows text with a bitmap font, or through the general text layout when no font is set or it
 * failed to load. Changes to the text or font rebuild the line layout and the content size at
 * once, and drawing then only walks the stored lines. Measuring and drawing apply the same
 * advance, kerning and missing-glyph rules, so a change to one must be made in the other or lines
 * will no longer centre.
 */
#include "engine/ui/BitmapLabel.h"

#include "engine/render/Renderer.h"

namespace eng {

BitmapLabel* BitmapLabel::create() {
    return createView<BitmapLabel>();
}

BitmapLabel* BitmapLabel::create(const std::string& text, const std::string& fontFile) {
    BitmapLabel* label = create();
    if (label) {
        // Set directly so that only setFontFile lays the text out, once, with the right font.
        label->text_ = text;
        label->setFontFile(fontFile);
    }
    return label;
}

bool BitmapLabel::init() {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    relayout();
    return true;
}

void BitmapLabel::setString(const std::string& text) {
    if (text == text_)
        return;
    text_ = text;
    relayout();
}

void BitmapLabel::setFontFile(const std::string& file) {
    fontFile_ = file;
    // The font belongs to the cache in BitmapFont. A failed load gives null and so the fallback
    // layout, while fontFile_ keeps the requested name.
    font_ = file.empty() ? nullptr : BitmapFont::get(file);
    relayout();
}

void BitmapLabel::relayout() {
    picture_.clear();
    if (!font_) {
        layout_ = TextMetrics::current().layout(text_, kNominalFontSize, 0);
        setContentSize(layout_.size);
        return;
    }
    // Lines and their widths in the font's own advances and kerning.
    layout_ = TextLayout();
    layout_.lineHeight = static_cast<float>(font_->getLineHeight());
    TextLine line;
    char32_t previous = 0;
    for (const Glyph& g : TextMetrics::decodeUtf8(text_)) {
        if (g.codePoint == U'\n') {
            layout_.lines.push_back(std::move(line));
            line = TextLine();
            // No kerning is applied across a line break.
            previous = 0;
            continue;
        }
        // A character without a glyph stays in the line but adds no width and leaves `previous`
        // alone, so its neighbours kern as if adjacent.
        line.text.append(text_, g.offset, g.length);
        if (const BitmapGlyph* glyph = font_->glyph(g.codePoint)) {
            line.width +=
                static_cast<float>(glyph->xAdvance + font_->kerning(previous, g.codePoint));
            previous = g.codePoint;
        }
    }
    // Empty text has no lines and zero size, while "a\n" has two, the second empty.
    if (!text_.empty())
        layout_.lines.push_back(std::move(line));
    float widest = 0;
    for (const TextLine& l : layout_.lines)
        widest = std::max(widest, l.width);
    layout_.size = Size(widest, layout_.lineHeight * static_cast<float>(layout_.lines.size()));
    setContentSize(layout_.size);
}

void BitmapLabel::draw(Renderer& renderer) {
    if (!font_) {
        picture_.draw(renderer, *this, layout_, kNominalFontSize, Color4B(255, 255, 255, 255),
                      TextHAlign::Center, TextVAlign::Center);
        return;
    }
    const uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0)
        return;
    // Lines centred in the content box, first line at the top; a glyph's offsets are from the
    // line's top-left corner downwards.
    const Size& box = getContentSize();
    float top = box.height;
    for (const TextLine& line : layout_.lines) {
        float pen = (box.width - line.width) * 0.5f;
        char32_t previous = 0;
        for (const Glyph& g : TextMetrics::decodeUtf8(line.text)) {
            const BitmapGlyph* glyph = font_->glyph(g.codePoint);
            if (!glyph)
                continue;
            pen += static_cast<float>(font_->kerning(previous, g.codePoint));
            previous = g.codePoint;
            // Glyphs without area, such as a space, only move the pen.
            if (glyph->width > 0 && glyph->height > 0) {
                TextureQuad quad;
                quad.texture = font_->page(glyph->page);
                quad.rect =
                    Rect(static_cast<float>(glyph->x), static_cast<float>(glyph->y),
                         static_cast<float>(glyph->width), static_cast<float>(glyph->height));
                // y grows upwards here, so the offset and height are both taken from the top: top
                // 64, offset 5 and height 20 put the lower edge at 39.
                quad.dest =
                    Rect(pen + static_cast<float>(glyph->xOffset),
                         top - static_cast<float>(glyph->yOffset + glyph->height),
                         static_cast<float>(glyph->width), static_cast<float>(glyph->height));
                quad.opacity = opacity;
                quad.color = getDisplayedColor();
                renderer.drawTexture(this, quad);
            }
            pen += static_cast<float>(glyph->xAdvance);
        }
        top -= layout_.lineHeight;
    }
}

}  // namespace eng
