#pragma once

#include "engine/scene/Node.h"

namespace eng {

// A node as large as the window with its anchor at (0, 0).
class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;
};

}  // namespace eng
