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
    // The renderer's clear waits with the pictures (left out where an opaque one covers it) and
    // is shared among its lanes; on a new picture, so is the first touch of its pages, which
    // costs more than the drawing into them.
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

    // Cell edges: column i spans xs[i] .. xs[i + 1]; row j (from the bottom) ys[j + 1] .. ys[j].
    std::vector<int>& xs = edges_;
    xs.resize(static_cast<size_t>(2 * grid_ + 2));
    int* ys = xs.data() + grid_ + 1;
    for (int k = 0; k <= grid_; ++k) {
        xs[k] = gx0 + (k * gw) / grid_;
        ys[k] = gy1 - (k * gh) / grid_;
    }
    // Tiles no larger than their cells never reach past them, so they are drawn in any order:
    // those at their own size as few blits as possible (runs along a row, stacked while the
    // rows' runs match), large enough to be shared among the painting threads and to hide what
    // lies beneath. A tile grown past its cell keeps every tile in turn.
    const bool join = std::all_of(scales_.begin(), scales_.end(), [](float s) { return s <= 1; });
    auto whole = [&](int i, int j) { return join && getTileScale(i, j) == 1.0f; };
    std::vector<Run>& open = runs_;
    open.clear();
    auto blit = [&](const Run& run) {
        const int x0 = xs[run.i0], x1 = xs[run.i1];
        const int y0 = ys[run.j1], y1 = ys[run.j0];
        if (x1 <= x0 || y1 <= y0)
            return;
        AffineTransform place;
        place.tx = static_cast<float>(x0);
        place.ty = static_cast<float>(y0);
        renderer.drawImageRegion(offscreen_, x0, y0, x1, y1, place);
    };
    for (int j = 0; j <= grid_; ++j) {
        // The runs of row j; a run of the row below that row j does not repeat ends there.
        size_t kept = 0;
        for (int i = 0; j < grid_ && i < grid_;) {
            if (!whole(i, j)) {
                ++i;
                continue;
            }
            int end = i;
            while (end < grid_ && whole(end, j))
                ++end;
            auto same = std::find_if(open.begin() + static_cast<std::ptrdiff_t>(kept), open.end(),
                                     [&](const Run& r) { return r.i0 == i && r.i1 == end; });
            if (same != open.end()) {
                same->j1 = j + 1;
                std::swap(*same, open[kept]);
            } else {
                open.insert(open.begin() + static_cast<std::ptrdiff_t>(kept),
                            Run{i, end, j, j + 1});
            }
            ++kept;
            i = end;
        }
        for (size_t k = kept; k < open.size(); ++k)
            blit(open[k]);
        open.resize(kept);
    }
    for (int j = 0; j < grid_; ++j) {
        for (int i = 0; i < grid_; ++i) {
            const float scale = getTileScale(i, j);
            const int x0 = xs[i], x1 = xs[i + 1];
            const int y0 = ys[j + 1], y1 = ys[j];
            if (scale <= 0 || whole(i, j) || x1 <= x0 || y1 <= y0)
                continue;
            float cx = 0.5f * (x0 + x1);
            float cy = 0.5f * (y0 + y1);
            AffineTransform place;
            place.a = scale;
            place.d = scale;
            place.tx = cx - scale * 0.5f * (x1 - x0);
            place.ty = cy - scale * 0.5f * (y1 - y0);
            renderer.drawImageRegion(offscreen_, x0, y0, x1, y1, place);
        }
    }
}

}  // namespace eng
