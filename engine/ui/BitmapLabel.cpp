#include "engine/ui/BitmapLabel.h"

#include "engine/ui/TextBox.h"

namespace eng {

BitmapLabel* BitmapLabel::create() {
    return createView<BitmapLabel>();
}

BitmapLabel* BitmapLabel::create(const std::string& text, const std::string& fontFile) {
    BitmapLabel* label = create();
    if (label) {
        label->fontFile_ = fontFile;
        label->setString(text);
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
    text_ = text;
    relayout();
}

void BitmapLabel::relayout() {
    layout_ = TextMetrics::current().layout(text_, kNominalFontSize, 0);
    setContentSize(layout_.size);
    picture_.clear();
}

void BitmapLabel::draw(Renderer& renderer) {
    picture_.draw(renderer, *this, layout_, kNominalFontSize, Color4B(255, 255, 255, 255),
                  TextHAlign::Center, TextVAlign::Center);
}

}  // namespace eng
