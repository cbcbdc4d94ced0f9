/*
 * Draws a node's subtree with a renderer that lives for one call and returns the pixels, or writes
 * them as a PNG. Saving goes through the same drawing, so a null node or bad size reaches it as an
 * empty image.
 */
#include "engine/render/Snapshot.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

Image snapshot(Node* node, int width, int height, Renderer::Filter filter) {
    if (!node || width < 1 || height < 1)
        return Image();
    Renderer renderer(width, height);
    renderer.setFilter(filter);
    // The ancestors are not drawn, but their placement counts; a root node starts from identity.
    Node* parent = node->getParent();
    renderer.render(node, parent ? parent->getNodeToWorldTransform() : AffineTransform::identity());
    return renderer.readPixels();
}

bool saveSnapshot(Node* node, int width, int height, const std::string& path) {
    Image image = snapshot(node, width, height);
    if (image.empty()) {
        ENG_LOGW("render", "nothing to snapshot into %s", path.c_str());
        return false;
    }
    if (!image.savePng(path)) {
        ENG_LOGW("render", "cannot write snapshot %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
