/*
 * Turns a mesh's data into corner positions and texel coordinates and hands them to the renderer
 * as triangles. create computes the texels once, while update recomputes the positions from the
 * bones' maps, the deform offsets and an optional surface. update also records which space the
 * positions are in, and draw passes the node of that space along with them.
 */
#include "engine/skeleton/SkeletonMesh.h"

namespace eng {

// The mesh data and the armature are kept as plain pointers, so both have to outlive the node.
SkeletonMesh* SkeletonMesh::create(const SkeletonMeshData* mesh, Texture* texture,
                                   const Rect& region, bool rotated, const Node* armature) {
    auto* node = createView<SkeletonMesh>();
    if (!node)
        return nullptr;
    node->mesh_ = mesh;
    node->texture_.reset(texture);
    node->armature_ = armature;
    const float w = region.size.width, h = region.size.height;
    // For a 100 by 40 region at (10, 20), uv (0.25, 0.5) gives p 25 and q 20: the texel is (35,
    // 40), or (30, 45) when rotated.
    for (size_t i = 0; i + 1 < mesh->uvs.size(); i += 2) {
        float p = mesh->uvs[i] * w, q = mesh->uvs[i + 1] * h;
        // A rotated picture is stored a quarter turn clockwise.
        node->texels_.push_back(rotated ? Vec2(region.origin.x + h - q, region.origin.y + p)
                                        : Vec2(region.origin.x + p, region.origin.y + q));
    }
    node->update({}, {});
    return node;
}

void SkeletonMesh::update(const std::vector<AffineTransform>& boneWorlds,
                          const std::vector<float>& deform, const SkeletonSurface* surface) {
    // Run for every shown mesh each frame: plain loops over the arrays.
    const SkeletonMeshData& m = *mesh_;
    const size_t count = m.vertices.size() / 2;
    // Bending by a surface is dear: done again only when it or the deform changed.
    if (surface && m.binds.empty()) {
        if (surface->getVersion() == bentBy_ && deform == bentDeform_ && positions_.size() == count)
            return;
        bentBy_ = surface->getVersion();
        bentDeform_ = deform;
    } else {
        // Forgets the surface, since the positions are about to be overwritten without it;
        // otherwise a later return to the same surface version would skip the bending.
        bentBy_ = 0;
    }
    inArmatureSpace_ = !m.binds.empty() || surface;
    positions_.resize(count);
    Vec2* out = positions_.data();
    const float* offsets = deform.data();
    const size_t offsetCount = deform.size();
    if (m.binds.empty()) {
        const float* vertices = m.vertices.data();
        for (size_t i = 0; i < count * 2; i += 2) {
            out[i / 2].x = vertices[i] + (i < offsetCount ? offsets[i] : 0.0f);
            out[i / 2].y = vertices[i + 1] + (i + 1 < offsetCount ? offsets[i + 1] : 0.0f);
            if (surface)
                out[i / 2] = surface->apply(out[i / 2]);
        }
        return;
    }
    const AffineTransform* worlds = boneWorlds.data();
    const size_t boneCount = boneWorlds.size();
    // Offsets of a weighted mesh are counted per bind, not per vertex: a vertex with three binds
    // uses up six floats.
    size_t at = 0;
    for (size_t v = 0; v < count; ++v) {
        float x = 0, y = 0;
        if (v < m.binds.size()) {
            for (const SkeletonMeshData::Bind& b : m.binds[v]) {
                float lx = b.x + (at < offsetCount ? offsets[at] : 0.0f);
                float ly = b.y + (at + 1 < offsetCount ? offsets[at + 1] : 0.0f);
                at += 2;
                // A negative index becomes a huge one here and fails the range test like an index
                // past the end.
                const size_t bone = static_cast<size_t>(b.bone);
                if (bone < boneCount) {
                    const AffineTransform& w = worlds[bone];
                    const float px = w.a * lx + w.c * ly + w.tx;
                    ly = w.b * lx + w.d * ly + w.ty;
                    lx = px;
                }
                x += lx * b.weight;
                y += ly * b.weight;
            }
        }
        out[v].x = x;
        out[v].y = y;
    }
}

void SkeletonMesh::draw(Renderer& renderer) {
    if (!texture_ || mesh_->triangles.empty())
        return;
    // Corners in the armature's space are drawn through the armature's node, since this node's own
    // transform would move them a second time.
    renderer.drawTriangles(inArmatureSpace_ ? armature_ : this, texture_.get(), positions_, texels_,
                           mesh_->triangles, getDisplayedOpacity(), getDisplayedColor(), blend_);
}

}  // namespace eng
