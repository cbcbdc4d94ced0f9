#pragma once

#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonSurface.h"

namespace eng {

// A mesh display of an armature: textured triangles whose corners follow the slot's bone, or,
// weighted, several bones, moved further by deform keys. Weighted corners are placed in the
// armature's space, the others in this node's.
class SkeletonMesh : public Node {
  public:
    // `region` is the picture's place in `texture` (upright size, top-left origin), as in an atlas.
    static SkeletonMesh* create(const SkeletonMeshData* mesh, Texture* texture, const Rect& region,
                                bool rotated, const Node* armature);

    const SkeletonMeshData& getMeshData() const { return *mesh_; }
    void setBlendMode(BlendMode blend) { blend_ = blend; }
    // Places the corners for the bones' maps to the armature's space and a deform (empty: none);
    // unweighted corners on a surface are bent by it into the armature's space.
    void update(const std::vector<AffineTransform>& boneWorlds, const std::vector<float>& deform,
                const SkeletonSurface* surface = nullptr);
    // The corners, in this node's space (unweighted, not on a surface) or the armature's.
    const std::vector<Vec2>& getVertices() const { return positions_; }

    void draw(Renderer& renderer) override;

  private:
    const SkeletonMeshData* mesh_ = nullptr;
    RefPtr<Texture> texture_;
    const Node* armature_ = nullptr;
    std::vector<Vec2> positions_;
    std::vector<Vec2> texels_;
    BlendMode blend_ = BlendMode::Normal;
    bool inArmatureSpace_ = false;
    uint64_t bentBy_ = 0;  // the version of the surface the corners were bent by, 0: none
    std::vector<float> bentDeform_;
};

}  // namespace eng
