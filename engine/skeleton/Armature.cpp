#include "engine/skeleton/Armature.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Texture.h"
#include "engine/skeleton/SkeletonMesh.h"

namespace eng {

namespace {

constexpr const char* kTimerKey = "eng.armature";
constexpr float kPi = 3.14159265358979f;
// A file may nest an armature in itself, many times over: nesting is bounded in depth, and the
// nested armatures below one top armature in number.
constexpr int kMaxDepth = 4;
constexpr int kMaxNestedInTree = 256;

// The y of a cubic bezier from (0, 0) to (1, 1) at x = u; control points in `c` as pairs, three
// more for each further piece.
float bezier(const std::vector<float>& c, float u) {
    // Four values in `c` make one piece of four points; ten make seven points, that is two pieces
    // sharing the fourth point. With too few points for a piece the loop never runs and the curve
    // is the straight line y = u.
    std::vector<Vec2> pts{Vec2(0, 0)};
    for (size_t i = 0; i + 1 < c.size(); i += 2)
        pts.emplace_back(c[i], c[i + 1]);
    pts.emplace_back(1, 1);
    for (size_t s = 0; s + 3 < pts.size(); s += 3) {
        const Vec2 &p0 = pts[s], &p1 = pts[s + 1], &p2 = pts[s + 2], &p3 = pts[s + 3];
        // Skips to the piece whose x range holds u. The last piece takes whatever is left, so
        // rounding at the end cannot fall through.
        if (u > p3.x && s + 4 < pts.size())
            continue;
        auto at = [](float a, float b, float c2, float d, float t) {
            float m = 1 - t;
            return m * m * m * a + 3 * m * m * t * b + 3 * m * t * t * c2 + t * t * t * d;
        };
        // x grows with t on exported curves: bisect for the t of u.
        float lo = 0, hi = 1;
        // Thirty halvings narrow t to about a billionth, which is finer than a float can show near
        // 1.
        for (int i = 0; i < 30; ++i) {
            float mid = 0.5f * (lo + hi);
            if (at(p0.x, p1.x, p2.x, p3.x, mid) < u)
                lo = mid;
            else
                hi = mid;
        }
        return at(p0.y, p1.y, p2.y, p3.y, 0.5f * (lo + hi));
    }
    return u;
}

// Maps linear progress to eased progress. A key without a tween stays at 0, so its value holds
// until the next key.
float ease(const SkeletonFrame& f, float u) {
    float v = u;
    switch (f.tween) {
        case SkeletonTween::None:
            return 0;
        case SkeletonTween::Linear:
            return u;
        case SkeletonTween::Curve:
            return bezier(f.curve, u);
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
    // easing sets how much of the curve is used: QuadIn at u = 0.5 gives v = 0.25, and an easing
    // of 0.5 makes that 0.5 - 0.25 * 0.5 = 0.375. Linear and Curve have returned before this and
    // ignore it.
    return u + (v - u) * f.easing;
}

// The key in force at `frame` and the progress towards the next one (0 without a tween).
const SkeletonFrame* locate(const std::vector<SkeletonFrame>& frames, float frame, float& u,
                            const SkeletonFrame*& next) {
    // Both outputs are reset on each call, so callers can share one pair of variables between
    // timelines without a stale `next` leaking through.
    u = 0;
    next = nullptr;
    if (frames.empty())
        return nullptr;
    size_t i = 0;
    // Keys must be sorted by start. A frame before the first key still gets the first key, and of
    // two keys with the same start the later wins.
    while (i + 1 < frames.size() && static_cast<float>(frames[i + 1].start) <= frame)
        ++i;
    const SkeletonFrame& f = frames[i];
    if (i + 1 < frames.size() && f.duration > 0 && f.tween != SkeletonTween::None) {
        // A key starting at 10 with duration 20 is a quarter done at frame 15. The clamp holds the
        // progress at 1 if the next key starts later than the duration says, and at 0 before the
        // first key.
        float p = (frame - static_cast<float>(f.start)) / static_cast<float>(f.duration);
        u = ease(f, std::min(1.0f, std::max(0.0f, p)));
        next = &frames[i + 1];
    }
    return &f;
}

float mix(float a, float b, float u) {
    return a + (b - a) * u;
}

SkeletonColor mixColor(const SkeletonColor& a, const SkeletonColor& b, float u) {
    SkeletonColor c;
    c.alpha = mix(a.alpha, b.alpha, u);
    c.red = mix(a.red, b.red, u);
    c.green = mix(a.green, b.green, u);
    c.blue = mix(a.blue, b.blue, u);
    c.alphaOffset = mix(a.alphaOffset, b.alphaOffset, u);
    c.redOffset = mix(a.redOffset, b.redOffset, u);
    c.greenOffset = mix(a.greenOffset, b.greenOffset, u);
    c.blueOffset = mix(a.blueOffset, b.blueOffset, u);
    return c;
}

bool sameMap(const AffineTransform& x, const AffineTransform& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

// The summed deform of one mesh display.
struct Deform {
    size_t slot = 0;
    const std::string* display = nullptr;
    std::vector<float> values;
};

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f));
}

float length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

// Turns `a` in [-pi, pi].
float wrapRadians(float a) {
    // fmod keeps the sign and leaves a value within one full turn, so a single correction is
    // enough: 1.5 pi becomes -0.5 pi.
    a = std::fmod(a, 2 * kPi);
    if (a > kPi)
        a -= 2 * kPi;
    if (a < -kPi)
        a += 2 * kPi;
    return a;
}

}  // namespace

// Makes a top-level armature, at nesting depth 0. The index is checked here because build() uses
// it directly; a null atlas is accepted, but then no sprite or mesh display can be made.
Armature* Armature::create(std::shared_ptr<const SkeletonData> data, size_t index,
                           std::shared_ptr<const SkeletonAtlas> atlas) {
    if (!data || index >= data->armatures.size())
        return nullptr;
    Armature* armature = createView<Armature>();
    if (armature && !armature->build(std::move(data), index, std::move(atlas), 0))
        return nullptr;
    return armature;
}

bool Armature::build(std::shared_ptr<const SkeletonData> data, size_t index,
                     std::shared_ptr<const SkeletonAtlas> atlas, int depth) {
    data_ = std::move(data);
    atlas_ = std::move(atlas);
    depth_ = depth;
    armature_ = &data_->armatures[index];
    setName(armature_->name);

    for (const SkeletonBoneData& b : armature_->bones) {
        Node* bone = Node::create();
        if (!bone)
            return false;
        bone->setName(b.name);
        Node* parent = b.parent >= 0 ? bones_[static_cast<size_t>(b.parent)].get() : this;
        parent->addChild(bone);
        boneIndex_.emplace(b.name, bones_.size());
        bones_.emplace_back(bone);
    }
    if (atlas_) {
        for (const std::string& page : atlas_->imagePaths)
            textures_.emplace_back(TextureCache::getInstance().addImage(page));
    }
    for (size_t s = 0; s < armature_->slots.size(); ++s) {
        const SkeletonSlotData& sd = armature_->slots[s];
        SlotState state;
        Node* slot = Node::create();
        if (!slot)
            return false;
        slot->setName(sd.name);
        bones_[static_cast<size_t>(sd.bone)]->addChild(slot, static_cast<int>(s));
        state.node.reset(slot);
        state.color = sd.color;
        slots_.push_back(std::move(state));
        if (!buildDisplays(s, sd.displays))
            return false;
        drawOrder_.push_back(s);
    }
    applyPose(0);
    return true;
}

Node* Armature::buildDisplay(const SkeletonDisplayData& dd, SkeletonMesh** mesh) {
    using Type = SkeletonDisplayData::Type;
    *mesh = nullptr;
    if (dd.type == Type::BoundingBox)
        return nullptr;
    if (dd.type == Type::Armature) {
        size_t index = data_->armatures.size();
        for (size_t i = 0; i < data_->armatures.size(); ++i) {
            if (data_->armatures[i].name == dd.path)
                index = i;
        }
        if (index == data_->armatures.size()) {
            ENG_LOGE(kAssetLogTag, "armature \"%s\": no armature \"%s\" to nest",
                     armature_->name.c_str(), dd.path.c_str());
            return nullptr;
        }
        if (depth_ >= kMaxDepth || *nestedInTree_ >= kMaxNestedInTree) {
            if (!reportedNesting_) {
                ENG_LOGE(kAssetLogTag,
                         "armature \"%s\": armature \"%s\" nested too deep or too often",
                         armature_->name.c_str(), dd.path.c_str());
                reportedNesting_ = true;
            }
            return nullptr;
        }
        ++*nestedInTree_;
        Armature* child = createView<Armature>();
        if (!child)
            return nullptr;
        child->nestedInTree_ = nestedInTree_;
        child->nested_ = true;
        if (!child->build(data_, index, atlas_, depth_ + 1))
            return nullptr;
        const std::string& first = child->armature_->defaultAnimation;
        if (!child->armature_->animations.empty())
            child->play(child->hasAnimation(first) ? first : "");
        child->setPosition(dd.transform.x, dd.transform.y);
        child->setTransformOverride(dd.transform.matrix());
        return child;
    }
    const SkeletonSubTexture* found = nullptr;
    if (atlas_) {
        auto it = atlas_->subTextures.find(dd.path);
        if (it != atlas_->subTextures.end())
            found = &it->second;
    }
    if (!found) {
        ENG_LOGE(kAssetLogTag, "armature \"%s\": no picture \"%s\" in the atlas",
                 armature_->name.c_str(), dd.path.c_str());
        return nullptr;
    }
    const SkeletonSubTexture& sub = *found;
    float storedW = sub.rotated ? sub.region.size.height : sub.region.size.width;
    float storedH = sub.rotated ? sub.region.size.width : sub.region.size.height;
    Texture* texture = sub.page < textures_.size() ? textures_[sub.page].get() : nullptr;
    if (!texture || sub.region.origin.x + storedW > texture->getPixelsWide() ||
        sub.region.origin.y + storedH > texture->getPixelsHigh()) {
        if (!reportedBadRect_) {
            ENG_LOGE(kAssetLogTag, "atlas picture \"%s\" is smaller than its sub-textures",
                     atlas_->imagePaths[sub.page].c_str());
            reportedBadRect_ = true;
        }
        return nullptr;
    }
    if (dd.type == Type::Mesh) {
        *mesh = SkeletonMesh::create(&dd.mesh, texture, sub.region, sub.rotated, this);
        if (*mesh)
            (*mesh)->setName(dd.name);
        return *mesh;
    }
    Sprite* sprite = Sprite::createWithTexture(texture, sub.region, sub.rotated);
    if (!sprite)
        return nullptr;
    sprite->setName(dd.name);
    float w = sub.region.size.width, h = sub.region.size.height;
    if (sub.trimmed && w > 0 && h > 0) {
        // The display's pivot is the centre of the untrimmed picture.
        sprite->setAnchorPoint(Vec2((sub.frame.size.width * 0.5f + sub.frame.origin.x) / w,
                                    (h - sub.frame.size.height * 0.5f - sub.frame.origin.y) / h));
    }
    SkeletonTransform t = dd.transform;
    t.scaleX /= atlas_->scale;
    t.scaleY /= atlas_->scale;
    sprite->setPosition(t.x, t.y);
    sprite->setRotation(t.rotation);
    sprite->setScaleX(t.scaleX);
    sprite->setScaleY(t.scaleY);
    if (t.skew != 0)
        sprite->setTransformOverride(t.matrix());
    return sprite;
}

bool Armature::buildDisplays(size_t s, const std::vector<SkeletonDisplayData>& displays) {
    SlotState& state = slots_[s];
    for (const RefPtr<Node>& d : state.displays) {
        if (auto* nested = dynamic_cast<Armature*>(d.get()))
            *nestedInTree_ -= 1 + nested->countNested();
        if (d)
            d->removeFromParent();
    }
    state.displays.clear();
    state.meshes.clear();
    state.names.clear();
    const BlendMode blend = armature_->slots[s].blend;
    for (const SkeletonDisplayData& dd : displays) {
        SkeletonMesh* mesh = nullptr;
        RefPtr<Node> node(buildDisplay(dd, &mesh));
        if (node) {
            if (auto* sprite = dynamic_cast<Sprite*>(node.get()))
                sprite->setBlendMode(blend);
            if (mesh)
                mesh->setBlendMode(blend);
            state.node->addChild(node.get());
        }
        state.displays.push_back(node);
        state.meshes.push_back(mesh);
        state.names.push_back(dd.name);
    }
    return true;
}

bool Armature::setSkin(const std::string& name) {
    const std::vector<SkeletonSkinData>& skins = armature_->skins;
    const SkeletonSkinData* skin = nullptr;
    for (const SkeletonSkinData& s : skins) {
        if (s.name == name || (name.empty() && &s == &skins.front()))
            skin = &s;
    }
    if (!skin) {
        ENG_LOGW("skeleton", "armature \"%s\" has no skin \"%s\"", armature_->name.c_str(),
                 name.c_str());
        return false;
    }
    for (size_t s = 0; s < slots_.size(); ++s) {
        auto it = skin->slots.find(static_cast<int>(s));
        buildDisplays(s, it != skin->slots.end() ? it->second : armature_->slots[s].displays);
    }
    skin_ = name;
    applyPose(frame_);
    return true;
}

int Armature::countNested() const {
    int n = 0;
    for (const SlotState& slot : slots_) {
        for (const RefPtr<Node>& d : slot.displays) {
            if (auto* nested = dynamic_cast<const Armature*>(d.get()))
                n += 1 + nested->countNested();
        }
    }
    return n;
}

std::vector<std::string> Armature::getAnimationNames() const {
    std::vector<std::string> names;
    for (const SkeletonAnimationData& a : armature_->animations)
        names.push_back(a.name);
    return names;
}

// An empty name means the first animation. The result points into data_ and must not outlive it.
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
    // The static string gives the returned reference something to refer to after the call when no
    // animation is set.
    static const std::string kNone;
    return animation_ ? animation_->name : kNone;
}

bool Armature::play(const std::string& animation, int playTimes) {
    const SkeletonAnimationData* anim = findAnimationOrWarn(animation);
    if (!anim)
        return false;
    animation_ = anim;
    ++generation_;
    playTimes_ = playTimes < 0 ? anim->playTimes : playTimes;
    playedTimes_ = 0;
    time_ = 0;
    position_ = -1;  // keys on the first frame are delivered by the first step
    playing_ = true;
    complete_ = false;
    fadingIn_ = false;
    fadingOut_.clear();
    applyPose(0);
    return true;
}

bool Armature::fadeIn(const std::string& animation) {
    const SkeletonAnimationData* anim = findAnimationOrWarn(animation);
    if (!anim)
        return false;
    // A handful of overlapping fades is plenty; the oldest, least weighty, go first.
    constexpr size_t kMaxFading = 8;
    for (Fading& f : fadingOut_)
        f.seconds = anim->fadeInTime;
    if (animation_)
        fadingOut_.push_back({animation_, frame_, fadeWeight(), anim->fadeInTime});
    if (fadingOut_.size() > kMaxFading)
        fadingOut_.erase(fadingOut_.begin());
    animation_ = anim;
    ++generation_;
    playTimes_ = anim->playTimes;
    playedTimes_ = 0;
    time_ = 0;
    frame_ = 0;
    position_ = -1;
    playing_ = true;
    complete_ = false;
    fadingIn_ = true;
    fadeInTime_ = 0;
    fadeInTotal_ = anim->fadeInTime;
    return true;
}

float Armature::fadeWeight() const {
    if (!fadingIn_ || !(fadeInTotal_ > 0))
        return 1;
    return std::min(1.0f, fadeInTime_ / fadeInTotal_);
}

bool Armature::gotoAndStopByFrame(const std::string& animation, int frame) {
    const SkeletonAnimationData* anim = findAnimationOrWarn(animation);
    if (!anim)
        return false;
    animation_ = anim;
    ++generation_;
    playing_ = false;
    complete_ = false;
    fadingIn_ = false;
    fadingOut_.clear();
    // A frame as the file counts them.
    float f = std::min(anim->duration, static_cast<float>(std::max(0, frame)) * anim->stretch);
    time_ = f / armature_->frameRate;
    applyPose(f);
    return true;
}

void Armature::stop() {
    // The generation is left as it is, so when a handler calls this, the remaining events of the
    // same step still arrive.
    playing_ = false;
}

Armature* Armature::shownNested(size_t slot) const {
    const SlotState& state = slots_[slot];
    if (state.displayIndex < 0 || state.displayIndex >= static_cast<int>(state.displays.size()))
        return nullptr;
    return dynamic_cast<Armature*>(state.displays[static_cast<size_t>(state.displayIndex)].get());
}

void Armature::playOnNested(const SkeletonEvent& action) {
    for (size_t s = 0; s < slots_.size(); ++s) {
        const SkeletonSlotData& slot = armature_->slots[s];
        bool named = action.slot.empty()
                         ? armature_->bones[static_cast<size_t>(slot.bone)].name == action.bone
                         : slot.name == action.slot;
        if (!named)
            continue;
        RefPtr<Armature> child(shownNested(s));
        if (child)
            child->fadeIn(action.name);
    }
}

bool Armature::deliverEvents(double from, double to, std::vector<const SkeletonEvent*>& own) {
    const SkeletonAnimationData* anim = animation_;
    if (anim->events.empty() || !(to > from))
        return true;
    const double length = anim->duration;
    const unsigned generation = generation_;
    RefPtr<Armature> keep(this);
    // Actions on nested armatures play once the step's keys are delivered, in their order.
    std::vector<const SkeletonEvent*> nested;
    auto pass = [&](const SkeletonEvent& e) {
        if (e.type == SkeletonEvent::Type::Action)
            (e.slot.empty() && e.bone.empty() ? own : nested).push_back(&e);
        if (onEvent_) {
            auto callback = onEvent_;
            callback(this, e);
        }
        return generation_ == generation;
    };
    bool kept = true;
    if (length <= 0) {
        // Without length, the keys are passed once, by the first step.
        for (size_t i = 0; from < 0 && kept && i < anim->events.size(); ++i)
            kept = pass(anim->events[i]);
    } else {
        // Whole plays passed in one step are bounded: a long stall delivers a play's keys once.
        // The last play ends on its last frame: no next play begins there.
        double play = std::max({0.0, std::floor(from / length), std::floor(to / length) - 1});
        for (; kept && play * length <= to && (playTimes_ == 0 || play < playTimes_); play += 1) {
            for (size_t i = 0; kept && i < anim->events.size(); ++i) {
                double at = play * length + anim->events[i].frame;
                if (at > from && at <= to)
                    kept = pass(anim->events[i]);
            }
        }
    }
    for (const SkeletonEvent* a : nested)
        playOnNested(*a);
    return kept;
}

void Armature::advance(float dt) {
    if (!(dt > 0))
        return;
    RefPtr<Armature> keep(this);
    advanceAnimation(dt);
    for (size_t s = 0; s < slots_.size(); ++s) {
        RefPtr<Armature> child(shownNested(s));
        if (child)
            child->advance(dt);
    }
}

void Armature::advanceAnimation(float dt) {
    if (!animation_ || (!playing_ && fadingOut_.empty()))
        return;
    for (Fading& f : fadingOut_)
        f.weight = f.seconds > 0 ? f.weight - dt / f.seconds : 0;
    fadingOut_.erase(std::remove_if(fadingOut_.begin(), fadingOut_.end(),
                                    [](const Fading& f) { return !(f.weight > 0); }),
                     fadingOut_.end());
    if (!playing_) {
        applyPose(frame_);
        return;
    }
    // While it fades in the playhead waits at the start; the step ending the fade moves it.
    if (fadingIn_) {
        // The fade runs on the animation's own clock, slowed by its 4.5 scale as its frames are.
        fadeInTime_ += dt / animation_->stretch;
        if (fadeInTime_ >= fadeInTotal_)
            fadingIn_ = false;
    }
    const float step = fadingIn_ ? 0 : dt;
    float length = static_cast<float>(animation_->duration) / armature_->frameRate;
    const double start = position_;
    time_ += step;
    bool finished = false;
    if (fadingIn_) {
        // Nothing played yet.
    } else if (length <= 0) {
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
    // A finished play stands on its last frame exactly, whatever the rounding of its time.
    double frames = static_cast<double>(animation_->duration);
    position_ = finished
                    ? std::max(1, playedTimes_) * frames
                    : playedTimes_ * frames + static_cast<double>(time_) * armature_->frameRate;
    applyPose(time_ * armature_->frameRate);
    std::vector<const SkeletonEvent*> own;
    if (!deliverEvents(start, position_, own))
        return;
    // An action of the animation itself hands the armature over to the animation it names: a
    // play with a count ends there, completed.
    const bool counted = playTimes_ != 0;
    bool handedOver = false;
    for (const SkeletonEvent* a : own)
        handedOver = fadeIn(a->name) || handedOver;
    if (handedOver)
        finished = counted;
    if (finished) {
        playing_ = handedOver;
        complete_ = true;
        if (onComplete_) {
            RefPtr<Armature> keep(this);
            auto callback = onComplete_;
            callback(this);
        }
    }
}

// A bone that takes the parent's scale takes its whole map. One that does not is composed from
// angles: the parent's map places its origin, its own rotation turns on from the parent's x
// axis (backwards, with its y axis flipped by a further half turn of skew, under a mirroring
// parent), and its own skew and scale stand; without the rotation too, its own angles stand. One
// that takes the scale but not the rotation first turns back by the parent's rotation, where
// the parent's x scale is negative the rotation that keeps it so, not the direction of its axis.
void Armature::computeWorlds(const std::vector<SkeletonTransform>& locals,
                             std::vector<AffineTransform>& worlds) {
    constexpr float kDeg = 180.0f / kPi;
    worlds.resize(locals.size());
    std::vector<char> negativeX(locals.size(), 0);  // the bone's x scale, as composed
    surfaces_.resize(locals.size());
    surfaceInputs_.resize(locals.size());
    for (size_t i = 0; i < locals.size(); ++i) {
        const SkeletonBoneData& b = armature_->bones[i];
        if (b.surface) {
            placeSurface(i, worlds);
            worlds[i] = surfaces_[i].getTransform();
            continue;
        }
        SkeletonTransform local = locals[i];
        negativeX[i] = local.scaleX < 0;
        if (b.parent < 0) {
            worlds[i] = local.matrix();
            continue;
        }
        const size_t p = static_cast<size_t>(b.parent);
        // A surface places what is on it by the map of the lattice's cell the origin lies in,
        // and passes on its own turn but not its stretch.
        const bool onSurface = armature_->bones[p].surface;
        const AffineTransform parent =
            onSurface ? surfaces_[p].mapAt(Vec2(local.x, local.y)) : worlds[p];
        // The direction of the parent's x axis, clockwise.
        const float axis = std::atan2(-worlds[p].b, worlds[p].a) * kDeg;
        if (b.inheritScale && !onSurface) {
            if (!b.inheritRotation)
                local.rotation -= negativeX[p] ? axis - 180 : axis;
            worlds[i] = parent.after(local.matrix());
            negativeX[i] = negativeX[i] && worlds[i].a < 0;
            continue;
        }
        Vec2 origin = parent.apply(Vec2(local.x, local.y));
        if (b.inheritRotation) {
            if (parent.determinant() < 0) {
                local.rotation = axis - local.rotation;
                local.skew += 180;
            } else {
                local.rotation += axis;
            }
        }
        local.x = origin.x;
        local.y = origin.y;
        worlds[i] = local.matrix();
    }
}

// A surface's lattice, offset by its deform, in the armature's space: through its parent bone's
// map, or bent by its parent surface point by point.
void Armature::placeSurface(size_t bone, const std::vector<AffineTransform>& worlds) {
    const SkeletonBoneData& b = armature_->bones[bone];
    const std::vector<float>& offset = surfaceDeforms_[bone];
    // Placed anew only when its offsets or its parent moved: most of a file's surfaces stand
    // still in most of its animations.
    SurfaceInputs& was = surfaceInputs_[bone];
    AffineTransform parentMap;
    uint64_t parentVersion = 0;
    if (b.parent >= 0) {
        const size_t parent = static_cast<size_t>(b.parent);
        if (armature_->bones[parent].surface)
            parentVersion = surfaces_[parent].getVersion();
        else
            parentMap = worlds[parent];
    }
    if (was.placed && was.parentVersion == parentVersion && sameMap(was.parent, parentMap) &&
        was.offset == offset) {
        return;
    }
    was.placed = true;
    was.parent = parentMap;
    was.parentVersion = parentVersion;
    was.offset = offset;
    std::vector<Vec2> points;
    points.reserve(b.vertices.size() / 2);
    for (size_t i = 0; i + 1 < b.vertices.size(); i += 2) {
        Vec2 p(b.vertices[i], b.vertices[i + 1]);
        if (i + 1 < offset.size())
            p += Vec2(offset[i], offset[i + 1]);
        if (b.parent >= 0) {
            const size_t parent = static_cast<size_t>(b.parent);
            p = armature_->bones[parent].surface ? surfaces_[parent].apply(p)
                                                 : worlds[parent].apply(p);
        }
        points.push_back(p);
    }
    SkeletonSurface& surface = surfaces_[bone];
    if (surface.getSegmentX() != b.segmentX || surface.getSegmentY() != b.segmentY)
        surface = SkeletonSurface(b.segmentX, b.segmentY);
    surface.setPoints(std::move(points));
}

// Inverse kinematics, after the animation: a one-bone constraint turns its bone's x axis to the
// target; a two-bone one first turns the parent so that the child's end can reach the target
// with the joint bent the given way, then aims the child. The weight blends the turns.
void Armature::solveIk(std::vector<SkeletonTransform>& locals,
                       std::vector<AffineTransform>& worlds) {
    // A turn of `radians` counter-clockwise in the armature's space, as a change of the bone's
    // own clockwise rotation (its parent may mirror).
    auto turn = [&](size_t bone, float radians) {
        int parent = armature_->bones[bone].parent;
        float mirror =
            parent >= 0 && worlds[static_cast<size_t>(parent)].determinant() < 0 ? -1.0f : 1.0f;
        // Rotation is stored in clockwise degrees, hence the minus sign. All worlds are recomputed
        // at once, because the next turn or constraint measures from them.
        locals[bone].rotation -= mirror * radians * 180.0f / kPi;
        computeWorlds(locals, worlds);
    };
    auto aim = [&](size_t bone, Vec2 target, float weight) {
        const AffineTransform& w = worlds[bone];
        float current = std::atan2(w.b, w.a);
        float wanted = std::atan2(target.y - w.ty, target.x - w.tx);
        // Wrapping picks the short way round before the weight is applied; otherwise half the
        // weight could turn the bone away from the target.
        turn(bone, wrapRadians(wanted - current) * weight);
    };
    for (const SkeletonIkData& ik : armature_->iks) {
        size_t end = static_cast<size_t>(ik.bone);
        const AffineTransform& t = worlds[static_cast<size_t>(ik.target)];
        // Copied before any turn, so the goal stays put even if the target bone hangs below one
        // that moves. Later constraints see the result of earlier ones.
        Vec2 target(t.tx, t.ty);
        if (ik.twoBones) {
            // A two-bone constraint needs a bone that has a parent.
            size_t parent = static_cast<size_t>(armature_->bones[end].parent);
            const AffineTransform& p = worlds[parent];
            const AffineTransform& c = worlds[end];
            float l1 = length(c.tx - p.tx, c.ty - p.ty);
            float l2 = armature_->bones[end].length * length(c.a, c.b);
            float d = length(target.x - p.tx, target.y - p.ty);
            if (l1 > 0 && d > 0) {
                // The law of cosines gives the angle at the parent. Lengths 3 and 4 with the
                // target at 5 give (9 + 25 - 16) / 30 = 0.6, about 53 degrees. With the target at
                // 10 it gives 1.55, which is clamped to 1 and points the bone straight at it.
                float cosine = (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d);
                float joint = std::acos(std::min(1.0f, std::max(-1.0f, cosine)));
                // A clockwise bend at the joint lifts the parent counter-clockwise of the line.
                float line = std::atan2(target.y - p.ty, target.x - p.tx);
                float wanted = line + (ik.bendPositive ? joint : -joint);
                // Measured to the child's origin instead of along the parent's x axis, as the
                // child need not lie on that axis.
                float current = std::atan2(c.ty - p.ty, c.tx - p.tx);
                turn(parent, wrapRadians(wanted - current) * ik.weight);
            }
        }
        aim(end, target, ik.weight);
    }
}

float Armature::timelineFrame(const SkeletonBoneTimeline& timeline, float frame) const {
    if (timeline.timeOffset == 0 && timeline.timeScale == 1)
        return frame;
    const double duration = animation_->duration;
    if (duration <= 0)
        return 0;
    // Its own time runs over all plays, wrapping within the animation, until the last play ends.
    const double played = playing_ || complete_ ? std::max(position_, double{frame}) : frame;
    double at = played / timeline.timeScale + timeline.timeOffset * duration;
    if (playTimes_ > 0 && at >= playTimes_ * duration)
        return static_cast<float>(duration);
    at = std::fmod(at, duration);
    return static_cast<float>(at < 0 ? at + duration : at);
}

// An animation and the ones its blend tree holds. As the runtime plays a tree, each animation
// in it plays once however many hold it, stopped: where a progress key puts it, blended by the
// parameter a parameter key gives it, weighing the weight a weight key or its blend gives it
// times the weight of what holds its progress (else of the first to hold it).
void Armature::addParts(const SkeletonAnimationData& root, float frame, float weight, bool control,
                        std::vector<Part>& parts) const {
    constexpr size_t kMaxTree = 1024;
    if (root.links.empty()) {
        parts.push_back({&root, frame, weight, control});
        return;
    }
    struct Node {
        const SkeletonAnimationData* animation = nullptr;
        float frame = 0, weight = 1, parameter = 0, x = 0, result = 0;
        int parent = -1;
        std::vector<int> holders;
    };
    const std::vector<SkeletonAnimationData>& all = armature_->animations;
    std::vector<int> nodeOf(all.size(), -1);
    std::vector<Node> nodes(1);
    nodes[0].animation = &root;
    nodes[0].frame = frame;
    // Started depth first, as the runtime starts them.
    std::function<void(int)> start = [&](int n) {
        for (const SkeletonAnimationLink& link : nodes[static_cast<size_t>(n)].animation->links) {
            const size_t a = static_cast<size_t>(link.animation);
            int& held = nodeOf[a];
            if (&all[a] == &root)
                continue;
            const bool fresh = held < 0;
            if (fresh) {
                if (nodes.size() >= kMaxTree)
                    continue;
                held = static_cast<int>(nodes.size());
                nodes.emplace_back();
                nodes.back().animation = &all[a];
                nodes.back().parent = n;
                if (nodes[static_cast<size_t>(n)].animation->blendByParameter)
                    nodes.back().weight = 0;
            }
            Node& child = nodes[static_cast<size_t>(held)];
            if (std::find(child.holders.begin(), child.holders.end(), n) == child.holders.end())
                child.holders.push_back(n);
            if (link.kind == SkeletonAnimationLink::Kind::Progress) {
                child.parent = n;
                child.x = link.x;
            }
            if (fresh)
                start(held);
        }
    };
    start(0);
    // Each after all that hold it.
    std::vector<int> order, waiting(nodes.size(), 0);
    for (size_t n = 0; n < nodes.size(); ++n)
        waiting[n] = static_cast<int>(nodes[n].holders.size());
    std::vector<std::vector<int>> held(nodes.size());
    for (size_t n = 0; n < nodes.size(); ++n) {
        for (int h : nodes[n].holders)
            held[static_cast<size_t>(h)].push_back(static_cast<int>(n));
    }
    for (size_t n = 0; n < nodes.size(); ++n) {
        if (waiting[n] == 0)
            order.push_back(static_cast<int>(n));
    }
    for (size_t k = 0; k < order.size(); ++k) {
        for (int c : held[static_cast<size_t>(order[k])]) {
            if (--waiting[static_cast<size_t>(c)] == 0)
                order.push_back(c);
        }
    }
    float u = 0;
    const SkeletonFrame* next = nullptr;
    for (int index : order) {
        Node& n = nodes[static_cast<size_t>(index)];
        n.result = n.parent < 0 ? weight : n.weight * nodes[static_cast<size_t>(n.parent)].result;
        if (n.result > 0)
            parts.push_back({n.animation, n.frame, n.result, control});
        for (const SkeletonAnimationLink& link : n.animation->links) {
            const int target = nodeOf[static_cast<size_t>(link.animation)];
            if (target < 0)
                continue;
            Node& t = nodes[static_cast<size_t>(target)];
            const SkeletonFrame* f = locate(link.frames, n.frame, u, next);
            const float value = f ? (next ? mix(f->x, next->x, u) : f->x) : 0;
            switch (link.kind) {
                case SkeletonAnimationLink::Kind::Progress:
                    t.frame = value * t.animation->duration;
                    break;
                case SkeletonAnimationLink::Kind::Weight:
                    t.weight = f ? value : 1;
                    break;
                case SkeletonAnimationLink::Kind::Parameter:
                    t.parameter = value;
                    break;
            }
        }
        if (!n.animation->blendByParameter)
            continue;
        // The nearest placed at or below the parameter and the nearest above, by nearness; as
        // the runtime has it, one on a side alone weighs by a distance of 100 on the other.
        Node* left = nullptr;
        Node* right = nullptr;
        float toLeft = 100, toRight = 100;
        for (int c : held[static_cast<size_t>(index)]) {
            Node& child = nodes[static_cast<size_t>(c)];
            if (child.parent != index)
                continue;
            const float d = n.parameter - child.x;
            if (d >= 0 && d < toLeft) {
                toLeft = d;
                left = &child;
            } else if (d < 0 && -d < toRight) {
                toRight = -d;
                right = &child;
            }
        }
        if (left) {
            left->weight = toRight / (toLeft + toRight);
            if (right)
                right->weight = 1 - left->weight;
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
    std::vector<size_t> order(slots_.size());
    for (size_t s = 0; s < order.size(); ++s)
        order[s] = s;
    float u = 0;
    const SkeletonFrame* next = nullptr;
    // Bone offsets and deforms: the weighted sum over the animations fading out and the current
    // one (a scale offset is its factor less 1).
    std::vector<SkeletonTransform> offsets(pose.size(), SkeletonTransform{0, 0, 0, 0, 0, 0});
    std::vector<Deform> deforms;
    surfaceDeforms_.resize(pose.size());
    for (std::vector<float>& d : surfaceDeforms_)
        d.clear();
    std::vector<float> alphas, zIndices;
    for (const SkeletonSlotData& sd : armature_->slots) {
        alphas.push_back(sd.alpha);
        zIndices.push_back(static_cast<float>(sd.zIndex));
    }
    std::vector<bool> alphaKeyed(alphas.size(), false), zKeyed(alphas.size(), false);
    // A weighted key value summed into `sum`, the first weight replacing what stood.
    auto add = [&](const std::vector<SkeletonFrame>& frames, float at, float w, float& sum,
                   std::vector<bool>::reference keyed) {
        if (const SkeletonFrame* f = locate(frames, at, u, next)) {
            float v = w * (next ? mix(f->x, next->x, u) : f->x);
            sum = keyed ? sum + v : v;
            keyed = true;
        }
    };
    auto blend = [&](const SkeletonAnimationData& anim, float at, float w) {
        for (const SkeletonBoneTimeline& tl : anim.bones) {
            SkeletonTransform& t = offsets[static_cast<size_t>(tl.bone)];
            const float tat = timelineFrame(tl, at);
            if (const SkeletonFrame* f = locate(tl.translate, tat, u, next)) {
                t.x += w * (next ? mix(f->x, next->x, u) : f->x);
                t.y += w * (next ? mix(f->y, next->y, u) : f->y);
            }
            if (const SkeletonFrame* f = locate(tl.rotate, tat, u, next)) {
                // Turns blend the short way round.
                const float turn = next ? mix(f->x, next->x, u) : f->x;
                t.rotation += w == 1 ? turn : w * wrapDegrees(turn);
                t.skew += w * (next ? mix(f->y, next->y, u) : f->y);
            }
            if (const SkeletonFrame* f = locate(tl.scale, tat, u, next)) {
                t.scaleX += w * ((next ? mix(f->x, next->x, u) : f->x) - 1);
                t.scaleY += w * ((next ? mix(f->y, next->y, u) : f->y) - 1);
            }
        }
        for (const SkeletonBoneTimeline& tl : anim.bones) {
            const SkeletonFrame* f = locate(tl.surface, at, u, next);
            if (!f)
                continue;
            std::vector<float>& sum = surfaceDeforms_[static_cast<size_t>(tl.bone)];
            sum.resize(std::max(sum.size(), f->deform.size()), 0.0f);
            for (size_t i = 0; i < f->deform.size(); ++i) {
                sum[i] +=
                    w * (next && i < next->deform.size() ? mix(f->deform[i], next->deform[i], u)
                                                         : f->deform[i]);
            }
        }
        for (const SkeletonSlotTimeline& tl : anim.slots) {
            const size_t s = static_cast<size_t>(tl.slot);
            add(tl.alpha, at, w, alphas[s], alphaKeyed[s]);
            add(tl.zIndex, at, w, zIndices[s], zKeyed[s]);
        }
        for (const SkeletonDeformTimeline& tl : anim.deforms) {
            const SkeletonFrame* f = locate(tl.frames, at, u, next);
            if (!f)
                continue;
            auto it = std::find_if(deforms.begin(), deforms.end(), [&](const Deform& d) {
                return d.slot == static_cast<size_t>(tl.slot) && *d.display == tl.display;
            });
            if (it == deforms.end())
                it = deforms.insert(deforms.end(),
                                    Deform{static_cast<size_t>(tl.slot), &tl.display, {}});
            it->values.resize(std::max(it->values.size(), f->deform.size()), 0.0f);
            for (size_t i = 0; i < f->deform.size(); ++i) {
                float v = next && i < next->deform.size() ? mix(f->deform[i], next->deform[i], u)
                                                          : f->deform[i];
                it->values[i] += w * v;
            }
        }
    };
    std::vector<Part> parts;
    for (const Fading& f : fadingOut_)
        addParts(*f.animation, f.frame, f.weight, false, parts);
    if (animation_)
        addParts(*animation_, frame, fadeWeight(), true, parts);
    for (const Part& part : parts)
        blend(*part.animation, part.frame, part.weight);
    for (size_t i = 0; i < pose.size(); ++i) {
        const SkeletonTransform& o = offsets[i];
        pose[i].x += o.x;
        pose[i].y += o.y;
        pose[i].rotation += o.rotation;
        pose[i].skew += o.skew;
        pose[i].scaleX *= 1 + o.scaleX;
        pose[i].scaleY *= 1 + o.scaleY;
    }
    // Displays and colours are the playing animation's, and its tree's, the later in the tree
    // over the earlier.
    for (const Part& part : parts) {
        if (!part.control)
            continue;
        for (const SkeletonSlotTimeline& tl : part.animation->slots) {
            size_t s = static_cast<size_t>(tl.slot);
            if (const SkeletonFrame* f = locate(tl.display, part.frame, u, next))
                displays[s] = f->display;
            if (const SkeletonFrame* f = locate(tl.color, part.frame, u, next))
                colors[s] = mixColor(f->color, next ? next->color : f->color, u);
        }
    }
    if (animation_) {
        // Draw order: each listed slot moves by its offset, the rest keep their order around.
        if (const SkeletonFrame* f = locate(animation_->zOrder, frame, u, next)) {
            const size_t n = slots_.size();
            std::vector<long> placed(n, -1);
            std::vector<bool> moved(n, false);
            for (size_t i = 0; i + 1 < f->zOrder.size(); i += 2) {
                long slot = f->zOrder[i];
                long to = slot + f->zOrder[i + 1];
                if (slot < 0 || slot >= static_cast<long>(n) || to < 0 ||
                    to >= static_cast<long>(n) || placed[static_cast<size_t>(to)] >= 0 ||
                    moved[static_cast<size_t>(slot)]) {
                    continue;
                }
                placed[static_cast<size_t>(to)] = slot;
                moved[static_cast<size_t>(slot)] = true;
            }
            size_t rest = 0;
            for (size_t i = 0; i < n; ++i) {
                if (placed[i] >= 0) {
                    order[i] = static_cast<size_t>(placed[i]);
                    continue;
                }
                while (rest < n && moved[rest])
                    ++rest;
                order[i] = rest < n ? rest++ : i;
            }
        }
    }
    // Slots of a higher z index are drawn later, whatever their order; the order holds among
    // equal ones (the runtime sorts by z index times 1000 plus the place in the order).
    {
        std::vector<std::pair<float, size_t>> keyed;
        for (size_t i = 0; i < order.size(); ++i)
            keyed.emplace_back(zIndices[order[i]] * 1000 + static_cast<float>(i), order[i]);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = keyed[i].second;
    }
    computeWorlds(pose, worlds_);
    if (!armature_->iks.empty())
        solveIk(pose, worlds_);
    for (size_t i = 0; i < bones_.size(); ++i) {
        const SkeletonTransform& t = pose[i];
        const SkeletonBoneData& b = armature_->bones[i];
        Node* bone = bones_[i].get();
        bone->setPosition(t.x, t.y);
        bone->setRotation(t.rotation);
        bone->setScaleX(t.scaleX);
        bone->setScaleY(t.scaleY);
        const bool bent =
            b.surface || (b.parent >= 0 && armature_->bones[static_cast<size_t>(b.parent)].surface);
        if (t.skew == 0 && b.inheritRotation && b.inheritScale && !bent) {
            bone->clearTransformOverride();
        } else if (b.parent >= 0 && worlds_[static_cast<size_t>(b.parent)].isInvertible()) {
            bone->setTransformOverride(
                worlds_[static_cast<size_t>(b.parent)].inverted().after(worlds_[i]));
        } else {
            bone->setTransformOverride(b.surface ? worlds_[i] : t.matrix());
        }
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
        // A colour fades in by the fourth power of the fade's progress, from where it stood.
        const SkeletonColor& c = state.color =
            fadingIn_ ? mixColor(state.color, colors[s], std::pow(fadeWeight(), 4.0f)) : colors[s];
        state.node->setOpacity(toByte(c.alpha * std::min(1.0f, alphas[s])));
        state.node->setColor(Color3B(toByte(c.red), toByte(c.green), toByte(c.blue)));
        auto offset = [](float v) { return static_cast<int>(std::lround(v * 255)); };
        for (const RefPtr<Node>& d : state.displays) {
            if (auto* sprite = dynamic_cast<Sprite*>(d.get())) {
                sprite->setColorOffset(offset(c.redOffset), offset(c.greenOffset),
                                       offset(c.blueOffset), offset(c.alphaOffset));
            }
        }
        // Only the shown mesh is posed (a hidden one is when it is shown).
        if (state.displayIndex < 0 || !state.meshes[static_cast<size_t>(state.displayIndex)])
            continue;
        static const std::vector<float> kNone;
        const size_t d = static_cast<size_t>(state.displayIndex);
        auto it = std::find_if(deforms.begin(), deforms.end(), [&](const Deform& x) {
            return x.slot == s && *x.display == state.names[d];
        });
        const size_t bone = static_cast<size_t>(armature_->slots[s].bone);
        state.meshes[d]->update(worlds_, it != deforms.end() ? it->values : kNone,
                                armature_->bones[bone].surface ? &surfaces_[bone] : nullptr);
    }
    drawOrder_ = std::move(order);
}

Node* Armature::getBone(const std::string& name) const {
    auto it = boneIndex_.find(name);
    return it != boneIndex_.end() ? bones_[it->second].get() : nullptr;
}

AffineTransform Armature::getBoneTransform(const std::string& name) const {
    auto it = boneIndex_.find(name);
    return it != boneIndex_.end() ? worlds_[it->second] : AffineTransform();
}

Node* Armature::getSlot(const std::string& name) const {
    for (const SlotState& s : slots_) {
        if (s.node->getName() == name)
            return s.node.get();
    }
    return nullptr;
}

// Returns -2 for an unknown slot, which keeps it apart from the -1 of a slot whose index was
// beyond its displays.
int Armature::getSlotDisplayIndex(const std::string& name) const {
    for (const SlotState& s : slots_) {
        if (s.node->getName() == name)
            return s.displayIndex;
    }
    return -2;
}

// Null may mean an unknown slot, an index out of range or a display that could not be made.
Node* Armature::getSlotDisplayNode(const std::string& name, int display) const {
    for (const SlotState& s : slots_) {
        if (s.node->getName() == name) {
            if (display < 0 || display >= static_cast<int>(s.displays.size()))
                return nullptr;
            return s.displays[static_cast<size_t>(display)].get();
        }
    }
    return nullptr;
}

// Meshes and nested armatures give null here, since they are not sprites; getSlotDisplayNode()
// returns them.
Sprite* Armature::getSlotDisplay(const std::string& name, int display) const {
    return dynamic_cast<Sprite*>(getSlotDisplayNode(name, display));
}

// Names come in the sequence visit() draws them, so the last one ends up on top.
std::vector<std::string> Armature::getDrawOrder() const {
    std::vector<std::string> names;
    for (size_t s : drawOrder_)
        names.push_back(slots_[s].node->getName());
    return names;
}

void Armature::onEnter() {
    Node::onEnter();
    if (!nested_ && !isScheduled(kTimerKey))
        schedule([this](float dt) { advance(dt); }, 0, kTimerKey);
}

void Armature::onExit() {
    // The timer's function holds a plain pointer to this armature. Playback state is untouched, so
    // the animation goes on from the same place on the next entry.
    unschedule(kTimerKey);
    Node::onExit();
}

// Bones draw nothing themselves: the slots are drawn in the current draw order, each through its
// own bone chain (the renderer takes transforms from the parent chain), and children the owner
// added to the armature keep the default order around them.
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
        // A skipped bone is not visited at all, so a node hung directly on a bone is not drawn by
        // this function; one hung on a slot is.
        if (!isBone(sorted[i]))
            sorted[i]->visit(renderer);
    }
    draw(renderer);
    for (size_t s : drawOrder_) {
        const SlotState& slot = slots_[s];
        // Drawn only while it still hangs below this armature through visible bones.
        const Node* n = slot.node->getParent();
        // No bone is visited, so a hidden bone would not hide its slots by itself; the climb to
        // this armature checks it for them.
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
