/*
 * Turns a texture, or a rectangle of one, into a quad for the renderer. The factories build the
 * node first and then set its picture, which also fixes the content size. draw() gathers the
 * current state afresh on each call, so the setters only store values.
 */
#include "engine/scene/Sprite.h"

#include "engine/render/Renderer.h"

namespace eng {

Sprite* Sprite::create() {
    return createView<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* sprite = createView<Sprite>();
    if (sprite)
        sprite->setTexture(file);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* sprite = createView<Sprite>();
    if (sprite)
        sprite->setTexture(texture);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rectInPixels, bool rotated) {
    Sprite* sprite = createView<Sprite>();
    if (sprite) {
        // The order matters: setTexture resets the rectangle and the rotation, so the
        // sub-rectangle has to come second.
        sprite->setTexture(texture);
        sprite->setTextureRect(rectInPixels, rotated);
    }
    return sprite;
}

bool Sprite::init() {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void Sprite::setTexture(const std::string& file) {
    setTexture(TextureCache::getInstance().addImage(file));
    // Stored last because the texture overload just called clears file_.
    file_ = file;
}

void Sprite::setTexture(Texture* texture) {
    texture_.reset(texture);
    file_.clear();
    rotated_ = false;
    if (texture) {
        // A picture file knows its size from its header, so this does not decode it.
        rect_ = Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                     static_cast<float>(texture->getPixelsHigh()));
    } else {
        rect_ = Rect();
    }
    setContentSize(rect_.size);
}

// The rectangle's size is the picture's upright size; when rotated, the region is stored in the
// texture turned a quarter clockwise and so covers rect.height x rect.width texels.
void Sprite::setTextureRect(const Rect& rectInPixels, bool rotated) {
    rect_ = rectInPixels;
    rotated_ = rotated;
    setContentSize(rect_.size);
}

void Sprite::setColorOffset(int r, int g, int b, int a) {
    const int v[4] = {r, g, b, a};
    // For example, 300 is stored as 255 and -400 as -255.
    for (int k = 0; k < 4; ++k)
        offset_[k] = static_cast<int16_t>(std::min(255, std::max(-255, v[k])));
}

void Sprite::draw(Renderer& renderer) {
    if (!texture_)
        return;
    TextureQuad quad;
    quad.texture = texture_.get();
    quad.rect = rect_;
    quad.rotated = rotated_;
    quad.flippedX = flippedX_;
    quad.flippedY = flippedY_;
    // Sized by the rectangle, not the content size: calling setContentSize later does not stretch
    // the picture.
    quad.dest = Rect(0, 0, rect_.size.width, rect_.size.height);
    quad.opacity = getDisplayedOpacity();
    quad.color = getDisplayedColor();
    quad.blend = blend_;
    for (int k = 0; k < 4; ++k)
        quad.offset[k] = offset_[k];
    renderer.drawTexture(this, quad);
}

}  // namespace eng
