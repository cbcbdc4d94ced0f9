#pragma once

#include <pixman.h>

#include <vector>

#include "engine/base/Types.h"
#include "engine/ui/TextMetrics.h"

namespace eng {

class Node;
class Renderer;

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

// A laid-out text rasterised once and drawn from its pictures. The text is cut into strips of
// whole lines, each rasterised the first time it shows inside the renderer's clip and kept until
// the owner drops them (on a change of text, size, colour, alignment or area), so a long text in
// a scroll area costs what its visible strips cost. Lines added to the layout (a long text laid
// out over frames) join the picture without dropping the strips already made. The picture's colour
// is the text colour; the node's displayed colour and opacity tint it when drawn.
class TextPicture {
  public:
    // Strips beyond this many are dropped, those drawn longest ago first.
    static constexpr size_t kMaxStrips = 48;
    // Lines are grouped into strips about this many pixels high.
    static constexpr float kStripHeight = 256;
    // Text shown at a whole number of pixels a point up to this (a dense screen) is rasterised
    // at that density, so it is copied sharp instead of resampled.
    static constexpr int kMaxDensity = 4;

    TextPicture() = default;
    ~TextPicture();
    TextPicture(const TextPicture&) = delete;
    TextPicture& operator=(const TextPicture&) = delete;

    void clear();
    // Draws `layout` inside the node's content box.
    void draw(Renderer& renderer, const Node& node, const TextLayout& layout, float fontSize,
              const Color4B& color, TextHAlign hAlign, TextVAlign vAlign);

    // Strips rasterised since the picture was made, and their pixel rows.
    size_t getStripsBuilt() const { return stripsBuilt_; }
    size_t getRowsBuilt() const { return rowsBuilt_; }
    size_t getStripsKept() const { return kept_.size(); }

  private:
    struct Strip {
        pixman_image_t* image = nullptr;
        unsigned lastDrawn = 0;
    };
    pixman_image_t* build(const TextLayout& layout, float fontSize, const Color4B& color,
                          size_t firstLine, size_t endLine, long long top, int width, int height,
                          int density) const;
    // Pixels a point the strips are made at for this placement: 1, or a whole density.
    static int densityOf(const AffineTransform& nodeToPixel);
    // Lets go of the strips' pictures, keeping where the lines go.
    void dropStrips();
    void evict();
    // Places the lines not placed yet, keeping the strips made when the lines fit.
    void placeLines(const TextLayout& layout, TextHAlign hAlign, float boxWidth, int pad);

    std::vector<Strip> strips_;
    std::vector<size_t> kept_;  // strips holding a picture
    std::vector<float> lineX_;  // left edge of each line, relative to the picture's left
    float left_ = 0;            // picture's left edge in the node's space
    float minX_ = 0;            // extent of the placed lines in the node's space
    float maxX_ = 0;
    float boxWidth_ = -1;  // content width the lines were placed in; below 0 before
    int width_ = 0;
    size_t linesPerStrip_ = 1;
    int density_ = 1;  // pixels a point of the strips made
    unsigned frame_ = 0;
    size_t stripsBuilt_ = 0;
    size_t rowsBuilt_ = 0;
};

}  // namespace eng
