#pragma once

#include <pixman.h>

#include <cstdint>
#include <vector>

#include "engine/render/SpanPainter.h"

namespace eng {

// Samples a premultiplied a8r8g8b8 picture scaled along the axes (no turn), its edge texels
// padded outwards, with pixman's nearest or bilinear rule, byte for byte. A scale keeps each
// column's texels and weights the same on every row and each row's on every column, so the
// rows are blended first, once per texel column, and the columns after: about a third of the
// work of sampling every pixel on its own.
class AxisScaler {
  public:
    // `pixelToTexel` is pixman's target-pixel-to-texel map; its turn terms must be zero.
    AxisScaler(const SpanPainter::Picture& picture, const pixman_transform_t& pixelToTexel,
               bool bilinear);

    // Whether the map has no turn terms, so that the scaler can sample it.
    static bool takes(const pixman_transform_t& pixelToTexel);

    // Writes the samples of pixels x0 .. x1 - 1 of rows y0 .. y1 - 1, row y to
    // out + (y - y0) * outStride (in pixels).
    void sampleRows(int x0, int y0, int x1, int y1, uint32_t* out, int outStride);

  private:
    // The texel of the first of the two columns (or rows) a sample blends, kept within one
    // outside the picture, and the second's weight (0 to 127).
    struct Tap {
        int32_t at;
        int32_t weight;
    };
    Tap tap(int64_t position, int size) const;
    void sampleRowBilinear(const Tap& row, uint32_t* out);

    SpanPainter::Picture picture_;
    bool bilinear_;
    bool wide_ = false;          // the processor's vector units are used
    int64_t stepX_, stepY_;      // texels a pixel, 16.16
    int64_t centreX_, centreY_;  // the texel of pixel (0, 0)'s centre, 16.16
    // Of the pixels being sampled: each one's first texel column (from first_ on, bilinear; from
    // 0, nearest) and its weights packed as (w << 16) | (128 - w).
    std::vector<int32_t> at_, weights_;
    int first_ = 0, last_ = 0;     // texel columns the row blend covers, -1 .. width
    int tapsX0_ = 0, tapsX1_ = 0;  // the pixel columns at_ and weights_ are for
    // A row blend's channels in 16 bits (b, g, r, a a texel), from column first_ - 1 on.
    std::vector<uint16_t> blended_;
};

}  // namespace eng
