/*
 * Clears a software renderer to black and draws the scene through a uniform scale, which also
 * sizes the buffer unless the caller supplies a target.
 */
#include "host/ScreenPicture.h"

#include "engine/scene/Node.h"

namespace host {

namespace {

eng::AffineTransform scaled(float scale) {
    eng::AffineTransform m;
    m.a = scale;
    m.d = scale;
    return m;
}

}  // namespace

// Fractions of a pixel are cut off: 15 points at scale 1.5 give 22 pixels.
ScreenPicture::ScreenPicture(int width, int height, float scale)
    : renderer_(static_cast<int>(static_cast<float>(width) * scale),
                static_cast<int>(static_cast<float>(height) * scale)),
      scale_(scale) {}

ScreenPicture::ScreenPicture(pixman_image_t* target, float scale)
    : renderer_(target), scale_(scale) {}

void ScreenPicture::draw(eng::Node* scene) {
    renderer_.clear(eng::Color4B(0, 0, 0, 255));
    if (scene)
        renderer_.render(scene, scaled(scale_));
}

}  // namespace host
