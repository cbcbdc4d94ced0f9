#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {

// Parsed skeleton and atlas files (DragonBones JSON 4.5 to 5.6, see assets/README.md, "Skeletal
// animations"). Converted once while parsing to the engine's axes: y points up; angles stay
// clockwise degrees, which is already the engine's rotation sense.

struct SkeletonTransform {
    float x = 0, y = 0;
    float rotation = 0;  // degrees, clockwise: the turn of the x axis
    float skew = 0;      // degrees, clockwise: how much further the y axis is turned
    float scaleX = 1, scaleY = 1;
    // The map to the parent's space: x' = a x + c y + tx, y' = b x + d y + ty.
    AffineTransform matrix() const;
};

// Colour transform: multipliers 0 to 1, offsets -1 to 1 (added after multiplying).
struct SkeletonColor {
    float alpha = 1, red = 1, green = 1, blue = 1;
    float alphaOffset = 0, redOffset = 0, greenOffset = 0, blueOffset = 0;
    bool hasOffset() const {
        return alphaOffset != 0 || redOffset != 0 || greenOffset != 0 || blueOffset != 0;
    }
};

struct SkeletonBoneData {
    std::string name;
    int parent = -1;  // index into the armature's bones; parents come first
    SkeletonTransform transform;
    float length = 0;
    bool inheritRotation = true, inheritScale = true;
    // A surface (5.6): a lattice bending the bones and meshes on it (see SkeletonSurface), its
    // points x, y pairs in the parent's space, rows from the top. Its transform is not used.
    bool surface = false;
    int segmentX = 0, segmentY = 0;
    std::vector<float> vertices;
};

// A mesh: triangles of the picture, their corners bound to the slot's bone or weighted over
// several bones.
struct SkeletonMeshData {
    std::vector<float> vertices;  // x, y pairs: the slot's space, or armature space if weighted
    std::vector<float> uvs;       // u, v pairs, 0 to 1 over the picture
    std::vector<int> triangles;   // vertex indices, three a triangle
    // Weighted: per vertex, its bones and weights (bone index, weight, position in the bone's
    // space).
    struct Bind {
        int bone = 0;
        float weight = 0;
        float x = 0, y = 0;
    };
    std::vector<std::vector<Bind>> binds;  // empty: not weighted
    size_t deformSize() const;             // floats a deform frame covers in full
};

struct SkeletonDisplayData {
    enum class Type { Image, Mesh, Armature, BoundingBox } type = Type::Image;
    std::string name;  // the display's own name
    std::string path;  // sub-texture name in the atlas (the name unless a path is given)
    SkeletonTransform transform;
    SkeletonMeshData mesh;  // meshes
};

struct SkeletonSkinData {
    std::string name;
    std::map<int, std::vector<SkeletonDisplayData>> slots;  // slot index -> its displays
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    int displayIndex = 0;  // -1: nothing shown
    SkeletonColor color;
    float alpha = 1;  // multiplies the colour's (5.6)
    int zIndex = 0;   // drawn after the slots of lower z index, whatever their order (5.6)
    BlendMode blend = BlendMode::Normal;
    std::vector<SkeletonDisplayData> displays;  // of the default skin
};

struct SkeletonIkData {
    std::string name;
    int bone = 0;              // the chain's end
    int target = 0;            // the bone it reaches for
    bool twoBones = false;     // the end bone and its parent bend, else the end bone only turns
    bool bendPositive = true;  // the joint bends clockwise
    float weight = 1;
};

// Tweens between two keys: none holds the key, numbers are the exporter's easing strengths,
// curves are cubic beziers from (0, 0) to (1, 1) through the given control points.
enum class SkeletonTween { None, Linear, QuadIn, QuadOut, QuadInOut, Curve };

struct SkeletonFrame {
    // Frames, fractional where a 4.5 animation's scale stretched them.
    float start = 0;  // frame where it begins
    float duration = 0;
    SkeletonTween tween = SkeletonTween::None;
    float easing = 1;           // strength of the quadratic tweens
    std::vector<float> curve;   // control points between (0, 0) and (1, 1), x y pairs
    float x = 0, y = 0;         // translate: offset; scale: factors; rotate: x is the unwrapped
                                // angle and y the skew
    int turns = 0;              // rotate frames: whole turns to the next key, 0 the short way
    int display = 0;            // display frames
    SkeletonColor color;        // colour frames
    std::vector<float> deform;  // deform frames, in full
    std::vector<int> zOrder;    // z-order frames: slot, offset pairs
};

struct SkeletonBoneTimeline {
    int bone = 0;
    // 4.5 time keys: the timeline's time is the animation's divided by `timeScale`, plus
    // `timeOffset` times the animation's duration.
    float timeOffset = 0, timeScale = 1;
    std::vector<SkeletonFrame> translate, rotate, scale;
    std::vector<SkeletonFrame> surface;  // a surface's lattice offsets, in `deform`
};

struct SkeletonSlotTimeline {
    int slot = 0;
    std::vector<SkeletonFrame> display, color;
    std::vector<SkeletonFrame> alpha, zIndex;  // in x
};

struct SkeletonDeformTimeline {
    int slot = 0;
    std::string display;  // the mesh display's name
    std::vector<SkeletonFrame> frames;
};

// An action, event or sound key of an animation, delivered when playback passes it. An action
// plays animation `name`: on the nested armature shown by `slot`, on those of the slots on `bone`,
// or, with neither, on the armature itself.
struct SkeletonEvent {
    enum class Type { Action, Event, Sound } type = Type::Event;
    float frame = 0;
    std::string name;
    std::string bone;  // the bone an event is tied to, if any
    std::string slot;  // the slot an action is keyed on, if any
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;
};

// A 5.6 blend tree's hold on another animation, which then plays along, stopped: its progress
// (0 to 1 of its length), its weight, or the parameter it blends its own ones by, keyed in x
// (and y).
struct SkeletonAnimationLink {
    enum class Kind { Progress, Weight, Parameter } kind = Kind::Progress;
    std::string name;
    int animation = -1;  // index among the armature's animations
    float x = 0, y = 0;  // its place in the linking animation's blend
    std::vector<SkeletonFrame> frames;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;    // frames
    int playTimes = 1;     // 0: for ever
    float fadeInTime = 0;  // seconds an action playing it takes to fade it in
    // A 4.5 animation's "scale" plays it at 1 / scale speed: the keys and the duration are
    // stretched by it, a frame of the file is this many frames.
    float stretch = 1;
    std::vector<SkeletonBoneTimeline> bones;
    std::vector<SkeletonSlotTimeline> slots;
    std::vector<SkeletonDeformTimeline> deforms;
    std::vector<SkeletonFrame> zOrder;
    std::vector<SkeletonEvent> events;  // by frame
    // A blend by one parameter weighs the two linked animations placed nearest it on either
    // side, by nearness; without, each linked animation weighs 1 unless keyed otherwise.
    bool blendByParameter = false;
    std::vector<SkeletonAnimationLink> links;
};

struct SkeletonArmatureData {
    std::string name;
    float frameRate = 24;
    std::vector<SkeletonBoneData> bones;
    std::vector<SkeletonSlotData> slots;  // in draw order
    std::vector<SkeletonSkinData> skins;  // the default one first
    std::vector<SkeletonIkData> iks;
    std::vector<SkeletonAnimationData> animations;
    std::string defaultAnimation;  // of the default actions, else empty
};

struct SkeletonAtlas;

struct SkeletonData {
    std::string name;
    float frameRate = 24;
    std::vector<SkeletonArmatureData> armatures;
    // Atlases the file carries itself ("textureAtlas"), those of one name as pages of one.
    std::vector<SkeletonAtlas> atlases;
    // Features the file uses that are not read, each named once.
    std::vector<std::string> unsupported;
};

struct SkeletonSubTexture {
    Rect region;  // pixels, top-left origin; the upright size
    bool rotated = false;
    bool trimmed = false;
    Rect frame;       // frameX, frameY (<= 0), frameWidth, frameHeight when trimmed
    size_t page = 0;  // the atlas picture it is cut from
};

struct SkeletonAtlas {
    std::string name;
    // The pictures, one a page, resolved against the file's directory; most atlases have one.
    std::vector<std::string> imagePaths;
    float width = 0, height = 0;
    float scale = 1;
    std::map<std::string, SkeletonSubTexture> subTextures;
};

}  // namespace eng
