/*
 * Drives the tile scales of a TiledNode from an interval action. Starting it finds the tiled node
 * and turns its grid on; updates then compute the scales from progress alone. A target of another
 * type gets a warning, and the updates do nothing.
 */
#include "engine/render/TileShrink.h"

#include <algorithm>
#include <new>

#include "engine/base/Log.h"
#include "engine/render/TiledNode.h"

namespace eng {

TileShrink* TileShrink::create(float duration, int gridSize) {
    auto* action = new (std::nothrow) TileShrink();
    if (!action)
        return nullptr;
    action->initWithDuration(duration);
    action->grid_ = std::max(1, gridSize);
    action->autorelease();
    return action;
}

float TileShrink::tileScale(int i, int j, int gridSize, float t) {
    // With gridSize 4 the divisor is 6; at t = 0.5 tile (0, 0) is at 0 and tile (3, 3) still at 1.
    // One tile would divide by zero.
    float d = gridSize > 1 ? static_cast<float>(i + j) / static_cast<float>(2 * gridSize - 2) : 0;
    return std::clamp(1.0f + d - 2.0f * t, 0.0f, 1.0f);
}

void TileShrink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    tiled_ = dynamic_cast<TiledNode*>(target);
    if (!tiled_) {
        ENG_LOGW("render", "tile shrink on a node without a grid: %s",
                 target ? target->getName().c_str() : "(null)");
        return;
    }
    tiled_->setGridSize(grid_);
    tiled_->setGridActive(true);
}

void TileShrink::update(float t) {
    if (!tiled_)
        return;
    for (int j = 0; j < grid_; ++j)
        for (int i = 0; i < grid_; ++i)
            tiled_->setTileScale(i, j, tileScale(i, j, grid_, t));
}

}  // namespace eng
