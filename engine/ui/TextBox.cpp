/*
 * Holds a text with its settings and keeps two derived results: the line layout and the cached
 * picture. Changes that affect measuring go through relayout, which renews the layout and content
 * size and clears the picture; colour and horizontal alignment only clear the picture. draw passes
 * everything to the picture.
 */
#include "engine/ui/TextBox.h"

namespace eng {

TextBox* TextBox::create() {
    return createView<TextBox>();
}

TextBox* TextBox::create(const std::string& text, float fontSize) {
    TextBox* box = create();
    if (box) {
        box->fontSize_ = fontSize;
        box->setString(text);
    }
    return box;
}

bool TextBox::init() {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Gives even an empty box a layout and a matching content size from the start.
    relayout();
    return true;
}

void TextBox::setString(const std::string& text) {
    if (text == text_)
        return;
    text_ = text;
    relayout();
}

void TextBox::setFontSize(float size) {
    if (size == fontSize_)
        return;
    fontSize_ = size;
    relayout();
}

void TextBox::setTextColor(const Color4B& color) {
    if (color == textColor_)
        return;
    textColor_ = color;
    picture_.clear();
}

void TextBox::setHorizontalAlignment(TextHAlign align) {
    if (align == hAlign_)
        return;
    hAlign_ = align;
    picture_.clear();
}

void TextBox::setTextAreaSize(const Size& size) {
    // Only the width wraps: a new height just places the same lines.
    const bool rewrap = size.width != area_.width;
    area_ = size;
    if (rewrap)
        relayout();
    else
        setContentSize(adapt_ ? layout_.size : area_);
}

void TextBox::setAdaptToContent(bool adapt) {
    adapt_ = adapt;
    setContentSize(adapt_ ? layout_.size : area_);
}

void TextBox::relayout() {
    // The metrics are looked up on each call, so a replacement takes effect at the next relayout,
    // not before.
    layout_ = TextMetrics::current().layout(text_, fontSize_, area_.width);
    setContentSize(adapt_ ? layout_.size : area_);
    picture_.clear();
}

void TextBox::draw(Renderer& renderer) {
    picture_.draw(renderer, *this, layout_, fontSize_, textColor_, hAlign_, vAlign_);
}

}  // namespace eng
