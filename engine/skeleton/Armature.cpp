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
    std::vector<Vec2> pts{Vec2(0, 0)};
    for (size_t i = 0; i + 1 < c.size(); i += 2)
        pts.emplace_back(c[i], c[i + 1]);
    pts.emplace_back(1, 1);
    for (size_t s = 0; s + 3 < pts.size(); s += 3) {
        const Vec2 &p0 = pts[s], &p1 = pts[s + 1], &p2 = pts[s + 2], &p3 = pts[s + 3];
        if (u > p3.x && s + 4 < pts.size())
            continue;
        auto at = [](float a, float b, float c2, float d, float t) {
            float m = 1 - t;
            return m * m * m * a + 3 * m * m * t * b + 3 * m * t * t * c2 + t * t * t * d;
        };
        // x grows with t on exported curves: bisect for the t of u.
        float lo = 0, hi = 1;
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

float length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Turns `a` in [-pi, pi].
float wrapRadians(float a) {
    a = std::fmod(a, 2 * kPi);
    if (a > kPi)
        a -= 2 * kPi;
    if (a < -kPi)
        a += 2 * kPi;
    return a;
}

}  // namespace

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
    ++generation_;
    playTimes_ = playTimes < 0 ? anim->playTimes : playTimes;
    playedTimes_ = 0;
    time_ = 0;
    position_ = -1;  // keys on the first frame are delivered by the first step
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
    ++generation_;
    playing_ = false;
    complete_ = false;
    // A frame as the file counts them.
    float f = std::min(anim->duration, static_cast<float>(std::max(0, frame)) * anim->stretch);
    time_ = f / armature_->frameRate;
    applyPose(f);
    return true;
}

void Armature::stop() {
    playing_ = false;
}

bool Armature::deliverEvents(double from, double to) {
    if (!onEvent_ || animation_->events.empty() || !(to > from))
        return true;
    const double length = animation_->duration;
    const unsigned generation = generation_;
    RefPtr<Armature> keep(this);
    if (length <= 0) {
        for (const SkeletonEvent& e : animation_->events) {
            auto callback = onEvent_;
            callback(this, e);
            if (generation_ != generation)
                return false;
        }
        return true;
    }
    // Whole plays passed in one step are bounded: a long stall delivers a play's keys once.
    double play = std::max(std::floor(from / length), std::floor(to / length) - 1);
    for (; play * length <= to; play += 1) {
        for (const SkeletonEvent& e : animation_->events) {
            double at = play * length + e.frame;
            if (at > from && at <= to) {
                auto callback = onEvent_;
                callback(this, e);
                if (generation_ != generation)
                    return false;
            }
        }
    }
    return true;
}

void Armature::advance(float dt) {
    if (!playing_ || !animation_ || !(dt > 0))
        return;
    float length = static_cast<float>(animation_->duration) / armature_->frameRate;
    const double start = position_;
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
    double frames = static_cast<double>(animation_->duration);
    position_ = (finished ? std::max(0, playedTimes_ - 1) : playedTimes_) * frames +
                static_cast<double>(time_) * armature_->frameRate;
    applyPose(time_ * armature_->frameRate);
    if (!deliverEvents(start, position_))
        return;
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

// A bone that takes the parent's scale takes its whole map. One that does not is composed from
// angles: the parent's map places its origin, its own rotation turns on from the parent's x
// axis (backwards, with its y axis flipped by a further half turn of skew, under a mirroring
// parent), and its own skew and scale stand; without the rotation too, its own angles stand. One
// that takes the scale but not the rotation first turns back by the parent's rotation, where
// the parent's x scale is negative the rotation that keeps it so, not the direction of its axis.
void Armature::computeWorlds(const std::vector<SkeletonTransform>& locals,
                             std::vector<AffineTransform>& worlds) const {
    constexpr float kDeg = 180.0f / kPi;
    worlds.resize(locals.size());
    std::vector<char> negativeX(locals.size(), 0);  // the bone's x scale, as composed
    for (size_t i = 0; i < locals.size(); ++i) {
        const SkeletonBoneData& b = armature_->bones[i];
        SkeletonTransform local = locals[i];
        negativeX[i] = local.scaleX < 0;
        if (b.parent < 0) {
            worlds[i] = local.matrix();
            continue;
        }
        const size_t p = static_cast<size_t>(b.parent);
        const AffineTransform& parent = worlds[p];
        // The direction of the parent's x axis, clockwise.
        const float axis = std::atan2(-parent.b, parent.a) * kDeg;
        if (b.inheritScale) {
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
        locals[bone].rotation -= mirror * radians * 180.0f / kPi;
        computeWorlds(locals, worlds);
    };
    auto aim = [&](size_t bone, Vec2 target, float weight) {
        const AffineTransform& w = worlds[bone];
        float current = std::atan2(w.b, w.a);
        float wanted = std::atan2(target.y - w.ty, target.x - w.tx);
        turn(bone, wrapRadians(wanted - current) * weight);
    };
    for (const SkeletonIkData& ik : armature_->iks) {
        size_t end = static_cast<size_t>(ik.bone);
        const AffineTransform& t = worlds[static_cast<size_t>(ik.target)];
        Vec2 target(t.tx, t.ty);
        if (ik.twoBones) {
            size_t parent = static_cast<size_t>(armature_->bones[end].parent);
            const AffineTransform& p = worlds[parent];
            const AffineTransform& c = worlds[end];
            float l1 = length(c.tx - p.tx, c.ty - p.ty);
            float l2 = armature_->bones[end].length * length(c.a, c.b);
            float d = length(target.x - p.tx, target.y - p.ty);
            if (l1 > 0 && d > 0) {
                float cosine = (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d);
                float joint = std::acos(std::min(1.0f, std::max(-1.0f, cosine)));
                // A clockwise bend at the joint lifts the parent counter-clockwise of the line.
                float line = std::atan2(target.y - p.ty, target.x - p.tx);
                float wanted = line + (ik.bendPositive ? joint : -joint);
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
    if (animation_) {
        for (const SkeletonBoneTimeline& tl : animation_->bones) {
            SkeletonTransform& t = pose[static_cast<size_t>(tl.bone)];
            const float at = timelineFrame(tl, frame);
            if (const SkeletonFrame* f = locate(tl.translate, at, u, next)) {
                t.x += next ? mix(f->x, next->x, u) : f->x;
                t.y += next ? mix(f->y, next->y, u) : f->y;
            }
            if (const SkeletonFrame* f = locate(tl.rotate, at, u, next)) {
                t.rotation += next ? mix(f->x, next->x, u) : f->x;
                t.skew += next ? mix(f->y, next->y, u) : f->y;
            }
            if (const SkeletonFrame* f = locate(tl.scale, at, u, next)) {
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
                SkeletonColor& c = colors[s];
                c.alpha = mix(a.alpha, b.alpha, u);
                c.red = mix(a.red, b.red, u);
                c.green = mix(a.green, b.green, u);
                c.blue = mix(a.blue, b.blue, u);
                c.alphaOffset = mix(a.alphaOffset, b.alphaOffset, u);
                c.redOffset = mix(a.redOffset, b.redOffset, u);
                c.greenOffset = mix(a.greenOffset, b.greenOffset, u);
                c.blueOffset = mix(a.blueOffset, b.blueOffset, u);
            }
        }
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
        if (t.skew == 0 && b.inheritRotation && b.inheritScale) {
            bone->clearTransformOverride();
        } else if (b.parent >= 0 && worlds_[static_cast<size_t>(b.parent)].isInvertible()) {
            bone->setTransformOverride(
                worlds_[static_cast<size_t>(b.parent)].inverted().after(worlds_[i]));
        } else {
            bone->setTransformOverride(t.matrix());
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
        const SkeletonColor& c = colors[s];
        state.node->setOpacity(toByte(c.alpha));
        state.node->setColor(Color3B(toByte(c.red), toByte(c.green), toByte(c.blue)));
        auto offset = [](float v) { return static_cast<int>(std::lround(v * 255)); };
        for (const RefPtr<Node>& d : state.displays) {
            if (auto* sprite = dynamic_cast<Sprite*>(d.get())) {
                sprite->setColorOffset(offset(c.redOffset), offset(c.greenOffset),
                                       offset(c.blueOffset), offset(c.alphaOffset));
            }
        }
    }
    // Only a shown mesh is posed (a hidden one is when it is shown), once: deformed, else plain.
    std::vector<char> posed(slots_.size(), 0);
    if (animation_) {
        std::vector<float> deform;
        for (const SkeletonDeformTimeline& tl : animation_->deforms) {
            SlotState& state = slots_[static_cast<size_t>(tl.slot)];
            const SkeletonFrame* f = locate(tl.frames, frame, u, next);
            if (!f)
                continue;
            deform = f->deform;
            if (next) {
                for (size_t i = 0; i < deform.size() && i < next->deform.size(); ++i)
                    deform[i] = mix(deform[i], next->deform[i], u);
            }
            for (size_t d = 0; d < state.meshes.size(); ++d) {
                if (state.meshes[d] && state.names[d] == tl.display &&
                    static_cast<int>(d) == state.displayIndex) {
                    state.meshes[d]->update(worlds_, deform);
                    posed[static_cast<size_t>(tl.slot)] = true;
                }
            }
        }
    }
    for (size_t s = 0; s < slots_.size(); ++s) {
        const SlotState& state = slots_[s];
        if (!posed[s] && state.displayIndex >= 0 &&
            state.meshes[static_cast<size_t>(state.displayIndex)])
            state.meshes[static_cast<size_t>(state.displayIndex)]->update(worlds_, {});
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

int Armature::getSlotDisplayIndex(const std::string& name) const {
    for (const SlotState& s : slots_) {
        if (s.node->getName() == name)
            return s.displayIndex;
    }
    return -2;
}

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

Sprite* Armature::getSlotDisplay(const std::string& name, int display) const {
    return dynamic_cast<Sprite*>(getSlotDisplayNode(name, display));
}

std::vector<std::string> Armature::getDrawOrder() const {
    std::vector<std::string> names;
    for (size_t s : drawOrder_)
        names.push_back(slots_[s].node->getName());
    return names;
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
        if (!isBone(sorted[i]))
            sorted[i]->visit(renderer);
    }
    draw(renderer);
    for (size_t s : drawOrder_) {
        const SlotState& slot = slots_[s];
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
