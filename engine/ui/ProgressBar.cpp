/*
 * Shows a texture cut off at a percentage of its width. The texture setters fix the content size,
 * setPercent stores the share, and draw asks getFilledRect for the part to hand to the renderer.
 */
#include "engine/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace eng {

ProgressBar* ProgressBar::create() {
    return createView<ProgressBar>();
}

ProgressBar* ProgressBar::create(const std::string& file) {
    ProgressBar* bar = create();
    if (bar)
        bar->setTexture(file);
    return bar;
}

bool ProgressBar::init() {
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void ProgressBar::setTexture(const std::string& file) {
    file_ = file;
    setTexture(file.empty() ? nullptr : TextureCache::getInstance().addImage(file));
}

void ProgressBar::setTexture(Texture* texture) {
    texture_.reset(texture);
    if (texture) {
        setContentSize(Size(static_cast<float>(texture->getPixelsWide()),
                            static_cast<float>(texture->getPixelsHigh())));
    } else {
        // With no texture the node shrinks to nothing, so no size of an earlier picture lingers.
        setContentSize(Size());
    }
}

void ProgressBar::setPercent(float percent) {
    // The NaN test comes first because std::clamp would pass a NaN through.
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

Rect ProgressBar::getFilledRect() const {
    if (!texture_)
        return Rect();
    const float w = static_cast<float>(texture_->getPixelsWide());
    const float h = static_cast<float>(texture_->getPixelsHigh());
    // A texture of 200 x 40 at 25 percent gives a rectangle of 50 x 40.
    return Rect(0, 0, w * percent_ / 100.0f, h);
}

void ProgressBar::draw(Renderer& renderer) {
    const Rect filled = getFilledRect();
    if (filled.size.width <= 0 || filled.size.height <= 0)
        return;
    TextureQuad quad;
    quad.texture = texture_.get();
    quad.rect = filled;
    // Same size as the source part, so the picture is cut, never squeezed.
    quad.dest = Rect(0, 0, filled.size.width, filled.size.height);
    quad.opacity = getDisplayedOpacity();
    quad.color = getDisplayedColor();
    renderer.drawTexture(this, quad);
}

}  // namespace eng
