#include "engine/skeleton/SkeletonData.h"

#include <cmath>

namespace eng {

AffineTransform SkeletonTransform::matrix() const {
    // Clockwise turns with y up: the x axis goes to (cos r, -sin r), the y axis to
    // (sin k, cos k) with k = r + skew.
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double r = rotation * kRad;
    const double k = (rotation + skew) * kRad;
    AffineTransform t;
    t.a = static_cast<float>(std::cos(r)) * scaleX;
    t.b = static_cast<float>(-std::sin(r)) * scaleX;
    t.c = static_cast<float>(std::sin(k)) * scaleY;
    t.d = static_cast<float>(std::cos(k)) * scaleY;
    t.tx = x;
    t.ty = y;
    return t;
}

size_t SkeletonMeshData::deformSize() const {
    if (binds.empty())
        return vertices.size();
    size_t n = 0;
    for (const auto& b : binds)
        n += b.size() * 2;
    return n;
}

}  // namespace eng
