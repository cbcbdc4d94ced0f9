/*
 * Draws node subtrees into an off-screen image and shows it through a texture on a child sprite.
 * The private Renderer keeps the pixels between calls, so successive renders pile up until a
 * clear. Each clear or render that draws ends in publish, which hands the new pixels to the
 * texture. Without a renderer these calls do nothing and readPixels gives an empty picture.
 */
#include "engine/render/RenderTarget.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/render/PixmanImage.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"

namespace eng {

RenderTarget* RenderTarget::create(int pixelsWide, int pixelsHigh) {
    auto* target = new (std::nothrow) RenderTarget();
    if (!target)
        return nullptr;
    // A failed target is deleted directly, since it has not entered the autorelease pool yet.
    if (!target->initWithSize(pixelsWide, pixelsHigh)) {
        delete target;
        return nullptr;
    }
    target->autorelease();
    return target;
}

RenderTarget::~RenderTarget() = default;

bool RenderTarget::initWithSize(int pixelsWide, int pixelsHigh) {
    if (!Node::init())
        return false;
    if (pixelsWide < 1 || pixelsHigh < 1) {
        ENG_LOGE("render", "render target of size %d x %d", pixelsWide, pixelsHigh);
        return false;
    }
    renderer_ = std::make_unique<Renderer>(pixelsWide, pixelsHigh);
    // The constructor cannot return an error, so a null target is the sign that no image was made.
    if (!renderer_->getTarget())
        return false;
    Image blank;
    blank.width = pixelsWide;
    blank.height = pixelsHigh;
    blank.pixels.assign(static_cast<size_t>(pixelsWide) * pixelsHigh * 4, 0);
    texture_ = Texture::createWithImage(blank);
    if (!texture_)
        return false;
    sprite_ = Sprite::createWithTexture(texture_.get());
    if (!sprite_)
        return false;
    addChild(sprite_.get());
    setContentSize(Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)));
    return true;
}

void RenderTarget::setFilter(Renderer::Filter filter) {
    if (renderer_)
        renderer_->setFilter(filter);
}

void RenderTarget::clear(const Color4B& color) {
    if (!renderer_)
        return;
    renderer_->clear(color);
    publish();
}

void RenderTarget::render(Node* node) {
    render(node, AffineTransform::identity());
}

void RenderTarget::render(Node* node, const AffineTransform& parentTransform) {
    if (!renderer_ || !node)
        return;
    renderer_->render(node, parentTransform);
    publish();
}

Image RenderTarget::readPixels() const {
    return renderer_ ? renderer_->readPixels() : Image();
}

// Converts and copies the whole picture each time, however little was drawn, so many small renders
// cost as much as large ones.
void RenderTarget::publish() {
    texture_->updateWithImage(renderer_->readPixels());
    // The texture gets the exact premultiplied pixels instead of re-deriving them from the
    // straight-alpha copy, which would round faint pixels twice.
    pixman_image_t* copy = copyPremultipliedImage(renderer_->getTarget());
    if (copy) {
        texture_->setPremultipliedImage(copy);
        // Drops the reference that came with the new copy.
        pixman_image_unref(copy);
    }
}

}  // namespace eng
