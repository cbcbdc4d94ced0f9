#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {

// Parsed skeleton and atlas files (the public DragonBones JSON subset of assets/README.md,
// "Skeletal animations"). Converted once while parsing to the engine's axes: y points up; angles
// stay clockwise degrees, which is already the engine's rotation sense.

struct SkeletonTransform {
    float x = 0, y = 0;
    float rotation = 0;  // degrees, clockwise
    float scaleX = 1, scaleY = 1;
};

// Colour multipliers, 0 to 1.
struct SkeletonColor {
    float alpha = 1, red = 1, green = 1, blue = 1;
    bool operator==(const SkeletonColor& o) const {
        return alpha == o.alpha && red == o.red && green == o.green && blue == o.blue;
    }
};

struct SkeletonBoneData {
    std::string name;
    int parent = -1;  // index into the armature's bones; parents come first
    SkeletonTransform transform;
};

struct SkeletonDisplayData {
    std::string name;  // sub-texture name in the atlas
    SkeletonTransform transform;
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    int displayIndex = 0;  // -1: nothing shown
    SkeletonColor color;
    std::vector<SkeletonDisplayData> displays;  // from the first skin
};

enum class SkeletonTween { None, Linear, QuadIn, QuadOut, QuadInOut };

struct SkeletonFrame {
    int start = 0;  // frame where it begins
    int duration = 0;
    SkeletonTween tween = SkeletonTween::None;
    float easing = 1;     // strength of the quadratic tweens
    float x = 0, y = 0;   // translate: offset; scale: factors; rotate: x is the unwrapped angle
    int display = 0;      // display frames
    SkeletonColor color;  // colour frames
};

struct SkeletonBoneTimeline {
    int bone = 0;
    std::vector<SkeletonFrame> translate, rotate, scale;
};

struct SkeletonSlotTimeline {
    int slot = 0;
    std::vector<SkeletonFrame> display, color;
};

struct SkeletonAnimationData {
    std::string name;
    int duration = 0;   // frames
    int playTimes = 1;  // 0: for ever
    std::vector<SkeletonBoneTimeline> bones;
    std::vector<SkeletonSlotTimeline> slots;
};

struct SkeletonArmatureData {
    std::string name;
    float frameRate = 24;
    std::vector<SkeletonBoneData> bones;
    std::vector<SkeletonSlotData> slots;  // in draw order
    std::vector<SkeletonAnimationData> animations;
};

struct SkeletonData {
    std::string name;
    float frameRate = 24;
    std::vector<SkeletonArmatureData> armatures;
};

struct SkeletonSubTexture {
    Rect region;  // pixels, top-left origin; the upright size
    bool rotated = false;
    bool trimmed = false;
    Rect frame;  // frameX, frameY (<= 0), frameWidth, frameHeight when trimmed
};

struct SkeletonAtlas {
    std::string name;
    std::string imagePath;  // resolved against the atlas file's directory
    float width = 0, height = 0;
    float scale = 1;
    std::map<std::string, SkeletonSubTexture> subTextures;
};

}  // namespace eng
