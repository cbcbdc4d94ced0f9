/*
 * Checks JSON layout text and converts it into a LayoutData tree with an optional timeline. parse
 * reads the version, then the root node with its children, then the timeline with its tracks and
 * keys. The steps share one JsonReader that records failures, so a helper may note an error and
 * carry on until the next ok() test. A failure recorded at any point makes parse drop the partly
 * filled data and return null with the message.
 */
#include "engine/layout/LayoutParser.h"

#include <cstring>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/JsonReader.h"

namespace eng {

namespace {

using Value = rapidjson::Value;

// Must list each key that node() reads: a key handled there but missing here would be refused
// before it is reached.
const char* const kNodeKeys[] = {"kind",     "name",    "tag",     "z",      "position", "anchor",
                                 "size",     "scale",   "scaleX",  "scaleY", "rotation", "visible",
                                 "opacity",  "color",   "picture", "file",   "text",     "font",
                                 "fontSize", "percent", "children"};

bool isKnownNodeKey(const char* key) {
    for (const char* k : kNodeKeys) {
        if (std::strcmp(k, key) == 0)
            return true;
    }
    return false;
}

struct Parser {
    JsonReader json;

    // Writes a and b even when an element has the wrong type, so callers may use them only when
    // the result is true. The result is also false if an earlier failure is already recorded.
    bool pair(const Value& v, const char* what, float& a, float& b) {
        if (!v.IsArray() || v.Size() != 2) {
            json.fail(std::string("\"") + what + "\" is not a pair of numbers");
            return false;
        }
        a = json.asNumber(v[0], what);
        b = json.asNumber(v[1], what);
        return json.ok();
    }

    bool color(const Value& v, const char* what, Color3B& out) {
        if (!v.IsArray() || v.Size() != 3) {
            json.fail(std::string("\"") + what + "\" is not [r, g, b]");
            return false;
        }
        uint8_t c[3];
        for (rapidjson::SizeType i = 0; i < 3; ++i) {
            int x = json.asInteger(v[i], what);
            // A bad component does not stop the loop. In [255, 256, 0] the 256 records a failure
            // and the cast below wraps it to 0, but the false result keeps that colour from being
            // used.
            if (x < 0 || x > 255)
                json.fail(std::string("\"") + what + "\" is outside 0 to 255");
            c[i] = static_cast<uint8_t>(x);
        }
        out = Color3B(c[0], c[1], c[2]);
        return json.ok();
    }

    // The match is exact and case-sensitive, so "Sprite" is refused while "sprite" is accepted.
    bool kind(const std::string& s, LayoutNodeKind& out) {
        static const struct {
            const char* name;
            LayoutNodeKind kind;
        } kKinds[] = {
            {"node", LayoutNodeKind::Node},         {"sprite", LayoutNodeKind::Sprite},
            {"text", LayoutNodeKind::Text},         {"bmfont", LayoutNodeKind::BitmapFont},
            {"progress", LayoutNodeKind::Progress}, {"particle", LayoutNodeKind::Particle}};
        for (const auto& k : kKinds) {
            if (s == k.name) {
                out = k.kind;
                return true;
            }
        }
        json.fail("unknown node kind \"" + s + "\"");
        return false;
    }

    // Fills `out` from one node and recurses into its children. The root has depth 0 and a depth
    // equal to kMaxDepth still passes, so 65 levels are accepted. The limit bounds the stack here
    // and later in LayoutLoader::build, which recurses over the same tree.
    bool node(const Value& v, LayoutNodeData& out, int depth) {
        if (depth > LayoutParser::kMaxDepth) {
            json.fail("nodes nested too deeply");
            return false;
        }
        if (!v.IsObject()) {
            json.fail("a node is not an object");
            return false;
        }
        // A misspelt key fails the whole file instead of being silently ignored. Tracks, keys and
        // the top-level object have no such check.
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
            if (!isKnownNodeKey(it->name.GetString())) {
                json.fail(std::string("unknown node key \"") + it->name.GetString() + "\"");
                return false;
            }
        }
        if (!kind(json.string(v, "kind", "node"), out.kind))
            return false;
        out.name = json.string(v, "name");
        out.tag = json.integer(v, "tag", -1);
        out.z = json.integer(v, "z", 0);
        // Scratch values shared by the pairs below; each use is guarded by the result of pair(),
        // so a leftover from an earlier property is not picked up.
        float a = 0, b = 0;
        if (const Value* p = JsonReader::find(v, "position"); p && pair(*p, "position", a, b)) {
            out.position = Vec2(a, b);
        }
        if (const Value* p = JsonReader::find(v, "anchor"); p && pair(*p, "anchor", a, b)) {
            out.anchor = Vec2(a, b);
        }
        if (const Value* p = JsonReader::find(v, "size"); p && pair(*p, "size", a, b)) {
            // The size is stored even when negative; the ok() test before the children rejects the
            // node.
            if (a < 0 || b < 0)
                json.fail("\"size\" is negative");
            out.size = Size(a, b);
        }
        // The common scale is read first so that a single axis can override it: "scale" 2 with
        // "scaleX" 3 gives 3 across and 2 down. Swapping the order would lose the override.
        if (JsonReader::find(v, "scale")) {
            float s = json.number(v, "scale", 1);
            out.scaleX = s;
            out.scaleY = s;
        }
        if (JsonReader::find(v, "scaleX"))
            out.scaleX = json.number(v, "scaleX", 1);
        if (JsonReader::find(v, "scaleY"))
            out.scaleY = json.number(v, "scaleY", 1);
        if (JsonReader::find(v, "rotation"))
            out.rotation = json.number(v, "rotation", 0);
        if (JsonReader::find(v, "visible"))
            out.visible = json.boolean(v, "visible", true);
        if (JsonReader::find(v, "opacity")) {
            int o = json.integer(v, "opacity", 255);
            if (o < 0 || o > 255)
                json.fail("\"opacity\" is outside 0 to 255");
            out.opacity = o;
        }
        if (const Value* c = JsonReader::find(v, "color")) {
            Color3B col;
            if (color(*c, "color", col))
                out.color = col;
        }
        out.picture = json.string(v, "picture");
        out.file = json.string(v, "file");
        out.text = json.string(v, "text");
        out.font = json.string(v, "font");
        if (JsonReader::find(v, "fontSize")) {
            float f = json.number(v, "fontSize", 0);
            if (f <= 0)
                json.fail("\"fontSize\" is not positive");
            out.fontSize = f;
        }
        if (JsonReader::find(v, "percent"))
            out.percent = json.number(v, "percent", 0);
        // Catches failures noted by the properties above before descending, so no children are
        // read under a bad parent.
        if (!json.ok())
            return false;
        // Null means there is nothing to descend into; the final ok() decides whether that was an
        // error.
        if (const Value* children = json.array(v, "children")) {
            // Sized once up front so the elements stay in place while the recursive calls fill
            // them by reference.
            out.children.resize(children->Size());
            for (rapidjson::SizeType i = 0; i < children->Size(); ++i) {
                if (!node((*children)[i], out.children[i], depth + 1))
                    return false;
            }
        }
        return json.ok();
    }

    bool property(const std::string& s, LayoutProperty& out) {
        static const struct {
            const char* name;
            LayoutProperty property;
        } kProps[] = {{"position", LayoutProperty::Position}, {"scale", LayoutProperty::Scale},
                      {"rotation", LayoutProperty::Rotation}, {"opacity", LayoutProperty::Opacity},
                      {"visible", LayoutProperty::Visible},   {"color", LayoutProperty::Color},
                      {"picture", LayoutProperty::Picture}};
        for (const auto& p : kProps) {
            if (s == p.name) {
                out = p.property;
                return true;
            }
        }
        json.fail("unknown track property \"" + s + "\"");
        return false;
    }

    // Reads a key's value in the form its track's property needs and fills just the matching
    // fields of `out`.
    bool keyValue(const Value& v, LayoutProperty property, LayoutKeyValue& out) {
        switch (property) {
            case LayoutProperty::Position:
                return pair(v, "value", out.x, out.y);
            case LayoutProperty::Scale:
                // One number scales both axes, so 1.5 means the same as [1.5, 1.5].
                if (v.IsNumber()) {
                    out.x = out.y = json.asNumber(v, "value");
                    return json.ok();
                }
                return pair(v, "value", out.x, out.y);
            case LayoutProperty::Rotation:
                out.x = json.asNumber(v, "value");
                return json.ok();
            case LayoutProperty::Opacity:
                // Opacity must be an integer in the file but is kept as a float, because the
                // timeline interpolates it between keys.
                out.x = static_cast<float>(json.asInteger(v, "value"));
                if (out.x < 0 || out.x > 255)
                    json.fail("opacity key outside 0 to 255");
                return json.ok();
            case LayoutProperty::Visible:
                if (!v.IsBool()) {
                    json.fail("visible key is not a boolean");
                    return false;
                }
                out.flag = v.GetBool();
                return true;
            case LayoutProperty::Color:
                return color(v, "value", out.color);
            case LayoutProperty::Picture:
                if (!v.IsString()) {
                    json.fail("picture key is not a string");
                    return false;
                }
                // Copies by length, so a picture name with an embedded null character is not cut
                // short.
                out.picture.assign(v.GetString(), v.GetStringLength());
                return true;
        }
        return false;
    }

    // Reads one track and checks its keys against `length`, the timeline's frame count, which must
    // therefore be known already.
    bool track(const Value& v, int length, LayoutTrack& out) {
        if (!v.IsObject()) {
            json.fail("a track is not an object");
            return false;
        }
        out.path = json.string(v, "node");
        if (!property(json.string(v, "property"), out.property))
            return false;
        const Value* keys = json.array(v, "keys");
        // At least one key is required because LayoutTimeline::applyFrame reads keys[0] without
        // checking for an empty list.
        if (!keys || keys->Empty()) {
            json.fail("track \"" + out.path + "\" has no keys");
            return false;
        }
        // A flag or a picture name has no value halfway between two others, so these tracks hold
        // each key even when the file says "linear".
        bool alwaysStep =
            out.property == LayoutProperty::Visible || out.property == LayoutProperty::Picture;
        for (rapidjson::SizeType i = 0; i < keys->Size(); ++i) {
            const Value& k = (*keys)[i];
            if (!k.IsObject()) {
                json.fail("a key is not an object");
                return false;
            }
            LayoutKey key;
            // A key without a frame counts as frame 0, which the ascending test below accepts just
            // for the first key.
            key.frame = json.integer(k, "frame", 0);
            std::string ease = json.string(k, "ease", "linear");
            if (ease != "linear" && ease != "step")
                json.fail("unknown ease \"" + ease + "\"");
            key.step = alwaysStep || ease == "step";
            const Value* value = JsonReader::find(k, "value");
            if (!value) {
                json.fail("a key has no value");
                return false;
            }
            if (!json.ok() || !keyValue(*value, out.property, key.value))
                return false;
            // Both ends are allowed: with length 60, a key at frame 60 is valid and one at 61 is
            // not.
            if (key.frame < 0 || key.frame > length) {
                json.fail("key frame outside the timeline");
                return false;
            }
            // Equal frames are refused as well: the gap between neighbouring keys is a divisor
            // when the timeline interpolates. Frames 0, 10, 10 fail at the third key.
            if (!out.keys.empty() && key.frame <= out.keys.back().frame) {
                json.fail("key frames are not ascending");
                return false;
            }
            out.keys.push_back(std::move(key));
        }
        return true;
    }

    bool timeline(const Value& v, LayoutTimelineData& out) {
        if (!v.IsObject()) {
            json.fail("\"timeline\" is not an object");
            return false;
        }
        out.fps = json.number(v, "fps", 60);
        out.length = json.integer(v, "length", 0);
        // Type errors stop here, before the range tests look at the numbers.
        if (!json.ok())
            return false;
        // The rate must be above zero because the action's duration is length divided by fps. The
        // negated form also refuses a NaN.
        if (!(out.fps > 0 && out.fps <= 1000))
            json.fail("\"fps\" is outside 0 to 1000");
        // Zero is accepted and gives an action that ends at once.
        if (out.length < 0 || out.length > 1000000)
            json.fail("\"length\" is out of range");
        const Value* tracks = json.array(v, "tracks");
        // Also stops on a range failure from above, so tracks are not checked against a bad
        // length.
        if (!json.ok())
            return false;
        if (tracks) {
            out.tracks.resize(tracks->Size());
            for (rapidjson::SizeType i = 0; i < tracks->Size(); ++i) {
                if (!track((*tracks)[i], out.length, out.tracks[i]))
                    return false;
            }
        }
        return json.ok();
    }
};

}  // namespace

std::shared_ptr<const LayoutData> LayoutParser::parse(const std::string& text, std::string& error) {
    rapidjson::Document doc;
    // The iterative flag makes RapidJSON parse without recursion, so deeply nested text cannot
    // exhaust the call stack before node() gets to apply its depth limit.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        error = std::string("JSON error at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(doc.GetParseError());
        return nullptr;
    }
    if (!doc.IsObject()) {
        error = "the file is not a JSON object";
        return nullptr;
    }
    Parser p;
    auto data = std::make_shared<LayoutData>();
    int version = p.json.integer(doc, "version", 1);
    // A missing version counts as 1. The ok() test keeps a version that could not be read from
    // being reported as unsupported.
    if (p.json.ok() && version != 1)
        p.json.fail("unsupported version " + std::to_string(version));
    const Value* root = p.json.object(doc, "root");
    if (p.json.ok() && !root)
        p.json.fail("no \"root\" node");
    // With no failure recorded, root is known to be non-null, as the test above turns a missing
    // one into a failure.
    if (p.json.ok())
        p.node(*root, data->root, 0);
    if (p.json.ok()) {
        if (const Value* tl = JsonReader::find(doc, "timeline")) {
            // Created just when the file has a timeline, so an empty optional tells later code
            // that there is none.
            data->timeline.emplace();
            p.timeline(*tl, *data->timeline);
        }
    }
    if (!p.json.ok()) {
        error = p.json.error();
        return nullptr;
    }
    return data;
}

}  // namespace eng
