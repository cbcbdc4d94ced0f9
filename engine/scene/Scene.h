#pragma once

#include "engine/scene/Node.h"

namespace eng {

// The root of the running tree; covers the window.
class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
};

}  // namespace eng
