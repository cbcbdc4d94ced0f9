/*
 * Plays keyframe tracks on a node tree by turning the action's progress into a whole frame number.
 * startWithTarget has to run before update, as it resolves each track's path to a node; update
 * then picks the frame and applyFrame writes each bound track's value, skipping a repeated frame.
 * The bindings point into the parsed data, which data_ keeps alive for as long as the action
 * exists.
 */
#include "engine/layout/LayoutTimeline.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ProgressBar.h"

namespace eng {

namespace {

// Guards the whole-frame rounding against sums of frame deltas landing a hair below a frame.
constexpr double kFrameEpsilon = 1e-3;

float lerp(float a, float b, float u) {
    return a + (b - a) * u;
}

// Rounds to nearest instead of truncating: halfway from 0 to 255 is 127.5 and gives 128.
uint8_t lerpByte(uint8_t a, uint8_t b, float u) {
    return static_cast<uint8_t>(std::lround(lerp(a, b, u)));
}

void applyKey(Node* node, LayoutProperty property, const LayoutKey& key, const LayoutKey* next,
              int frame) {
    const LayoutKeyValue& a = key.value;
    float u = 0;
    // Without a next key, or on a step key, u stays 0 and the key's own value is held. Otherwise,
    // keys at frames 10 and 20 give u = 0.5 at frame 15, so an x from 100 to 200 becomes 150.
    if (next && !key.step) {
        u = static_cast<float>(frame - key.frame) / static_cast<float>(next->frame - key.frame);
    }
    const LayoutKeyValue& b = next ? next->value : a;
    switch (property) {
        case LayoutProperty::Position:
            node->setPosition(lerp(a.x, b.x, u), lerp(a.y, b.y, u));
            break;
        case LayoutProperty::Scale:
            node->setScaleX(lerp(a.x, b.x, u));
            node->setScaleY(lerp(a.y, b.y, u));
            break;
        case LayoutProperty::Rotation:
            node->setRotation(lerp(a.x, b.x, u));
            break;
        case LayoutProperty::Opacity:
            node->setOpacity(static_cast<uint8_t>(std::lround(lerp(a.x, b.x, u))));
            break;
        case LayoutProperty::Visible:
            node->setVisible(a.flag);
            break;
        case LayoutProperty::Color:
            node->setColor(Color3B(lerpByte(a.color.r, b.color.r, u),
                                   lerpByte(a.color.g, b.color.g, u),
                                   lerpByte(a.color.b, b.color.b, u)));
            break;
        case LayoutProperty::Picture:
            if (auto* sprite = dynamic_cast<Sprite*>(node)) {
                // Compared first so that a held picture is not set again on each new frame. Nodes
                // that are neither sprites nor progress bars ignore the track.
                if (sprite->getFile() != a.picture)
                    sprite->setTexture(a.picture);
            } else if (auto* bar = dynamic_cast<ProgressBar*>(node)) {
                if (bar->getFile() != a.picture)
                    bar->setTexture(a.picture);
            }
            break;
    }
}

}  // namespace

// A zero-length timeline is treated as none, so the other methods need to test just timeline_.
LayoutTimeline::LayoutTimeline(std::shared_ptr<const LayoutData> data) : data_(std::move(data)) {
    if (data_ && data_->timeline && data_->timeline->length > 0)
        timeline_ = &*data_->timeline;
}

LayoutTimeline* LayoutTimeline::create(std::shared_ptr<const LayoutData> data) {
    auto* action = new (std::nothrow) LayoutTimeline(std::move(data));
    if (!action)
        return nullptr;
    // 90 frames at 60 fps last 1.5 seconds.
    action->initWithDuration(action->timeline_ ? static_cast<float>(action->timeline_->length) /
                                                     action->timeline_->fps
                                               : 0.0f);
    action->autorelease();
    return action;
}

int LayoutTimeline::getLength() const {
    return timeline_ ? timeline_->length : 0;
}

void LayoutTimeline::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    bound_.clear();
    // Forgets the last frame so that a restarted action applies its first frame even if the
    // previous run stopped on the same one.
    frame_ = -1;
    if (!timeline_ || !target)
        return;
    for (const LayoutTrack& track : timeline_->tracks) {
        Node* node = target->findByPath(track.path);
        if (!node) {
            ENG_LOGD("layout", "timeline track \"%s\" has no node; skipped", track.path.c_str());
            continue;
        }
        bound_.push_back({&track, WeakPtr<Node>(node)});
    }
}

void LayoutTimeline::update(float t) {
    if (!timeline_)
        return;
    double frames = static_cast<double>(t) * timeline_->length;
    // A product of 29.9995 counts as frame 30; a plain floor would show frame 29 again.
    int frame = static_cast<int>(std::floor(frames + kFrameEpsilon));
    if (frame > timeline_->length)
        frame = timeline_->length;
    applyFrame(frame);
}

void LayoutTimeline::applyFrame(int frame) {
    if (frame == frame_)
        return;
    frame_ = frame;
    for (const Binding& b : bound_) {
        Node* node = b.node.get();
        if (!node)
            continue;
        const std::vector<LayoutKey>& keys = b.track->keys;
        size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].frame <= frame)
            ++i;
        // Before the first key there is no next key, so the first value is held. With keys at 10
        // and 20, frame 4 would otherwise give u = -0.6 and overshoot backwards.
        const LayoutKey* next =
            (i + 1 < keys.size() && keys[i].frame <= frame) ? &keys[i + 1] : nullptr;
        applyKey(node, b.track->property, keys[i], next, frame);
    }
}

}  // namespace eng
