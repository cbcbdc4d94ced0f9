/*
 * Lays a text out in slices, so that a long one need not be wrapped in a single call. A change of
 * text, font size or wrap width starts over: relayout wraps a first slice at once, and a step
 * scheduled every frame wraps the rest while the node runs, unless completeLayout finishes it
 * first. These paths share pending_, the byte offset of the next paragraph to wrap, which is npos
 * once none is left.
 */
#include "engine/ui/TextBox.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr const char* kLayoutKey = "eng.TextBox.layout";

}  // namespace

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
    // Colour moves no line, so the layout stays and just the picture is dropped.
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
        updateSize();
}

void TextBox::setAdaptToContent(bool adapt) {
    adapt_ = adapt;
    updateSize();
}

void TextBox::relayout() {
    layout_ = TextLayout();
    layout_.lineHeight = TextMetrics::current().lineHeight(fontSize_);
    widest_ = 0;
    // An empty text is complete from the start, with no lines and a height of 0.
    pending_ = text_.empty() ? std::string::npos : 0;
    layOutMore(kEagerBytes);
    updateSize();
    picture_.clear();
    // A step already scheduled is kept and carries on from the new pending_.
    if (!isLayoutComplete())
        scheduleLayout();
    else
        unschedule(kLayoutKey);
}

void TextBox::completeLayout() {
    if (isLayoutComplete())
        return;
    unschedule(kLayoutKey);
    // The listener hears of a changed size, not of completion as such.
    if (layOutMore(std::string::npos)) {
        updateSize();
        if (layoutListener_)
            layoutListener_();
    }
}

void TextBox::onEnter() {
    Node::onEnter();
    // Nothing is scheduled while the node is not running, so text left over from before is picked
    // up here.
    if (!isLayoutComplete())
        scheduleLayout();
}

void TextBox::onExit() {
    unschedule(kLayoutKey);
    Node::onExit();
}

void TextBox::scheduleLayout() {
    if (!isRunning() || isScheduled(kLayoutKey))
        return;
    schedule(
        [this](float) {
            const bool changed = layOutMore(kBytesPerFrame);
            if (isLayoutComplete())
                unschedule(kLayoutKey);
            if (changed) {
                updateSize();
                if (layoutListener_)
                    layoutListener_();
            }
        },
        0, kLayoutKey);
}

bool TextBox::layOutMore(size_t bytes) {
    if (isLayoutComplete())
        return false;
    const Size before = layout_.size;
    const TextMetrics& metrics = TextMetrics::current();
    const size_t start = pending_;
    // Paragraphs break their lines alone, so laying them out one by one gives the lines of the
    // whole text. An empty paragraph is one empty line.
    while (pending_ != std::string::npos && pending_ - start < bytes) {
        const size_t newline = text_.find('\n', pending_);
        const size_t end = newline == std::string::npos ? text_.size() : newline;
        TextLayout part =
            metrics.layout(text_.substr(pending_, end - pending_), fontSize_, area_.width);
        if (part.lines.empty())
            layout_.lines.emplace_back();
        for (TextLine& line : part.lines) {
            widest_ = std::max(widest_, line.width);
            layout_.lines.push_back(std::move(line));
        }
        pending_ = newline == std::string::npos ? std::string::npos : newline + 1;
    }
    float lines = static_cast<float>(layout_.lines.size());
    if (!isLayoutComplete()) {
        // The rest at the lines per byte of what is laid out.
        lines += std::round(static_cast<float>(text_.size() - pending_) * lines /
                            static_cast<float>(pending_));
    }
    layout_.size = Size(widest_, layout_.lineHeight * lines);
    // Can be false although lines were added, when the estimate already matched.
    return layout_.size != before;
}

void TextBox::updateSize() {
    setContentSize(adapt_ ? layout_.size : area_);
}

void TextBox::draw(Renderer& renderer) {
    picture_.draw(renderer, *this, layout_, fontSize_, textColor_, hAlign_, vAlign_);
}

}  // namespace eng
