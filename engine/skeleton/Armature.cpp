#include "engine/skeleton/Armature.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Texture.h"

namespace eng {

namespace {

constexpr const char* kTimerKey = "eng.armature";
constexpr float kPi = 3.14159265358979f;

float ease(const SkeletonFrame& f, float u) {
    float v = u;
    switch (f.tween) {
        case SkeletonTween::None:
            return 0;
        case SkeletonTween::Linear:
            return u;
        case SkeletonTween::QuadIn:
            v = u * u;
            break;
        case SkeletonTween::QuadOut:
            v = 1 - (1 - u) * (1 - u);
            break;
        case SkeletonTween::QuadInOut:
            v = 0.5f * (1 - std::cos(u * kPi));
            break;
    }
    return u + (v - u) * f.easing;
}

// The key in force at `frame` and the progress towards the next one (0 without a tween).
const SkeletonFrame* locate(const std::vector<SkeletonFrame>& frames, float frame, float& u,
                            const SkeletonFrame*& next) {
    u = 0;
    next = nullptr;
    if (frames.empty())
        return nullptr;
    size_t i = 0;
    while (i + 1 < frames.size() && static_cast<float>(frames[i + 1].start) <= frame)
        ++i;
    const SkeletonFrame& f = frames[i];
    if (i + 1 < frames.size() && f.duration > 0 && f.tween != SkeletonTween::None) {
        float p = (frame - static_cast<float>(f.start)) / static_cast<float>(f.duration);
        u = ease(f, std::min(1.0f, std::max(0.0f, p)));
        next = &frames[i + 1];
    }
    return &f;
}

float mix(float a, float b, float u) {
    return a + (b - a) * u;
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f));
}

}  // namespace

Armature* Armature::create(std::shared_ptr<const SkeletonData> data, size_t index,
                           std::shared_ptr<const SkeletonAtlas> atlas) {
    if (!data || index >= data->armatures.size())
        return nullptr;
    Armature* armature = createView<Armature>();
    if (armature && !armature->build(std::move(data), index, std::move(atlas)))
        return nullptr;
    return armature;
}

bool Armature::build(std::shared_ptr<const SkeletonData> data, size_t index,
                     std::shared_ptr<const SkeletonAtlas> atlas) {
    data_ = std::move(data);
    atlas_ = std::move(atlas);
    armature_ = &data_->armatures[index];
    setName(armature_->name);

    for (const SkeletonBoneData& b : armature_->bones) {
        Node* bone = Node::create();
        if (!bone)
            return false;
        bone->setName(b.name);
        Node* parent = b.parent >= 0 ? bones_[static_cast<size_t>(b.parent)].get() : this;
        parent->addChild(bone);
        bones_.emplace_back(bone);
    }

    RefPtr<Texture> texture;
    if (atlas_)
        texture.reset(TextureCache::getInstance().addImage(atlas_->imagePath));
    bool reportedBadRect = false;
    for (size_t s = 0; s < armature_->slots.size(); ++s) {
        const SkeletonSlotData& sd = armature_->slots[s];
        SlotState state;
        Node* slot = Node::create();
        if (!slot)
            return false;
        slot->setName(sd.name);
        bones_[static_cast<size_t>(sd.bone)]->addChild(slot, static_cast<int>(s));
        state.node.reset(slot);
        for (const SkeletonDisplayData& dd : sd.displays) {
            const SkeletonSubTexture* found = nullptr;
            if (atlas_) {
                auto it = atlas_->subTextures.find(dd.name);
                if (it != atlas_->subTextures.end())
                    found = &it->second;
            }
            if (!found) {
                ENG_LOGE(kAssetLogTag, "armature \"%s\": no picture \"%s\" in the atlas",
                         armature_->name.c_str(), dd.name.c_str());
                state.displays.emplace_back();
                continue;
            }
            const SkeletonSubTexture& sub = *found;
            float storedW = sub.rotated ? sub.region.size.height : sub.region.size.width;
            float storedH = sub.rotated ? sub.region.size.width : sub.region.size.height;
            if (!texture || sub.region.origin.x + storedW > texture->getPixelsWide() ||
                sub.region.origin.y + storedH > texture->getPixelsHigh()) {
                if (!reportedBadRect) {
                    ENG_LOGE(kAssetLogTag, "atlas picture \"%s\" is smaller than its sub-textures",
                             atlas_->imagePath.c_str());
                    reportedBadRect = true;
                }
                state.displays.emplace_back();
                continue;
            }
            RefPtr<Sprite> sprite(
                Sprite::createWithTexture(texture.get(), sub.region, sub.rotated));
            if (!sprite)
                return false;
            sprite->setName(dd.name);
            float w = sub.region.size.width, h = sub.region.size.height;
            if (sub.trimmed && w > 0 && h > 0) {
                // The display's pivot is the centre of the untrimmed picture.
                sprite->setAnchorPoint(
                    Vec2((sub.frame.size.width * 0.5f + sub.frame.origin.x) / w,
                         (h - sub.frame.size.height * 0.5f - sub.frame.origin.y) / h));
            }
            const SkeletonTransform& t = dd.transform;
            sprite->setPosition(t.x, t.y);
            sprite->setRotation(t.rotation);
            sprite->setScaleX(t.scaleX / atlas_->scale);
            sprite->setScaleY(t.scaleY / atlas_->scale);
            slot->addChild(sprite.get());
            state.displays.push_back(sprite);
        }
        slots_.push_back(std::move(state));
    }
    applyPose(0);
    return true;
}

std::vector<std::string> Armature::getAnimationNames() const {
    std::vector<std::string> names;
    for (const SkeletonAnimationData& a : armature_->animations)
        names.push_back(a.name);
    return names;
}

const SkeletonAnimationData* Armature::findAnimation(const std::string& name) const {
    if (armature_->animations.empty())
        return nullptr;
    if (name.empty())
        return &armature_->animations.front();
    for (const SkeletonAnimationData& a : armature_->animations) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

const SkeletonAnimationData* Armature::findAnimationOrWarn(const std::string& name) const {
    const SkeletonAnimationData* anim = findAnimation(name);
    if (!anim) {
        ENG_LOGW("skeleton", "armature \"%s\" has no animation \"%s\"", armature_->name.c_str(),
                 name.c_str());
    }
    return anim;
}

const std::string& Armature::getCurrentAnimation() const {
    static const std::string kNone;
    return animation_ ? animation_->name : kNone;
}

bool Armature::play(const std::string& animation, int playTimes) {
    const SkeletonAnimationData* anim = findAnimationOrWarn(animation);
    if (!anim)
        return false;
    animation_ = anim;
    playTimes_ = playTimes < 0 ? anim->playTimes : playTimes;
    playedTimes_ = 0;
    time_ = 0;
    playing_ = true;
    complete_ = false;
    applyPose(0);
    return true;
}

bool Armature::gotoAndStopByFrame(const std::string& animation, int frame) {
    const SkeletonAnimationData* anim = findAnimationOrWarn(animation);
    if (!anim)
        return false;
    animation_ = anim;
    playing_ = false;
    complete_ = false;
    int f = std::min(anim->duration, std::max(0, frame));
    time_ = static_cast<float>(f) / armature_->frameRate;
    applyPose(static_cast<float>(f));
    return true;
}

void Armature::stop() {
    playing_ = false;
}

void Armature::advance(float dt) {
    if (!playing_ || !animation_ || !(dt > 0))
        return;
    float length = static_cast<float>(animation_->duration) / armature_->frameRate;
    time_ += dt;
    bool finished = false;
    if (length <= 0) {
        playedTimes_ = std::max(1, playTimes_);
        finished = playTimes_ != 0;
        time_ = 0;
    } else {
        while (time_ >= length) {
            ++playedTimes_;
            if (playTimes_ != 0 && playedTimes_ >= playTimes_) {
                finished = true;
                time_ = length;
                break;
            }
            time_ -= length;
        }
    }
    applyPose(time_ * armature_->frameRate);
    if (finished) {
        playing_ = false;
        complete_ = true;
        if (onComplete_) {
            RefPtr<Armature> keep(this);
            auto callback = onComplete_;
            callback(this);
        }
    }
}

void Armature::applyPose(float frame) {
    if (animation_)
        frame = std::min(frame, static_cast<float>(animation_->duration));
    frame_ = frame;
    std::vector<SkeletonTransform> pose;
    pose.reserve(armature_->bones.size());
    for (const SkeletonBoneData& b : armature_->bones)
        pose.push_back(b.transform);
    std::vector<int> displays;
    std::vector<SkeletonColor> colors;
    for (const SkeletonSlotData& s : armature_->slots) {
        displays.push_back(s.displayIndex);
        colors.push_back(s.color);
    }
    if (animation_) {
        float u = 0;
        const SkeletonFrame* next = nullptr;
        for (const SkeletonBoneTimeline& tl : animation_->bones) {
            SkeletonTransform& t = pose[static_cast<size_t>(tl.bone)];
            if (const SkeletonFrame* f = locate(tl.translate, frame, u, next)) {
                t.x += next ? mix(f->x, next->x, u) : f->x;
                t.y += next ? mix(f->y, next->y, u) : f->y;
            }
            if (const SkeletonFrame* f = locate(tl.rotate, frame, u, next)) {
                t.rotation += next ? mix(f->x, next->x, u) : f->x;
            }
            if (const SkeletonFrame* f = locate(tl.scale, frame, u, next)) {
                t.scaleX *= next ? mix(f->x, next->x, u) : f->x;
                t.scaleY *= next ? mix(f->y, next->y, u) : f->y;
            }
        }
        for (const SkeletonSlotTimeline& tl : animation_->slots) {
            size_t s = static_cast<size_t>(tl.slot);
            if (const SkeletonFrame* f = locate(tl.display, frame, u, next))
                displays[s] = f->display;
            if (const SkeletonFrame* f = locate(tl.color, frame, u, next)) {
                const SkeletonColor& a = f->color;
                const SkeletonColor& b = next ? next->color : a;
                colors[s] = {mix(a.alpha, b.alpha, u), mix(a.red, b.red, u),
                             mix(a.green, b.green, u), mix(a.blue, b.blue, u)};
            }
        }
    }
    for (size_t i = 0; i < bones_.size(); ++i) {
        const SkeletonTransform& t = pose[i];
        Node* bone = bones_[i].get();
        bone->setPosition(t.x, t.y);
        bone->setRotation(t.rotation);
        bone->setScaleX(t.scaleX);
        bone->setScaleY(t.scaleY);
    }
    for (size_t s = 0; s < slots_.size(); ++s) {
        SlotState& state = slots_[s];
        int shown = displays[s];
        if (shown >= static_cast<int>(state.displays.size()))
            shown = -1;
        state.displayIndex = shown;
        for (size_t d = 0; d < state.displays.size(); ++d) {
            if (state.displays[d])
                state.displays[d]->setVisible(static_cast<int>(d) == shown);
        }
        const SkeletonColor& c = colors[s];
        state.node->setOpacity(toByte(c.alpha));
        state.node->setColor(Color3B(toByte(c.red), toByte(c.green), toByte(c.blue)));
    }
}

Node* Armature::getBone(const std::string& name) const {
    for (const RefPtr<Node>& b : bones_) {
        if (b->getName() == name)
            return b.get();
    }
    return nullptr;
}

Node* Armature::getSlot(const std::string& name) const {
    for (const SlotState& s : slots_) {
        if (s.node->getName() == name)
            return s.node.get();
    }
    return nullptr;
}

int Armature::getSlotDisplayIndex(const std::string& name) const {
    for (const SlotState& s : slots_) {
        if (s.node->getName() == name)
            return s.displayIndex;
    }
    return -2;
}

Sprite* Armature::getSlotDisplay(const std::string& name, int display) const {
    for (const SlotState& s : slots_) {
        if (s.node->getName() == name) {
            if (display < 0 || display >= static_cast<int>(s.displays.size()))
                return nullptr;
            return s.displays[static_cast<size_t>(display)].get();
        }
    }
    return nullptr;
}

void Armature::onEnter() {
    Node::onEnter();
    if (!isScheduled(kTimerKey))
        schedule([this](float dt) { advance(dt); }, 0, kTimerKey);
}

void Armature::onExit() {
    unschedule(kTimerKey);
    Node::onExit();
}

// Bones draw nothing themselves: the slots are drawn in the file's order, each through its own
// bone chain (the renderer takes transforms from the parent chain), and children the owner added
// to the armature keep the default order around them.
void Armature::visit(Renderer& renderer) {
    if (!isVisible())
        return;
    auto isBone = [this](const Node* n) {
        for (const RefPtr<Node>& b : bones_) {
            if (b.get() == n)
                return true;
        }
        return false;
    };
    std::vector<Node*> sorted = getSortedChildren();
    size_t i = 0;
    for (; i < sorted.size() && sorted[i]->getLocalZOrder() < 0; ++i) {
        if (!isBone(sorted[i]))
            sorted[i]->visit(renderer);
    }
    draw(renderer);
    for (const SlotState& slot : slots_) {
        // Drawn only while it still hangs below this armature through visible bones.
        const Node* n = slot.node->getParent();
        while (n && n != this && n->isVisible())
            n = n->getParent();
        if (n == this)
            slot.node->visit(renderer);
    }
    for (; i < sorted.size(); ++i) {
        if (!isBone(sorted[i]))
            sorted[i]->visit(renderer);
    }
}

}  // namespace eng
