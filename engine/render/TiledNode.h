#pragma once

#include <pixman.h>

#include <vector>

#include "engine/scene/Node.h"

namespace eng {

// A node whose subtree can be drawn cut into a G x G grid of tiles, each scaled about its own
// centre (grid effects act on the tile scales). The grid covers the pixel bounds of the node's
// content rectangle, or the whole target when the content size is zero. Tile (i, j) is column i
// from the left and row j from the bottom. While the grid is inactive the subtree draws as
// usual.
class TiledNode : public Node {
  public:
    static TiledNode* create();
    ~TiledNode() override;

    // Sets G (at least 1) and resets every tile to scale 1.
    void setGridSize(int gridSize);
    int getGridSize() const { return grid_; }
    void setGridActive(bool active) { active_ = active; }
    bool isGridActive() const { return active_; }

    // Out-of-range tiles read 0 and ignore writes.
    float getTileScale(int i, int j) const;
    void setTileScale(int i, int j, float scale);

    void visit(Renderer& renderer) override;

  private:
    int grid_ = 1;
    bool active_ = false;
    std::vector<float> scales_ = std::vector<float>(1, 1.0f);
    pixman_image_t* offscreen_ = nullptr;
    // Scratch of visit: the cells' edges, and runs of whole tiles, columns i0 .. i1 - 1 over
    // rows j0 .. j1 - 1.
    struct Run {
        int i0, i1, j0, j1;
    };
    std::vector<int> edges_;
    std::vector<Run> runs_;
};

}  // namespace eng
