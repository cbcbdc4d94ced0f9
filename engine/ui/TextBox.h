#pragma once

#include <functional>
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
//
// A long text is laid out by paragraphs over several frames, so setting it costs what its first
// screens cost: kEagerBytes at once, then kBytesPerFrame each frame while the box runs. Until the
// last paragraph is laid out, the rendered size counts the rest at the lines per byte seen so far;
// each correction calls the layout listener, so an owner can keep its scroll range right. The
// lines come out as one layout of the whole text gives them.
class TextBox : public Node {
  public:
    static constexpr size_t kEagerBytes = 16 << 10;
    static constexpr size_t kBytesPerFrame = 16 << 10;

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

    // Extent of the laid-out lines (widest line, lines x line height), the lines still to lay out
    // estimated.
    const Size& getRenderedSize() const { return layout_.size; }
    const TextLayout& getLayout() const { return layout_; }
    // Lays the text out again, e.g. after the metrics were replaced.
    void relayout();
    bool isLayoutComplete() const { return pending_ == std::string::npos; }
    // Lays out the rest of the text now.
    void completeLayout();
    // Called after the rendered size changed while the rest of the text was laid out.
    void setLayoutListener(std::function<void()> listener) {
        layoutListener_ = std::move(listener);
    }

    void onEnter() override;
    void onExit() override;

    void draw(Renderer& renderer) override;
    const TextPicture& getPicture() const { return picture_; }

  private:
    // Lays out whole paragraphs from pending_ until at least `bytes` are done; true when the
    // rendered size changed.
    bool layOutMore(size_t bytes);
    void updateSize();
    void scheduleLayout();

    std::string text_;
    float fontSize_ = 20;
    Color4B textColor_;
    TextHAlign hAlign_ = TextHAlign::Left;
    TextVAlign vAlign_ = TextVAlign::Top;
    Size area_;
    bool adapt_ = true;
    TextLayout layout_;
    size_t pending_ = std::string::npos;  // first byte not laid out; npos when all are
    float widest_ = 0;
    std::function<void()> layoutListener_;
    TextPicture picture_;
};

}  // namespace eng
