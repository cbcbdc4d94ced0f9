#pragma once

#include <cstdint>
#include <vector>

namespace eng {

// Convex polygons over a premultiplied picture, in its texel units (texel x, y covers x .. x + 1,
// y .. y + 1), that together hold every point whose bilinear or nearest sample reads a non-clear
// texel: a turned picture's clear parts (the gaps between a light's rays, the corners round a
// disc) are passed over without reading them. Each non-clear texel goes to a wedge about the
// picture's centre by its own centre, and each run of neighbouring wedges holding texels gets
// the hull of the squares their texels reach: a star of rays keeps a hull per ray.
class PictureHulls {
  public:
    struct Point {
        double x, y;
    };
    static constexpr int kMostHulls = 32;

    PictureHulls(const uint32_t* bits, int stride, int width, int height);
    // None for a picture with no non-clear texel.
    int count() const { return static_cast<int>(starts_.size()) - 1; }
    // Hull k's corners in order round it.
    const Point* corners(int k) const { return points_.data() + starts_[k]; }
    int cornerCount(int k) const { return starts_[k + 1] - starts_[k]; }
    // All the hulls' corners.
    int cornerTotal() const { return starts_.back(); }
    // Their summed area against the square the picture's samples reach: near 1 or above, they
    // pass over next to nothing (a picture with few clear texels gets one hull round it all).
    double share() const { return share_; }

  private:
    // Appends a hull and counts its area.
    void add(const std::vector<Point>& corners);
    // The areas summed, as a share of the reach of a picture of that size.
    void finish(int width, int height);

    std::vector<Point> points_;
    std::vector<int> starts_{0};  // hull k's corners are points_[starts_[k] .. starts_[k + 1])
    double share_ = 0;
};

}  // namespace eng
