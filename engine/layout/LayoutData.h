#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {

// Parsed form of one layout file; immutable once parsed and shared by every tree built from it.

enum class LayoutNodeKind { Node, Sprite, Text, BitmapFont, Progress, Particle };

struct LayoutNodeData {
    LayoutNodeKind kind = LayoutNodeKind::Node;
    std::string name;
    int tag = -1;
    int z = 0;
    std::optional<Vec2> position;
    std::optional<Vec2> anchor;
    std::optional<Size> size;
    std::optional<float> scaleX;
    std::optional<float> scaleY;
    std::optional<float> rotation;
    std::optional<bool> visible;
    std::optional<int> opacity;
    std::optional<Color3B> color;
    std::string picture;  // sprite and progress bar
    std::string file;     // particle description
    std::string text;     // text box and bitmap-font label
    std::string font;     // bitmap-font label's font file
    std::optional<float> fontSize;
    std::optional<float> percent;  // progress bar
    std::vector<LayoutNodeData> children;
};

enum class LayoutProperty { Position, Scale, Rotation, Opacity, Visible, Color, Picture };

// A key's value; the fields used depend on the track's property.
struct LayoutKeyValue {
    float x = 0, y = 0;  // position, scale; x alone for rotation and opacity
    bool flag = true;    // visible
    Color3B color;       // color
    std::string picture;
};

struct LayoutKey {
    int frame = 0;
    bool step = false;  // true: hold this value until the next key; false: linear towards it
    LayoutKeyValue value;
};

struct LayoutTrack {
    std::string path;  // node names from the root joined by "/"; empty for the root itself
    LayoutProperty property = LayoutProperty::Position;
    std::vector<LayoutKey> keys;  // ascending frames, at least one
};

struct LayoutTimelineData {
    float fps = 60;
    int length = 0;  // frames
    std::vector<LayoutTrack> tracks;
};

struct LayoutData {
    LayoutNodeData root;
    std::optional<LayoutTimelineData> timeline;
};

}  // namespace eng
