/*
 * Draws node trees into a picture kept by a texture and shown through a child sprite. Both clear
 * and render build a separate pixman image, finish painting it, then hand it over through publish,
 * so a failed allocation leaves the old pixels in place. The flag blank_ counts only while the
 * texture's version still equals blankVersion_; render then starts from zeroed pixels and skips
 * the copy.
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
    // Transparent: fresh pixels are zeroed, and take no memory until drawn into.
    pixman_image_t* blank =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, pixelsWide, pixelsHigh, nullptr, 0);
    if (!blank)
        return false;
    width_ = pixelsWide;
    height_ = pixelsHigh;
    texture_ = Texture::createWithImage(Image());
    if (texture_)
        texture_->updateWithPremultipliedImage(blank);
    // Drops the local reference before the null check, so the failing path releases the image too.
    pixman_image_unref(blank);
    if (!texture_)
        return false;
    blank_ = true;
    blankVersion_ = texture_->getPixelsVersion();
    sprite_ = Sprite::createWithTexture(texture_.get());
    if (!sprite_)
        return false;
    addChild(sprite_.get());
    setContentSize(Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)));
    return true;
}

// The result is borrowed from the texture: callers must not unref it, and must expect null.
pixman_image_t* RenderTarget::pixels() const {
    if (!texture_)
        return nullptr;
    pixman_image_t* current = texture_->getPremultipliedImage();
    // Pixels of another size handed to the texture by other means are not this target's.
    if (current && (pixman_image_get_width(current) != width_ ||
                    pixman_image_get_height(current) != height_)) {
        return nullptr;
    }
    return current;
}

// Takes over the caller's reference, so the image must not be used afterwards. Needs a non-null
// texture_.
void RenderTarget::publish(pixman_image_t* pixels) {
    texture_->updateWithPremultipliedImage(pixels);
    pixman_image_unref(pixels);
}

void RenderTarget::clear(const Color4B& color) {
    if (!texture_)
        return;
    pixman_image_t* cleared =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width_, height_, nullptr, 0);
    if (!cleared) {
        ENG_LOGE("render", "out of memory clearing a render target");
        return;
    }
    // Renderer::clear only records the fill here; the temporary's destructor paints it as this
    // statement ends, before publish. Alpha 0 needs no fill, as the new image is already zeroed.
    if (color.a > 0)
        Renderer(cleared).clear(color);
    publish(cleared);
    blank_ = color.a == 0;
    // Read after publish, so that the version belongs to the cleared pixels.
    blankVersion_ = texture_->getPixelsVersion();
}

void RenderTarget::render(Node* node) {
    render(node, AffineTransform::identity());
}

void RenderTarget::render(Node* node, const AffineTransform& parentTransform) {
    if (!texture_ || !node)
        return;
    // Over transparent pixels a fresh (zeroed) picture serves, and only the pages drawn into
    // take memory.
    const bool blank = blank_ && blankVersion_ == texture_->getPixelsVersion();
    // Null also when the texture holds pixels of another size; drawing then starts from
    // transparent and replaces them.
    pixman_image_t* current = blank ? nullptr : pixels();
    pixman_image_t* drawn =
        current ? copyPremultipliedImage(current)
                : pixman_image_create_bits(PIXMAN_a8r8g8b8, width_, height_, nullptr, 0);
    if (!drawn) {
        ENG_LOGE("render", "out of memory drawing into a render target");
        return;
    }
    {
        // The scope destroys the renderer, which holds its own reference to the image, before
        // publish.
        Renderer renderer(drawn);
        renderer.setFilter(filter_);
        renderer.render(node, parentTransform);
    }
    publish(drawn);
    blank_ = false;
}

Image RenderTarget::readPixels() const {
    if (pixman_image_t* current = pixels())
        return imageFromPremultiplied(current);
    Image blank;  // what the next render starts from
    blank.width = width_;
    blank.height = height_;
    // Four bytes a pixel: a 2 x 3 target gives 24 zeros.
    blank.pixels.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    return blank;
}

}  // namespace eng
