#include "engine/skeleton/SkeletonMesh.h"

namespace eng {

SkeletonMesh* SkeletonMesh::create(const SkeletonMeshData* mesh, Texture* texture,
                                   const Rect& region, bool rotated, const Node* armature) {
    auto* node = createView<SkeletonMesh>();
    if (!node)
        return nullptr;
    node->mesh_ = mesh;
    node->texture_.reset(texture);
    node->armature_ = armature;
    const float w = region.size.width, h = region.size.height;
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
    const SkeletonMeshData& m = *mesh_;
    const size_t count = m.vertices.size() / 2;
    // Bending by a surface is dear: done again only when it or the deform changed.
    if (surface && m.binds.empty()) {
        if (surface->getVersion() == bentBy_ && deform == bentDeform_ && positions_.size() == count)
            return;
        bentBy_ = surface->getVersion();
        bentDeform_ = deform;
    } else {
        bentBy_ = 0;
    }
    positions_.assign(count, Vec2());
    auto offset = [&](size_t at) { return at < deform.size() ? deform[at] : 0.0f; };
    inArmatureSpace_ = !m.binds.empty() || surface;
    if (m.binds.empty()) {
        for (size_t v = 0; v < count; ++v) {
            Vec2 p(m.vertices[v * 2] + offset(v * 2), m.vertices[v * 2 + 1] + offset(v * 2 + 1));
            positions_[v] = surface ? surface->apply(p) : p;
        }
        return;
    }
    size_t at = 0;
    for (size_t v = 0; v < count && v < m.binds.size(); ++v) {
        Vec2 sum;
        for (const SkeletonMeshData::Bind& b : m.binds[v]) {
            Vec2 local(b.x + offset(at), b.y + offset(at + 1));
            at += 2;
            size_t bone = static_cast<size_t>(b.bone);
            Vec2 placed = bone < boneWorlds.size() ? boneWorlds[bone].apply(local) : local;
            sum += placed * b.weight;
        }
        positions_[v] = sum;
    }
}

void SkeletonMesh::draw(Renderer& renderer) {
    if (!texture_ || mesh_->triangles.empty())
        return;
    renderer.drawTriangles(inArmatureSpace_ ? armature_ : this, texture_.get(), positions_, texels_,
                           mesh_->triangles, getDisplayedOpacity(), getDisplayedColor(), blend_);
}

}  // namespace eng
