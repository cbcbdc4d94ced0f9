#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Types.h"

namespace eng {

// A surface bone as posed: a lattice of (segmentX + 1) x (segmentY + 1) points, rows from the
// top, placed in the armature's space. Its own frame is the square of 400 units about its origin
// (y up); each cell of the frame is cut along its rising diagonal into two triangles, and a point
// of the frame is carried by the affine map of its triangle onto the lattice. The bones and meshes
// on the surface are bent so; beyond the frame the surface's overall map carries them.
class SkeletonSurface {
  public:
    static constexpr float kHalfSide = 200;

    SkeletonSurface() = default;
    SkeletonSurface(int segmentX, int segmentY) : segmentX_(segmentX), segmentY_(segmentY) {}

    int getSegmentX() const { return segmentX_; }
    int getSegmentY() const { return segmentY_; }
    // The lattice's points in the armature's space, rows from the top; a wrong count leaves the
    // surface the identity.
    void setPoints(std::vector<Vec2> points);
    const std::vector<Vec2>& getPoints() const { return points_; }
    // The overall map: the frame's centre and the middles of its right and bottom edges to those
    // of the lattice.
    const AffineTransform& getTransform() const { return transform_; }
    // The map of the triangle holding `local` (a point of the frame).
    AffineTransform mapAt(const Vec2& local) const;
    // mapAt(local).apply(local), in fewer steps: the corners of its triangle, weighed.
    Vec2 apply(const Vec2& local) const;
    // Changes whenever the points are set, unique among all surfaces: what was bent by a surface
    // of the same version needs no bending again.
    uint64_t getVersion() const { return version_; }

  private:
    uint64_t version_ = 0;
    int segmentX_ = 0, segmentY_ = 0;
    std::vector<Vec2> points_;
    AffineTransform transform_;
};

}  // namespace eng
