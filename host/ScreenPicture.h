#pragma once

#include <memory>

#include "engine/render/Renderer.h"
#include "engine/scene/Image.h"

namespace eng {
class Node;
}

namespace host {

// The window's picture as the software renderer draws it: the scene over opaque black, one
// pixel per design point (or `scale` pixels, as a dense screen shows it). Shots and the window
// show the same picture.
class ScreenPicture {
  public:
    ScreenPicture(int width, int height, float scale = 1);
    // Draws into `target` (a8r8g8b8, referenced while the picture lives), e.g. a window's own
    // pixels, so the picture needs no buffer of its own.
    ScreenPicture(pixman_image_t* target, float scale);

    // A picture drawn every frame (a window's, a timed run's) may draw pictures on the move at
    // whole pixels; one drawn now and then (a shot) shows them where they are.
    void setDrawnEveryFrame(bool every) { renderer_.setWholePixelMotion(every); }

    void draw(eng::Node* scene);
    eng::Image read() const { return renderer_.readPixels(); }
    // The drawn pixels (a8r8g8b8, opaque), valid until the next draw.
    pixman_image_t* getTarget() const { return renderer_.getTarget(); }
    int getWidth() const { return renderer_.getWidth(); }
    int getHeight() const { return renderer_.getHeight(); }

  private:
    eng::Renderer renderer_;
    float scale_;
};

}  // namespace host
