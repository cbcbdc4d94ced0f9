/*
 * Shows one of three stacked images according to the enabled and selected flags and runs a
 * callback when activated. create stores the file names, init loads them as child sprites, and
 * each state change goes through updateImages, which leaves only the matching image visible. The
 * button handles no touches here; its owner uses containsWorldPoint, setSelected and activate.
 */
#include "engine/ui/ImageButton.h"

#include "engine/base/WeakPtr.h"

namespace eng {

ImageButton* ImageButton::create(const std::string& normal, const std::string& pressed,
                                 const std::string& disabled, Callback callback) {
    auto* button = new (std::nothrow) ImageButton();
    if (!button)
        return nullptr;
    // Filled in before init, which loads from them. An empty pressed or disabled name falls back
    // to the normal image.
    button->files_[0] = normal;
    button->files_[1] = pressed.empty() ? normal : pressed;
    button->files_[2] = disabled.empty() ? normal : disabled;
    button->callback_ = std::move(callback);
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool ImageButton::init() {
    if (!Node::init())
        return false;
    normal_ = Sprite::create(files_[0]);
    pressed_ = Sprite::create(files_[1]);
    disabled_ = Sprite::create(files_[2]);
    if (!normal_ || !pressed_ || !disabled_)
        return false;
    for (Sprite* image : {normal_, pressed_, disabled_}) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image);
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Only the normal image sets the size, so the touch area stays the same in every state.
    setContentSize(normal_->getContentSize());
    updateImages();
    return true;
}

void ImageButton::setEnabled(bool enabled) {
    enabled_ = enabled;
    updateImages();
}

void ImageButton::setSelected(bool selected) {
    selected_ = selected;
    updateImages();
}

void ImageButton::activate() {
    if (!enabled_ || !callback_)
        return;
    // The callback may remove this button (a scene switch); keep it alive until it returns.
    RefPtr<ImageButton> keep(this);
    // Calls a copy, so replacing callback_ during the call does not destroy the function being
    // run.
    Callback callback = callback_;
    callback(this);
}

bool ImageButton::containsWorldPoint(const Vec2& worldPoint) const {
    // Without an inverse, as at zero scale, a world point cannot be mapped back, so nothing is
    // hit.
    if (!hasInvertibleWorldTransform())
        return false;
    const Size& size = getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

Sprite* ImageButton::getShownImage() const {
    // Disabled wins over selected; selected_ is kept and shows again once the button is enabled.
    if (!enabled_)
        return disabled_;
    return selected_ ? pressed_ : normal_;
}

void ImageButton::updateImages() {
    Sprite* shown = getShownImage();
    for (Sprite* image : {normal_, pressed_, disabled_}) {
        if (image)
            image->setVisible(image == shown);
    }
}

}  // namespace eng
