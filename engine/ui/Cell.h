#pragma once

#include <cstddef>

#include "engine/scene/Node.h"

namespace eng {

// One cell of a CellList: a node at its slot in the list's container (anchor (0, 0), content
// size = the slot's size), knowing the index it shows.
class Cell : public Node {
  public:
    static constexpr size_t kNoIndex = static_cast<size_t>(-1);

    static Cell* create();
    size_t getIndex() const { return index_; }
    void setIndex(size_t index) { index_ = index; }

  private:
    size_t index_ = kNoIndex;
};

}  // namespace eng
