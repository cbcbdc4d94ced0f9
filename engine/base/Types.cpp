/*
 * Geometry behind the basic value types: rectangle tests, and composing, inverting and applying
 * affine maps. The rectangle tests sort the edges first, so a negative width or height still
 * describes an area. A caller asks isInvertible before inverted, which divides by the determinant
 * without testing it.
 */
#include "engine/base/Types.h"

#include <algorithm>
#include <cmath>

namespace eng {

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};

float Vec2::length() const {
    return std::sqrt(x * x + y * y);
}

bool Rect::containsPoint(const Vec2& p) const {
    // A rectangle at x = 10 with width -4 has its maximum at 6; sorting gives the span 6 to 10.
    const float x0 = std::min(getMinX(), getMaxX());
    const float x1 = std::max(getMinX(), getMaxX());
    const float y0 = std::min(getMinY(), getMaxY());
    const float y1 = std::max(getMinY(), getMaxY());
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

bool Rect::intersectsRect(const Rect& o) const {
    const float ax0 = std::min(getMinX(), getMaxX()), ax1 = std::max(getMinX(), getMaxX());
    const float ay0 = std::min(getMinY(), getMaxY()), ay1 = std::max(getMinY(), getMaxY());
    const float bx0 = std::min(o.getMinX(), o.getMaxX()), bx1 = std::max(o.getMinX(), o.getMaxX());
    const float by0 = std::min(o.getMinY(), o.getMaxY()), by1 = std::max(o.getMinY(), o.getMaxY());
    // Written as positive comparisons so that NaN coordinates never intersect.
    return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

AffineTransform AffineTransform::after(const AffineTransform& f) const {
    AffineTransform r;
    r.a = a * f.a + c * f.b;
    r.b = b * f.a + d * f.b;
    r.c = a * f.c + c * f.d;
    r.d = b * f.c + d * f.d;
    r.tx = a * f.tx + c * f.ty + tx;
    r.ty = b * f.tx + d * f.ty + ty;
    return r;
}

bool AffineTransform::isInvertible() const {
    const float det = determinant();
    if (!std::isfinite(det) || det == 0.0f)
        return false;
    // A tiny nonzero determinant such as 1e-40 passes the test above, yet its reciprocal overflows
    // a float to infinity.
    const float inv = 1.0f / det;
    return std::isfinite(inv) && std::isfinite(a * inv) && std::isfinite(d * inv) &&
           std::isfinite(b * inv) && std::isfinite(c * inv);
}

AffineTransform AffineTransform::inverted() const {
    const float inv = 1.0f / determinant();
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The translation is undone through the inverted matrix: with a = d = 2 and tx = 6, inv is
    // 0.25 and r.tx is -3, so 10 maps back to 2.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rect AffineTransform::applyToRect(const Rect& rect) const {
    // Rotation can make any corner the extreme one, so all four are mapped. A quarter turn (b = 1,
    // c = -1, a = d = 0) takes a 4 by 2 rectangle at the origin to x -2 to 0, y 0 to 4.
    const Vec2 p[4] = {
        apply({rect.getMinX(), rect.getMinY()}), apply({rect.getMaxX(), rect.getMinY()}),
        apply({rect.getMinX(), rect.getMaxY()}), apply({rect.getMaxX(), rect.getMaxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace eng
