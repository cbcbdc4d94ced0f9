#pragma once

#include "engine/base/WeakPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

class Sprite;
class Texture;

// A node holding a picture that subtrees are drawn into. It starts transparent; its pixels show
// through a child sprite (anchor (0.5, 0.5) at the node's origin, settable like any sprite's).
// The node's content size starts as its pixel size and may be set apart from it.
class RenderTarget : public Node {
  public:
    static RenderTarget* create(int pixelsWide, int pixelsHigh);
    bool initWithSize(int pixelsWide, int pixelsHigh);
    ~RenderTarget() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Sprite* getSprite() const { return sprite_.get(); }
    Texture* getTexture() const { return texture_.get(); }
    void setFilter(Renderer::Filter filter) { filter_ = filter; }

    void clear(const Color4B& color = Color4B(0, 0, 0, 0));
    // Draws `node` and its subtree over the current pixels using only the node's own transform,
    // as if its parent were the identity; the node's ancestors play no part.
    void render(Node* node);
    // Draws `node` as `render` does, but as if its parent had `parentTransform` (a world
    // transform draws the node where it shows on screen).
    void render(Node* node, const AffineTransform& parentTransform);

    // The pixels as an upright straight-alpha picture.
    Image readPixels() const;

  private:
    // The pixels live in the texture alone, premultiplied; a render draws into a copy of them
    // that then replaces them, so a picture never draws into itself.
    pixman_image_t* pixels() const;
    void publish(pixman_image_t* pixels);

    int width_ = 0;
    int height_ = 0;
    Renderer::Filter filter_ = Renderer::Filter::Bilinear;
    bool blank_ = false;  // transparent, as made or cleared, while the texture's pixels stay
    unsigned blankVersion_ = 0;
    RefPtr<Texture> texture_;
    RefPtr<Sprite> sprite_;
};

}  // namespace eng
