#pragma once

#include <string>

#include "engine/base/Types.h"

namespace eng {
class Node;
}

namespace host {

// Node paths of the play scripts: child names from the running scene joined by "/", such as
// "yinsi/agree". Nodes without a name (the root layers, most views) are passed through: a name
// matches a direct child first, then a node of that name below unnamed children, in child order,
// and "*" matches any one node. When a match leads nowhere the next candidate is tried.
class NodePath {
  public:
    NodePath() = delete;

    static eng::Node* find(eng::Node* root, const std::string& path);
    // Shown on screen: the node and every ancestor visible.
    static bool isShown(const eng::Node* node);
    // Where a tap on the node lands: the centre of its content box, in world points.
    static eng::Vec2 worldCentre(const eng::Node* node);
    // The named nodes below `root`, one path a line as scripts write them, each marked hidden
    // when it is not shown; for finding the paths to write.
    static std::string describeTree(eng::Node* root);
};

}  // namespace host
