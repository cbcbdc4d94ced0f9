#include "engine/skeleton/SkeletonSurface.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace eng {

namespace {

// The affine map taking the points l0, l1, l2 to p0, p1, p2 (identity when the l are in a line).
AffineTransform through(Vec2 l0, Vec2 l1, Vec2 l2, Vec2 p0, Vec2 p1, Vec2 p2) {
    AffineTransform from{l1.x - l0.x, l1.y - l0.y, l2.x - l0.x, l2.y - l0.y, 0, 0};
    if (!from.isInvertible())
        return AffineTransform();
    AffineTransform to{p1.x - p0.x, p1.y - p0.y, p2.x - p0.x, p2.y - p0.y, 0, 0};
    AffineTransform m = to.after(from.inverted());
    Vec2 moved = m.apply(l0);
    m.tx = p0.x - moved.x;
    m.ty = p0.y - moved.y;
    return m;
}

Vec2 middle(const Vec2& a, const Vec2& b) {
    return Vec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

}  // namespace

void SkeletonSurface::setPoints(std::vector<Vec2> points) {
    static std::atomic<uint64_t> versions{0};
    version_ = ++versions;
    const size_t columns = static_cast<size_t>(segmentX_) + 1;
    if (segmentX_ <= 0 || segmentY_ <= 0 ||
        points.size() != columns * (static_cast<size_t>(segmentY_) + 1)) {
        points_.clear();
        transform_ = AffineTransform();
        return;
    }
    points_ = std::move(points);
    const Vec2& topLeft = points_.front();
    const Vec2& topRight = points_[columns - 1];
    const Vec2& bottomRight = points_.back();
    const Vec2& bottomLeft = points_[points_.size() - columns];
    Vec2 centre = middle(middle(topLeft, bottomRight), middle(topRight, bottomLeft));
    transform_ = through(Vec2(0, 0), Vec2(kHalfSide, 0), Vec2(0, -kHalfSide), centre,
                         middle(topRight, bottomRight), middle(bottomLeft, bottomRight));
}

AffineTransform SkeletonSurface::mapAt(const Vec2& local) const {
    const float x = local.x, down = -local.y;  // the cells are counted from the top
    if (points_.empty() ||
        !(x >= -kHalfSide && x < kHalfSide && down >= -kHalfSide && down < kHalfSide)) {
        return transform_;
    }
    const float dx = 2 * kHalfSide / static_cast<float>(segmentX_);
    const float dy = 2 * kHalfSide / static_cast<float>(segmentY_);
    const int column = std::min(segmentX_ - 1, static_cast<int>(std::floor((x + kHalfSide) / dx)));
    const int row = std::min(segmentY_ - 1, static_cast<int>(std::floor((down + kHalfSide) / dy)));
    const float left = static_cast<float>(column) * dx - kHalfSide;
    const float top = static_cast<float>(row) * dy - kHalfSide;
    const size_t columns = static_cast<size_t>(segmentX_) + 1;
    const size_t at = static_cast<size_t>(row) * columns + static_cast<size_t>(column);
    const Vec2 &tl = points_[at], &tr = points_[at + 1];
    const Vec2 &bl = points_[at + columns], &br = points_[at + columns + 1];
    // Below the diagonal from the top right to the bottom left corner: the lower triangle, whose
    // right angle is the bottom right corner; else the upper one's, the top left. Its legs span
    // dx along x and dy along y.
    const bool lower = down > -dy / dx * (x - left - dx) + top;
    const Vec2& corner = lower ? br : tl;
    const Vec2 alongX = lower ? (br - bl) : (tr - tl);
    const Vec2 alongY = lower ? (tr - br) : (tl - bl);  // y up
    AffineTransform m{alongX.x / dx, alongX.y / dx, alongY.x / dy, alongY.y / dy, 0, 0};
    const Vec2 cornerLocal = lower ? Vec2(left + dx, -(top + dy)) : Vec2(left, -top);
    const Vec2 moved = m.apply(cornerLocal);
    m.tx = corner.x - moved.x;
    m.ty = corner.y - moved.y;
    return m;
}

Vec2 SkeletonSurface::apply(const Vec2& local) const {
    const float x = local.x, down = -local.y;
    if (points_.empty() ||
        !(x >= -kHalfSide && x < kHalfSide && down >= -kHalfSide && down < kHalfSide)) {
        return transform_.apply(local);
    }
    // Where in its cell the point lies, 0 to 1 across and down.
    const float across = (x + kHalfSide) * static_cast<float>(segmentX_) / (2 * kHalfSide);
    const float along = (down + kHalfSide) * static_cast<float>(segmentY_) / (2 * kHalfSide);
    const int column = std::min(segmentX_ - 1, static_cast<int>(across));
    const int row = std::min(segmentY_ - 1, static_cast<int>(along));
    const float u = across - static_cast<float>(column), v = along - static_cast<float>(row);
    const size_t columns = static_cast<size_t>(segmentX_) + 1;
    const size_t at = static_cast<size_t>(row) * columns + static_cast<size_t>(column);
    const Vec2 *p = points_.data() + at, *q = p + columns;  // top left, bottom left
    if (u + v > 1) {
        // From the bottom right corner towards the bottom left and the top right ones.
        const float l = 1 - u, t = 1 - v;
        return Vec2(q[1].x + l * (q[0].x - q[1].x) + t * (p[1].x - q[1].x),
                    q[1].y + l * (q[0].y - q[1].y) + t * (p[1].y - q[1].y));
    }
    return Vec2(p[0].x + u * (p[1].x - p[0].x) + v * (q[0].x - p[0].x),
                p[0].y + u * (p[1].y - p[0].y) + v * (q[0].y - p[0].y));
}

}  // namespace eng
