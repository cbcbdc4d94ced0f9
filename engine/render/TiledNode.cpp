#include "engine/render/TiledNode.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace eng {

TiledNode* TiledNode::create() {
    return createView<TiledNode>();
}

TiledNode::~TiledNode() {
    if (offscreen_)
        pixman_image_unref(offscreen_);
}

void TiledNode::setGridSize(int gridSize) {
    grid_ = std::max(1, gridSize);
    scales_.assign(static_cast<size_t>(grid_) * grid_, 1.0f);
}

float TiledNode::getTileScale(int i, int j) const {
    if (i < 0 || j < 0 || i >= grid_ || j >= grid_)
        return 0.0f;
    return scales_[static_cast<size_t>(j) * grid_ + i];
}

void TiledNode::setTileScale(int i, int j, float scale) {
    if (i < 0 || j < 0 || i >= grid_ || j >= grid_)
        return;
    scales_[static_cast<size_t>(j) * grid_ + i] = std::max(0.0f, scale);
}

void TiledNode::visit(Renderer& renderer) {
    if (!isVisible())
        return;
    if (!active_ || !renderer.getTarget()) {
        Node::visit(renderer);
        return;
    }
    int width = renderer.getWidth();
    int height = renderer.getHeight();
    if (!offscreen_ || pixman_image_get_width(offscreen_) != width ||
        pixman_image_get_height(offscreen_) != height) {
        if (offscreen_)
            pixman_image_unref(offscreen_);
        offscreen_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, 0);
        if (!offscreen_)
            return;
    }
    if (!renderer.pushTarget(offscreen_))
        return;
    // The renderer's clear is shared among its lanes; on a new picture, so is the first touch of
    // its pages, which costs more than the drawing into them.
    renderer.clear();
    Node::visit(renderer);
    renderer.popTarget();

    int gx0 = 0, gy0 = 0, gx1 = width, gy1 = height;
    const Size& size = getContentSize();
    if (size.width > 0 && size.height > 0) {
        Rect bounds = renderer.getPixelBounds(this, Rect(0, 0, size.width, size.height));
        gx0 = std::max(gx0, static_cast<int>(bounds.getMinX()));
        gy0 = std::max(gy0, static_cast<int>(bounds.getMinY()));
        gx1 = std::min(gx1, static_cast<int>(bounds.getMaxX()));
        gy1 = std::min(gy1, static_cast<int>(bounds.getMaxY()));
    }
    int gw = gx1 - gx0;
    int gh = gy1 - gy0;
    if (gw <= 0 || gh <= 0)
        return;

    int stride = pixman_image_get_stride(offscreen_);
    auto* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(offscreen_));
    for (int j = 0; j < grid_; ++j) {
        // Row 0 is the bottom row; pixel rows run top first.
        int y1 = gy1 - (j * gh) / grid_;
        int y0 = gy1 - ((j + 1) * gh) / grid_;
        for (int i = 0; i < grid_; ++i) {
            float scale = getTileScale(i, j);
            int x0 = gx0 + (i * gw) / grid_;
            int x1 = gx0 + ((i + 1) * gw) / grid_;
            if (scale <= 0 || x1 <= x0 || y1 <= y0)
                continue;
            pixman_image_t* tile = pixman_image_create_bits(
                PIXMAN_a8r8g8b8, x1 - x0, y1 - y0,
                reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y0) * stride +
                                            static_cast<size_t>(x0) * 4),
                stride);
            if (!tile)
                continue;
            float cx = 0.5f * (x0 + x1);
            float cy = 0.5f * (y0 + y1);
            AffineTransform place;
            place.a = scale;
            place.d = scale;
            place.tx = cx - scale * 0.5f * (x1 - x0);
            place.ty = cy - scale * 0.5f * (y1 - y0);
            renderer.drawImage(tile, place);
            pixman_image_unref(tile);
        }
    }
}

}  // namespace eng
