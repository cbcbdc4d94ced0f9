#include "engine/ui/TextBox.h"

#include "engine/ui/GlyphBoxes.h"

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
    relayout();
    return true;
}

void TextBox::setString(const std::string& text) {
    text_ = text;
    relayout();
}

void TextBox::setFontSize(float size) {
    fontSize_ = size;
    relayout();
}

void TextBox::setTextAreaSize(const Size& size) {
    area_ = size;
    relayout();
}

void TextBox::setAdaptToContent(bool adapt) {
    adapt_ = adapt;
    relayout();
}

void TextBox::relayout() {
    layout_ = TextMetrics::current().layout(text_, fontSize_, area_.width);
    setContentSize(adapt_ ? layout_.size : area_);
}

void TextBox::draw(Renderer& renderer) {
    drawGlyphBoxes(renderer, *this, layout_, fontSize_, textColor_, hAlign_, vAlign_);
}

}  // namespace eng
