/*
 * Clears its renderer to opaque black on every draw, then renders the scene if given one.
 */
#include "host/ScreenPicture.h"

#include "engine/scene/Node.h"

namespace host {

ScreenPicture::ScreenPicture(int width, int height) : renderer_(width, height) {}

void ScreenPicture::draw(eng::Node* scene) {
    renderer_.clear(eng::Color4B(0, 0, 0, 255));
    if (scene)
        renderer_.render(scene);
}

}  // namespace host
