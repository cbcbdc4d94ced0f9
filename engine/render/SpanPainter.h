#pragma once

#include <pixman.h>

#include <cstdint>

#include "engine/base/Types.h"

namespace eng {

class PictureHulls;

// Paints rows of an a8r8g8b8 target from a premultiplied a8r8g8b8 picture seen through an
// affine pixel-to-texel map, sampling and blending as pixman's own composite does for the same
// transform, filter, edge rule and solid mask, byte for byte, but only over the spans it is
// handed: a turned picture costs the pixels it reaches rather than its bounding box, and a
// mesh's triangles share one pass with no pixman images of their own.
class SpanPainter {
  public:
    // What sampling sees past the picture's edges: transparency, or the nearest edge texel.
    enum class Edges { Transparent, Pad };

    struct Picture {
        const uint32_t* bits = nullptr;  // the first texel of the picture's region
        int stride = 0;                  // in texels
        int width = 0;
        int height = 0;
    };

    // `opacity` and `color` act as the renderer's solid masks do: a tint multiplies each
    // channel and removes the destination by the picture's own coverage.
    SpanPainter(pixman_image_t* target, const Picture& picture, bool bilinear, Edges edges,
                uint8_t opacity, const Color3B& color, BlendMode blend);

    // Whether painters made from now on may use the processor's vector units where it has them
    // (on by default; the bytes are the same either way).
    static void setVectorUnits(bool allowed);
    // Whether they are allowed and the processor has them.
    static bool vectorUnits();

    // The pixel-to-texel map of a triangle whose corners at pixels (xs[k], ys[k]) show texels
    // (us[k], vs[k]), in pixman's 16.16 form; false for a triangle with no area in pixels or in
    // texels, or a map past pixman's range.
    static bool triangleSampling(const double xs[3], const double ys[3], const double us[3],
                                 const double vs[3], pixman_transform_t* out);
    // Whether the triangle of pixel corners xs, ys showing texels us, vs may be sampled
    // bilinear through map `shared` (16.16) rather than its own: at each corner the map's
    // texel lies within kAgreement of the corner's own, so that no sample of the triangle moves
    // further than float corners and the 16.16 form can tell apart. False, as triangleSampling
    // is, for a triangle with no area in pixels or in texels.
    static bool samplesAgree(const pixman_transform_t& shared, const double xs[3],
                             const double ys[3], const double us[3], const double vs[3]);
    // How far, in 16.16 units of a texel, samplesAgree lets a sample move.
    static constexpr int kAgreement = 512;
    // `map`'s slopes with the translation that takes pixel (x, y) as near to texel (u, v) as
    // 16.16 holds it; false past pixman's range.
    static bool fittedAt(const pixman_transform_t& map, double x, double y, double u, double v,
                         pixman_transform_t* out);
    // The target-pixel-to-texel map, as pixman holds it.
    void setTransform(const pixman_transform_t& pixelToTexel);

    // Paints pixels x0 .. x1 - 1 of row y; the row and the pixels lie inside the target.
    void paintRow(int y, int x0, int x1) const;
    // Paints the pixels of the box x0..x1, y0..y1 (inside the target) whose samples reach the
    // picture: with transparent edges the others would stay as they are.
    void paintReach(int x0, int y0, int x1, int y1) const;
    // Paints the pixels of the box whose samples fall in the hulls of the picture's non-clear
    // texels: the others would stay as they are. The hulls' spans on a row go as one where
    // they meet or nearly so.
    void paintHulls(const PictureHulls& hulls, int x0, int y0, int x1, int y1) const;
    // Paints the pixels of the box whose centres lie in the triangle of pixel corners xs, ys.
    // A centre on an edge shared by two triangles goes to exactly one of them: left edges and
    // top edges are in, right and bottom ones out.
    void paintTriangle(const double xs[3], const double ys[3], int x0, int y0, int x1,
                       int y1) const;

    // A triangle's corners in pixels.
    struct Triangle {
        double xs[3];
        double ys[3];
    };
    // How many triangles paintTriangles walks side by side, down the rows together.
    static constexpr int kMostTriangles = 1024;
    // Paints triangles that all share the map set, giving each pixel what paintTriangle gives it
    // painting them one after another: where their spans on a row meet, they go as one run (the
    // map being one, the bytes are the same).
    void paintTriangles(const Triangle* triangles, int count, int x0, int y0, int x1, int y1) const;

  private:
    // How a sample meets the destination.
    enum class Rule { Over, OverFaded, Add, Tinted, TintedAdd };
    using PixelsFunction = void (*)(const SpanPainter&, uint32_t* pixel, int count, int64_t fx,
                                    int64_t fy);
    using TrianglesFunction = void (*)(const SpanPainter&, const Triangle* triangles, int count,
                                       int x0, int y0, int x1, int y1);
    // What a painter calls, chosen once for its sampling and rule.
    struct Functions {
        PixelsFunction pixels;
        TrianglesFunction triangles;
        PixelsFunction inside;  // pixels whose samples lie inside, moved to the texel grid
    };
    template <bool Bilinear, bool Pad>
    static Functions pickRule(Rule rule);
    template <bool Bilinear, bool Pad, Rule R>
    static Functions functions();
    // Paints `count` pixels from `pixel` on, the first sampled at texel fx, fy (16.16).
    template <bool Bilinear, bool Pad, Rule R>
    static void paintPixels(const SpanPainter& painter, uint32_t* pixel, int count, int64_t fx,
                            int64_t fy);
    // paintInside under one sampling and rule.
    template <bool Bilinear, Rule R>
    static void paintInsideAs(const SpanPainter& painter, uint32_t* pixel, int count, int64_t x,
                              int64_t y);
    // Paints pixels x0 .. x1 - 1 of row y, one of a hull's.
    void paintHullRow(int y, int x0, int x1) const;
    // paintTriangles under one sampling and rule.
    template <bool Bilinear, bool Pad, Rule R>
    static void paintTrianglesAs(const SpanPainter& painter, const Triangle* triangles, int count,
                                 int x0, int y0, int x1, int y1);
    // paintTriangles by the triangles' edges: those two neighbours share cancel, and each row
    // is walked along what is left, painting each pixel once for each triangle that holds it.
    // False, having painted nothing, for triangles thinner than their crossings' rounding.
    template <bool Bilinear, bool Pad, Rule R>
    bool paintByEdges(const Triangle* triangles, int count, int x0, int y0, int x1, int y1) const;
    // Paints one span of a triangle: a short one pixel by pixel in line, a long one inside the
    // picture as whole groups of eight and its last few pixels one by one.
    template <bool Bilinear, bool Pad, Rule R>
    void paintSpan(uint32_t* pixel, int count, int64_t fx, int64_t fy) const;
    // Paints `count` pixels whose samples and their neighbours lie inside the picture, eight at
    // a time; x, y are the first's coordinates moved to the texel grid.
    template <bool Bilinear, Rule R>
    void paintInside(uint32_t* pixel, int count, int64_t x, int64_t y) const;
    template <bool Bilinear, bool Pad>
    uint32_t sample(int64_t fx, int64_t fy) const;
    template <bool Pad>
    uint32_t texel(int64_t x, int64_t y) const;
    // The bilinear sample of texels x .. x + 1, y .. y + 1 where some lie past the edges.
    template <bool Pad>
    uint32_t edgeSample(int64_t x, int64_t y, uint32_t dx, uint32_t dy) const;
    template <Rule R>
    void blend(uint32_t* pixel, uint32_t source) const;

    uint32_t* targetBits_ = nullptr;
    int targetStride_ = 0;  // in pixels
    Picture picture_;
    uint32_t opacity_ = 255;
    uint32_t tint_ = 0;  // premultiplied colour and opacity, when tinted
    PixelsFunction paintPixels_ = nullptr;
    PixelsFunction paintInside_ = nullptr;  // where rows may go eight pixels at a time
    // Samples lie inside the picture when, moved back by this to the texel grid, they lie in
    // 0 .. limitX_, 0 .. limitY_ (16.16).
    int64_t back_ = 0;
    int64_t limitX_ = 0;
    int64_t limitY_ = 0;
    TrianglesFunction paintTriangles_ = nullptr;
    bool wide_ = false;  // rows may go eight pixels at a time
    pixman_transform_t transform_{};
    int64_t centreX_ = 0;  // the texel of pixel (0, 0)'s centre, 16.16
    int64_t centreY_ = 0;
};

}  // namespace eng
