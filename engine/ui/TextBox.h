#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/TextPicture.h"

namespace eng {

// A text widget measured and drawn by the current TextMetrics. The text area's width (when above 0)
// is the wrap width; its height (when above 0) only places the lines vertically. With
// adapt-to-content on (the default) the content size follows the rendered size, otherwise it is the
// text area. The laid-out text is drawn from a cached picture, made again only when the text, its
// size, colour, alignment or area change. Anchor (0.5, 0.5).
class TextBox : public Node {
  public:
    static TextBox* create();
    static TextBox* create(const std::string& text, float fontSize);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    void setHorizontalAlignment(TextHAlign align);
    TextHAlign getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlign align) { vAlign_ = align; }
    TextVAlign getVerticalAlignment() const { return vAlign_; }
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return area_; }
    void setAdaptToContent(bool adapt);
    bool isAdaptToContent() const { return adapt_; }

    // Extent of the laid-out lines (widest line, lines x line height).
    const Size& getRenderedSize() const { return layout_.size; }
    const TextLayout& getLayout() const { return layout_; }
    // Lays the text out again, e.g. after the metrics were replaced.
    void relayout();

    void draw(Renderer& renderer) override;
    const TextPicture& getPicture() const { return picture_; }

  private:
    std::string text_;
    float fontSize_ = 20;
    Color4B textColor_;
    TextHAlign hAlign_ = TextHAlign::Left;
    TextVAlign vAlign_ = TextVAlign::Top;
    Size area_;
    bool adapt_ = true;
    TextLayout layout_;
    TextPicture picture_;
};

}  // namespace eng
