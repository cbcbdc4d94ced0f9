#pragma once

#include "engine/actions/Action.h"

namespace eng {

class TiledNode;

// Shrinks the tiles of a TiledNode away diagonally, from the bottom-left corner to the top-right,
// over the duration: tile (i, j) has scale clamp(1 + d - 2t, 0, 1) at progress t, where
// d = (i + j) / (2G - 2) (0 on a one-tile grid). Starting it sets the node's grid to G x G and
// turns the grid on; the grid stays on with every tile gone at the end.
class TileShrink : public ActionInterval {
  public:
    static TileShrink* create(float duration, int gridSize);
    static float tileScale(int i, int j, int gridSize, float t);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    int getGridSize() const { return grid_; }

  private:
    int grid_ = 1;
    TiledNode* tiled_ = nullptr;
};

}  // namespace eng
