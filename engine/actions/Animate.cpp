/*
 * Maps progress to a picture and shows it on the sprite. create() fixes the duration from count,
 * delay and loops, startWithTarget() finds the sprite, and update() sets a texture only when the
 * picture changes. stop() tests target_, so it must restore the first picture before the base
 * clears that pointer.
 */
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Types.h"
#include "engine/scene/Sprite.h"

namespace eng {

Animate* Animate::create(std::vector<std::string> pictureFiles, float delayPerFrame,
                         unsigned loops) {
    auto* action = new Animate();
    action->files_ = std::move(pictureFiles);
    action->delay_ = std::max(0.0f, delayPerFrame);
    action->loops_ = std::max(1u, loops);
    action->initWithDuration(action->delay_ * static_cast<float>(action->files_.size()) *
                             static_cast<float>(action->loops_));
    action->autorelease();
    return action;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    shown_ = -1;
}

void Animate::stop() {
    if (sprite_ && target_ && !files_.empty())
        sprite_->setTexture(files_.front());
    sprite_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (!sprite_ || !target_ || files_.empty())
        return;
    const long total = static_cast<long>(files_.size()) * loops_;
    long index = total - 1;
    // With 3 pictures, a delay of 0.1 and 2 loops, 0.45 s gives index 4 of 6, which is picture 1
    // in the second loop.
    if (t < 1.0f && delay_ > 0) {
        const double time = std::max(0.0f, t) * static_cast<double>(duration_);
        index = std::min(total - 1, static_cast<long>(std::floor((time + kTimeEpsilon) / delay_)));
    }
    const long picture = index % static_cast<long>(files_.size());
    if (picture == shown_)
        return;
    shown_ = picture;
    sprite_->setTexture(files_[static_cast<size_t>(picture)]);
}

}  // namespace eng
