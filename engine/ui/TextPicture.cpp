/*
 * Turns laid-out lines into pixman images, one per strip of whole lines, and draws those that meet
 * the renderer's clip. Each draw() first places lines not seen before, then settles the pixel
 * density, builds the missing strips in view, draws them and finally evicts surplus ones. Line
 * positions live in lineX_, images in strips_, and kept_ lists the index of each strip holding an
 * image, so those two must change together. Colour, font size and alignment are baked in and not
 * compared between draws, so the owner must call clear() when one changes.
 */
#include "engine/ui/TextPicture.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/scene/Image.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

// Room around the line boxes for ink that reaches past them (stacked marks, overhangs).
int padFor(float fontSize) {
    // Size 20 gives 10 + 1 = 11, size 15 gives 8 + 1 = 9.
    return static_cast<int>(std::ceil(fontSize * 0.5f)) + 1;
}

// Strict comparisons: rectangles that only share an edge do not intersect, so a strip ending where
// the clip begins is skipped.
bool intersects(const Rect& a, const Rect& b) {
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

}  // namespace

TextPicture::~TextPicture() {
    // Strip holds a plain pointer without a destructor, so the image references must be given back
    // here.
    clear();
}

void TextPicture::clear() {
    dropStrips();
    strips_.clear();
    lineX_.clear();
    // No content width matches -1, so the next draw() works out linesPerStrip_ and places the
    // lines from the start.
    boxWidth_ = -1;
}

void TextPicture::draw(Renderer& renderer, const Node& node, const TextLayout& layout,
                       float fontSize, const Color4B& color, TextHAlign hAlign, TextVAlign vAlign) {
    const uint8_t opacity = node.getDisplayedOpacity();
    // Sizes from a layout file are not trusted to stay small enough to rasterise.
    const float largest = TextMetrics::kMaxDrawnFontSize;
    // The size checks are negated so that NaN fails them too. Returning here leaves strips already
    // made untouched.
    if (layout.lines.empty() || !(fontSize > 0 && fontSize <= largest) ||
        !(layout.lineHeight > 0 && layout.lineHeight <= 2 * largest) || color.a == 0 ||
        opacity == 0)
        return;
    const Size box = node.getContentSize();
    const float lineHeight = layout.lineHeight;
    const int pad = padFor(fontSize);
    // Fewer lines than were placed means another layout, so nothing can be carried over. More
    // lines are taken as additions to the same text.
    if (box.width != boxWidth_ || layout.lines.size() < lineX_.size()) {
        clear();
        boxWidth_ = box.width;
        linesPerStrip_ = std::max<size_t>(1, static_cast<size_t>(kStripHeight / lineHeight));
    }
    if (layout.lines.size() > lineX_.size())
        placeLines(layout, hAlign, box.width, pad);

    // The node's y axis points up, so top is the upper edge of the first line. With a box 100 high
    // and text 40 high it is 100, 70 or 40 for top, centre or bottom.
    float top = box.height;
    if (vAlign == TextVAlign::Center)
        top = (box.height + layout.size.height) * 0.5f;
    if (vAlign == TextVAlign::Bottom)
        top = layout.size.height;

    const AffineTransform nodeToPixel = renderer.getNodeToPixelTransform(&node);
    const Rect clip = renderer.getClipRect();
    const int density = densityOf(nodeToPixel);
    // Strips of another density have the wrong pixel size, but line positions are in points and
    // stay valid.
    if (density != density_) {
        dropStrips();
        density_ = density;
    }
    const float perPixel = 1.0f / static_cast<float>(density);
    ++frame_;
    // Only the strips the clip may reach are looked at, so a long text costs no more per frame.
    size_t firstStrip = 0;
    size_t endStrip = strips_.size();
    if (nodeToPixel.isInvertible()) {
        const Rect visible = nodeToPixel.inverted().applyToRect(clip);
        const float fromTop = top - (visible.origin.y + visible.size.height) - 2.0f * pad;
        const float toBottom = top - visible.origin.y + 2.0f * pad;
        const auto stripAt = [&](float y) {
            const float line = std::floor(y / lineHeight);
            if (!(line > 0))
                return size_t{0};
            if (!(line < static_cast<float>(layout.lines.size())))
                return strips_.size();
            return static_cast<size_t>(line) / linesPerStrip_;
        };
        firstStrip = stripAt(fromTop);
        endStrip = std::min(strips_.size(), stripAt(toBottom) + 1);
    }
    for (size_t s = firstStrip; s < endStrip; ++s) {
        const size_t firstLine = s * linesPerStrip_;
        const size_t endLine = std::min(layout.lines.size(), firstLine + linesPerStrip_);
        const long long stripTop =
            static_cast<long long>(std::floor(static_cast<double>(firstLine) * lineHeight)) - pad;
        const long long stripBottom =
            static_cast<long long>(std::ceil(static_cast<double>(endLine) * lineHeight)) + pad;
        const int height =
            static_cast<int>(std::min<long long>(Image::kMaxSide, stripBottom - stripTop));
        const int pixelsWide = std::min(Image::kMaxSide, width_ * density);
        const int pixelsHigh = std::min(Image::kMaxSide, height * density);
        // Picture pixels (x right, y down, `density` a point) to the node's space (y up).
        AffineTransform placement;
        placement.a = perPixel;
        placement.d = -perPixel;
        placement.tx = left_;
        placement.ty = top - static_cast<float>(stripTop);
        AffineTransform toPixel = nodeToPixel.after(placement);
        if (!intersects(toPixel.applyToRect(Rect(0, 0, static_cast<float>(pixelsWide),
                                                 static_cast<float>(pixelsHigh))),
                        clip))
            continue;
        Strip& strip = strips_[s];
        if (!strip.image) {
            strip.image = build(layout, fontSize, color, firstLine, endLine, stripTop, pixelsWide,
                                pixelsHigh, density);
            ++stripsBuilt_;
            rowsBuilt_ += static_cast<size_t>(pixelsHigh);
            if (strip.image)
                kept_.push_back(s);
        }
        if (!strip.image)
            continue;
        // Unscaled text lands on whole pixels, so it is copied rather than resampled.
        if (std::fabs(toPixel.a - 1) < 1e-4f && std::fabs(toPixel.d - 1) < 1e-4f &&
            std::fabs(toPixel.b) < 1e-4f && std::fabs(toPixel.c) < 1e-4f) {
            toPixel.tx = std::round(toPixel.tx);
            toPixel.ty = std::round(toPixel.ty);
        }
        renderer.drawImage(strip.image, toPixel, opacity, node.getDisplayedColor());
        strip.lastDrawn = frame_;
    }
    evict();
}

void TextPicture::placeLines(const TextLayout& layout, TextHAlign hAlign, float boxWidth, int pad) {
    // Lines added to a layout laid out in parts keep the picture when they fit inside it.
    const size_t placed = lineX_.size();
    float minX = placed ? minX_ : 0;
    float maxX = placed ? maxX_ : 0;
    std::vector<float> xs;
    xs.reserve(layout.lines.size() - placed);
    for (size_t i = placed; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        float x = 0;
        if (hAlign == TextHAlign::Center)
            x = (boxWidth - line.width) * 0.5f;
        if (hAlign == TextHAlign::Right)
            x = boxWidth - line.width;
        // The first line sets the extent itself; starting from 0 would stretch the picture to the
        // box's left edge for centred or right-aligned text.
        const bool first = placed == 0 && xs.empty();
        minX = first ? x : std::min(minX, x);
        maxX = first ? x + line.width : std::max(maxX, x + line.width);
        xs.push_back(x);
    }
    const float left = std::floor(minX) - static_cast<float>(pad);
    // Wider than a picture may be, a line is cut at the picture's edge.
    const int width = static_cast<int>(
        std::min<double>(Image::kMaxSide, std::ceil(static_cast<double>(maxX) - left) + pad));
    if (placed && (left != left_ || width != width_)) {
        // Wider: every strip is made again.
        const float keepWidth = boxWidth_;
        const size_t keepLines = linesPerStrip_;
        clear();
        boxWidth_ = keepWidth;
        linesPerStrip_ = keepLines;
        // Recurses once at most: clear() emptied lineX_, so placed is 0 and this branch is not
        // taken again.
        placeLines(layout, hAlign, boxWidth, pad);
        return;
    }
    left_ = left;
    width_ = width;
    minX_ = minX;
    maxX_ = maxX;
    for (float x : xs)
        lineX_.push_back(x - left_);
    // A strip that had fewer lines than it holds takes the new ones when made again.
    if (placed % linesPerStrip_ != 0) {
        Strip& last = strips_[placed / linesPerStrip_];
        if (last.image) {
            pixman_image_unref(last.image);
            last.image = nullptr;
            kept_.erase(std::find(kept_.begin(), kept_.end(), placed / linesPerStrip_));
        }
    }
    strips_.resize((layout.lines.size() + linesPerStrip_ - 1) / linesPerStrip_);
}

int TextPicture::densityOf(const AffineTransform& nodeToPixel) {
    // Upright and unmirrored, at the same whole number of pixels a point both ways.
    const float scale = nodeToPixel.a;
    const float whole = std::round(scale);
    // An upright node has d = -a, because node y points up and pixel y down. So a = 2, d = -2
    // gives 2, while scales of 1.5 or 5 give 1.
    if (std::fabs(nodeToPixel.b) >= 1e-4f || std::fabs(nodeToPixel.c) >= 1e-4f ||
        std::fabs(scale + nodeToPixel.d) >= 1e-4f || std::fabs(scale - whole) >= 1e-4f ||
        whole < 2 || whole > static_cast<float>(kMaxDensity))
        return 1;
    return static_cast<int>(whole);
}

void TextPicture::dropStrips() {
    for (Strip& strip : strips_) {
        if (strip.image)
            pixman_image_unref(strip.image);
        strip.image = nullptr;
    }
    kept_.clear();
}

pixman_image_t* TextPicture::build(const TextLayout& layout, float fontSize, const Color4B& color,
                                   size_t firstLine, size_t endLine, long long top, int width,
                                   int height, int density) const {
    if (width <= 0 || height <= 0)
        return nullptr;
    TextMask mask(width, height);
    const TextMetrics& metrics = TextMetrics::current();
    const float scale = static_cast<float>(density);
    for (size_t i = firstLine; i < endLine; ++i) {
        const float y = static_cast<float>(static_cast<double>(i) * layout.lineHeight -
                                           static_cast<double>(top));
        metrics.drawLine(layout.lines[i], fontSize * scale, layout.lineHeight * scale,
                         lineX_[i] * scale, y * scale, mask);
    }
    // The caller owns the returned reference. Rows are width * 4 bytes with no gap, so one index
    // serves both mask and image.
    pixman_image_t* image =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, width * 4);
    if (!image)
        return nullptr;
    uint32_t* bits = pixman_image_get_data(image);
    const auto mul = [](unsigned a, unsigned b) { return (a * b + 127) / 255; };
    for (size_t i = 0; i < mask.coverage.size(); ++i) {
        const unsigned a = mul(mask.coverage[i], color.a);
        // Pixman expects colours already multiplied by alpha. Coverage 128 with an opaque colour
        // gives alpha 128, and a red of 255 becomes 128.
        bits[i] = (a << 24) | (mul(color.r, a) << 16) | (mul(color.g, a) << 8) | mul(color.b, a);
    }
    return image;
}

void TextPicture::evict() {
    if (kept_.size() <= kMaxStrips)
        return;
    // Longest undrawn first; those drawn this frame stay even beyond the cap.
    std::sort(kept_.begin(), kept_.end(),
              [&](size_t a, size_t b) { return strips_[a].lastDrawn < strips_[b].lastDrawn; });
    size_t drop = 0;
    // After the sort, strips drawn this frame come last, so reaching one ends the loop. With 50
    // kept and 10 just drawn, the two oldest go.
    while (kept_.size() - drop > kMaxStrips && strips_[kept_[drop]].lastDrawn != frame_) {
        pixman_image_unref(strips_[kept_[drop]].image);
        strips_[kept_[drop]].image = nullptr;
        ++drop;
    }
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<long>(drop));
}

}  // namespace eng
