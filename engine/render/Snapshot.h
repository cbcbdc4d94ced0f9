#pragma once

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Image.h"

namespace eng {

class Node;

// A picture of `node` and its subtree as it shows on screen (a scene, or any node placed by its
// ancestors' transforms), on a transparent width x height canvas whose pixel (0, 0) is the
// scene's top-left corner. Null or a size below 1 gives an empty picture.
Image snapshot(Node* node, int width, int height,
               Renderer::Filter filter = Renderer::Filter::Bilinear);
// The same picture written as a PNG file; false (and a log line) when it cannot be written.
bool saveSnapshot(Node* node, int width, int height, const std::string& path);

}  // namespace eng
