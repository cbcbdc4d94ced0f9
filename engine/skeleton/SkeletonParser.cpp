#include "engine/skeleton/SkeletonParser.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/JsonReader.h"
#include "engine/storage/AssetName.h"

namespace eng {

namespace {

using Value = rapidjson::Value;
using Keys = std::initializer_list<const char*>;

enum class FrameKind { Translate, Rotate, Scale, Display, Color };

float normalizeDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180)
        d -= 360;
    if (d <= -180)
        d += 360;
    return d;
}

struct Parser {
    JsonReader json;

    bool parseText(const std::string& text, rapidjson::Document& doc) {
        doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
        if (doc.HasParseError()) {
            json.fail(std::string("JSON error at offset ") + std::to_string(doc.GetErrorOffset()) +
                      ": " + rapidjson::GetParseError_En(doc.GetParseError()));
            return false;
        }
        if (!doc.IsObject()) {
            json.fail("the file is not a JSON object");
            return false;
        }
        return true;
    }

    // Rejects members outside `allowed`; `where` names the object in the message.
    bool onlyKeys(const Value& object, Keys allowed, const std::string& where) {
        if (!object.IsObject()) {
            json.fail(where + " is not an object");
            return false;
        }
        for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
            bool known = false;
            for (const char* k : allowed)
                known = known || std::strcmp(k, it->name.GetString()) == 0;
            if (!known) {
                json.fail(where + ": \"" + it->name.GetString() +
                          "\" is outside the supported subset");
                return false;
            }
        }
        return true;
    }

    // A member that may only be absent or an empty array.
    bool emptyOrAbsent(const Value& object, const char* key, const std::string& where) {
        const Value* v = JsonReader::find(object, key);
        if (v && !(v->IsArray() && v->Empty())) {
            json.fail(where + ": \"" + key + "\" is outside the supported subset");
            return false;
        }
        return true;
    }

    std::string name(const Value& object, const std::string& where) {
        std::string n = json.string(object, "name");
        if (json.ok() && n.empty())
            json.fail(where + " has no name");
        return n;
    }

    bool transform(const Value& object, SkeletonTransform& out, const std::string& where) {
        const Value* t = json.object(object, "transform");
        if (!json.ok())
            return false;
        if (!t)
            return true;
        if (!onlyKeys(*t, {"x", "y", "skX", "skY", "scX", "scY"}, where + " transform"))
            return false;
        float skX = json.number(*t, "skX", 0);
        float skY = json.number(*t, "skY", 0);
        out.x = json.number(*t, "x", 0);
        out.y = -json.number(*t, "y", 0);
        out.scaleX = json.number(*t, "scX", 1);
        out.scaleY = json.number(*t, "scY", 1);
        if (!json.ok())
            return false;
        // The axes turn together unless skewed; nodes have no skew.
        if (std::fabs(normalizeDegrees(skX - skY)) > 0.01f) {
            json.fail(where + ": skew is outside the supported subset");
            return false;
        }
        out.rotation = skY;
        return true;
    }

    bool color(const Value& object, SkeletonColor& out, const std::string& where) {
        if (!onlyKeys(object, {"aM", "rM", "gM", "bM", "aO", "rO", "gO", "bO"}, where))
            return false;
        for (const char* offset : {"aO", "rO", "gO", "bO"}) {
            if (json.number(object, offset, 0) != 0) {
                json.fail(where + ": colour offsets are outside the supported subset");
                return false;
            }
        }
        auto multiplier = [&](const char* key) {
            float v = json.number(object, key, 100);
            return std::fmin(1.0f, std::fmax(0.0f, v / 100.0f));
        };
        out.alpha = multiplier("aM");
        out.red = multiplier("rM");
        out.green = multiplier("gM");
        out.blue = multiplier("bM");
        return json.ok();
    }

    bool tween(const Value& frame, SkeletonFrame& out) {
        const Value* v = JsonReader::find(frame, "tweenEasing");
        if (!v) {
            out.tween = SkeletonTween::None;
            return true;
        }
        float e = json.asNumber(*v, "tweenEasing");
        if (!json.ok())
            return false;
        if (e == 0) {
            out.tween = SkeletonTween::Linear;
        } else if (e < 0) {
            out.tween = SkeletonTween::QuadIn;
            out.easing = std::fmin(1.0f, -e);
        } else if (e <= 1) {
            out.tween = SkeletonTween::QuadOut;
            out.easing = e;
        } else {
            out.tween = SkeletonTween::QuadInOut;
            out.easing = std::fmin(1.0f, e - 1);
        }
        return true;
    }

    bool frames(const Value& list, FrameKind kind, int animationDuration,
                std::vector<SkeletonFrame>& out, const std::string& where) {
        if (!list.IsArray()) {
            json.fail(where + " is not an array");
            return false;
        }
        int start = 0;
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            const Value& f = list[i];
            bool ok = false;
            switch (kind) {
                case FrameKind::Translate:
                case FrameKind::Scale:
                    ok = onlyKeys(f, {"duration", "tweenEasing", "x", "y"}, where);
                    break;
                case FrameKind::Rotate:
                    ok = onlyKeys(f, {"duration", "tweenEasing", "rotate", "clockwise"}, where);
                    break;
                case FrameKind::Display:
                    ok = onlyKeys(f, {"duration", "value"}, where);
                    break;
                case FrameKind::Color:
                    ok = onlyKeys(f, {"duration", "tweenEasing", "value"}, where);
                    break;
            }
            if (!ok)
                return false;
            SkeletonFrame frame;
            frame.start = start;
            frame.duration = json.integer(f, "duration", 1);
            if (!json.ok())
                return false;
            if (frame.duration < 0 || start + frame.duration > animationDuration) {
                json.fail(where + ": frames run past the animation");
                return false;
            }
            if (kind != FrameKind::Display && !tween(f, frame))
                return false;
            switch (kind) {
                case FrameKind::Translate:
                    frame.x = json.number(f, "x", 0);
                    frame.y = -json.number(f, "y", 0);
                    break;
                case FrameKind::Scale:
                    frame.x = json.number(f, "x", 1);
                    frame.y = json.number(f, "y", 1);
                    break;
                case FrameKind::Rotate: {
                    if (json.integer(f, "clockwise", 0) != 0) {
                        json.fail(where + ": \"clockwise\" turns are outside the supported subset");
                        return false;
                    }
                    float raw = json.number(f, "rotate", 0);
                    // Each key turns the short way from the one before.
                    frame.x =
                        out.empty() ? raw : out.back().x + normalizeDegrees(raw - out.back().x);
                    break;
                }
                case FrameKind::Display:
                    frame.display = json.integer(f, "value", 0);
                    if (frame.display < -1)
                        json.fail(where + ": display index below -1");
                    break;
                case FrameKind::Color:
                    if (const Value* c = json.object(f, "value")) {
                        if (!color(*c, frame.color, where + " value"))
                            return false;
                    }
                    break;
            }
            if (!json.ok())
                return false;
            start += frame.duration;
            out.push_back(frame);
        }
        return true;
    }

    template <class T>
    int indexOf(const std::vector<T>& items, const std::string& n) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].name == n)
                return static_cast<int>(i);
        }
        return -1;
    }

    bool animation(const Value& a, SkeletonArmatureData& arm, SkeletonAnimationData& out) {
        std::string where = "animation";
        if (!onlyKeys(a,
                      {"name", "duration", "playTimes", "fadeInTime", "bone", "slot", "frame",
                       "ffd", "ik", "zOrder"},
                      where)) {
            return false;
        }
        out.name = name(a, where);
        where = "animation \"" + out.name + "\"";
        if (!emptyOrAbsent(a, "frame", where) || !emptyOrAbsent(a, "ffd", where) ||
            !emptyOrAbsent(a, "ik", where)) {
            return false;
        }
        if (JsonReader::find(a, "zOrder")) {
            json.fail(where + ": \"zOrder\" is outside the supported subset");
            return false;
        }
        out.duration = json.integer(a, "duration", 1);
        out.playTimes = json.integer(a, "playTimes", 1);
        if (!json.ok())
            return false;
        if (out.duration < 0 || out.playTimes < 0) {
            json.fail(where + ": negative duration or play count");
            return false;
        }
        if (const Value* bones = json.array(a, "bone")) {
            for (rapidjson::SizeType i = 0; i < bones->Size(); ++i) {
                const Value& b = (*bones)[i];
                if (!onlyKeys(b, {"name", "translateFrame", "rotateFrame", "scaleFrame"},
                              where + " bone timeline")) {
                    return false;
                }
                SkeletonBoneTimeline tl;
                std::string boneName = name(b, where + " bone timeline");
                tl.bone = indexOf(arm.bones, boneName);
                if (json.ok() && tl.bone < 0)
                    json.fail(where + ": no bone \"" + boneName + "\"");
                if (!json.ok())
                    return false;
                std::string w = where + " bone \"" + boneName + "\"";
                const Value* t = JsonReader::find(b, "translateFrame");
                const Value* r = JsonReader::find(b, "rotateFrame");
                const Value* s = JsonReader::find(b, "scaleFrame");
                if ((t && !frames(*t, FrameKind::Translate, out.duration, tl.translate, w)) ||
                    (r && !frames(*r, FrameKind::Rotate, out.duration, tl.rotate, w)) ||
                    (s && !frames(*s, FrameKind::Scale, out.duration, tl.scale, w))) {
                    return false;
                }
                out.bones.push_back(std::move(tl));
            }
        }
        if (!json.ok())
            return false;
        if (const Value* slots = json.array(a, "slot")) {
            for (rapidjson::SizeType i = 0; i < slots->Size(); ++i) {
                const Value& s = (*slots)[i];
                if (!onlyKeys(s, {"name", "displayFrame", "colorFrame"},
                              where + " slot timeline")) {
                    return false;
                }
                SkeletonSlotTimeline tl;
                std::string slotName = name(s, where + " slot timeline");
                tl.slot = indexOf(arm.slots, slotName);
                if (json.ok() && tl.slot < 0)
                    json.fail(where + ": no slot \"" + slotName + "\"");
                if (!json.ok())
                    return false;
                std::string w = where + " slot \"" + slotName + "\"";
                const Value* d = JsonReader::find(s, "displayFrame");
                const Value* c = JsonReader::find(s, "colorFrame");
                if ((d && !frames(*d, FrameKind::Display, out.duration, tl.display, w)) ||
                    (c && !frames(*c, FrameKind::Color, out.duration, tl.color, w))) {
                    return false;
                }
                out.slots.push_back(std::move(tl));
            }
        }
        return json.ok();
    }

    bool skin(const Value& s, SkeletonArmatureData& arm) {
        if (!onlyKeys(s, {"name", "slot"}, "skin"))
            return false;
        const Value* slots = json.array(s, "slot");
        if (!slots)
            return json.ok();
        for (rapidjson::SizeType i = 0; i < slots->Size(); ++i) {
            const Value& entry = (*slots)[i];
            if (!onlyKeys(entry, {"name", "display"}, "skin slot"))
                return false;
            std::string slotName = name(entry, "skin slot");
            int slot = indexOf(arm.slots, slotName);
            if (json.ok() && slot < 0)
                json.fail("skin: no slot \"" + slotName + "\"");
            const Value* displays = json.array(entry, "display");
            if (!json.ok())
                return false;
            if (!displays)
                continue;
            std::string where = "skin slot \"" + slotName + "\" display";
            for (rapidjson::SizeType k = 0; k < displays->Size(); ++k) {
                const Value& d = (*displays)[k];
                if (!onlyKeys(d, {"name", "type", "transform"}, where))
                    return false;
                std::string type = json.string(d, "type", "image");
                if (json.ok() && type != "image") {
                    json.fail(where + ": type \"" + type + "\" is outside the supported subset");
                }
                SkeletonDisplayData display;
                display.name = name(d, where);
                if (!json.ok() || !transform(d, display.transform, where))
                    return false;
                arm.slots[static_cast<size_t>(slot)].displays.push_back(std::move(display));
            }
        }
        return true;
    }

    bool armature(const Value& a, float defaultRate, SkeletonArmatureData& out) {
        if (!onlyKeys(a,
                      {"type", "name", "frameRate", "aabb", "bone", "slot", "skin", "animation",
                       "defaultActions", "canvas", "ik"},
                      "armature")) {
            return false;
        }
        out.name = name(a, "armature");
        std::string where = "armature \"" + out.name + "\"";
        if (!emptyOrAbsent(a, "ik", where))
            return false;
        out.frameRate = json.number(a, "frameRate", defaultRate);
        if (json.ok() && !(out.frameRate > 0 && out.frameRate <= 1000)) {
            json.fail(where + ": frame rate outside 0 to 1000");
        }
        const Value* bones = json.array(a, "bone");
        const Value* slots = json.array(a, "slot");
        const Value* skins = json.array(a, "skin");
        const Value* animations = json.array(a, "animation");
        if (!json.ok())
            return false;
        if (bones) {
            for (rapidjson::SizeType i = 0; i < bones->Size(); ++i) {
                const Value& b = (*bones)[i];
                if (!onlyKeys(b, {"name", "parent", "transform", "length", "type"},
                              where + " bone")) {
                    return false;
                }
                SkeletonBoneData bone;
                bone.name = name(b, where + " bone");
                std::string w = where + " bone \"" + bone.name + "\"";
                std::string type = json.string(b, "type", "bone");
                if (json.ok() && type != "bone")
                    json.fail(w + ": type \"" + type + "\" is outside the supported subset");
                if (json.ok() && indexOf(out.bones, bone.name) >= 0)
                    json.fail(w + " is defined twice");
                std::string parent = json.string(b, "parent");
                if (json.ok() && !parent.empty()) {
                    bone.parent = indexOf(out.bones, parent);
                    if (bone.parent < 0)
                        json.fail(w + ": parent \"" + parent + "\" is not defined before it");
                }
                if (!json.ok() || !transform(b, bone.transform, w))
                    return false;
                out.bones.push_back(std::move(bone));
            }
        }
        if (slots) {
            for (rapidjson::SizeType i = 0; i < slots->Size(); ++i) {
                const Value& s = (*slots)[i];
                if (!onlyKeys(s, {"name", "parent", "displayIndex", "color", "z"},
                              where + " slot")) {
                    return false;
                }
                SkeletonSlotData slot;
                slot.name = name(s, where + " slot");
                std::string w = where + " slot \"" + slot.name + "\"";
                if (json.ok() && indexOf(out.slots, slot.name) >= 0)
                    json.fail(w + " is defined twice");
                std::string parent = json.string(s, "parent");
                slot.bone = indexOf(out.bones, parent);
                if (json.ok() && slot.bone < 0)
                    json.fail(w + ": no bone \"" + parent + "\"");
                slot.displayIndex = json.integer(s, "displayIndex", 0);
                if (json.ok() && slot.displayIndex < -1)
                    json.fail(w + ": display index below -1");
                const Value* c = json.object(s, "color");
                if (!json.ok() || (c && !color(*c, slot.color, w + " color")))
                    return false;
                out.slots.push_back(std::move(slot));
            }
        }
        // The first skin is the default one; further skins are never shown by the armature.
        if (skins && !skins->Empty() && !skin((*skins)[0], out))
            return false;
        if (animations) {
            for (rapidjson::SizeType i = 0; i < animations->Size(); ++i) {
                SkeletonAnimationData anim;
                if (!animation((*animations)[i], out, anim))
                    return false;
                out.animations.push_back(std::move(anim));
            }
        }
        return json.ok();
    }
};

}  // namespace

bool SkeletonParser::parseSkeleton(const std::string& text, SkeletonData& out, std::string& error) {
    Parser p;
    rapidjson::Document doc;
    SkeletonData data;
    if (p.parseText(text, doc) &&
        p.onlyKeys(doc,
                   {"name", "frameRate", "version", "compatibleVersion", "armature", "isGlobal"},
                   "skeleton")) {
        data.name = p.name(doc, "skeleton");
        data.frameRate = p.json.number(doc, "frameRate", 24);
        if (p.json.ok() && !(data.frameRate > 0 && data.frameRate <= 1000)) {
            p.json.fail("skeleton: frame rate outside 0 to 1000");
        }
        if (p.json.integer(doc, "isGlobal", 0) != 0) {
            p.json.fail("skeleton: global transforms are outside the supported subset");
        }
        const Value* armatures = p.json.array(doc, "armature");
        if (p.json.ok() && (!armatures || armatures->Empty()))
            p.json.fail("skeleton: no armature");
        if (p.json.ok()) {
            for (rapidjson::SizeType i = 0; i < armatures->Size(); ++i) {
                SkeletonArmatureData arm;
                if (!p.armature((*armatures)[i], data.frameRate, arm))
                    break;
                data.armatures.push_back(std::move(arm));
            }
        }
    }
    if (!p.json.ok()) {
        error = p.json.error();
        return false;
    }
    out = std::move(data);
    return true;
}

bool SkeletonParser::parseAtlas(const std::string& text, const std::string& file,
                                SkeletonAtlas& out, std::string& error) {
    Parser p;
    rapidjson::Document doc;
    SkeletonAtlas atlas;
    if (p.parseText(text, doc) &&
        p.onlyKeys(doc, {"name", "imagePath", "width", "height", "scale", "SubTexture"}, "atlas")) {
        atlas.name = p.json.string(doc, "name");
        std::string image = p.json.string(doc, "imagePath");
        atlas.width = p.json.number(doc, "width", 0);
        atlas.height = p.json.number(doc, "height", 0);
        atlas.scale = p.json.number(doc, "scale", 1);
        if (p.json.ok() && !isSafeAssetName(image)) {
            p.json.fail("atlas: image path \"" + image +
                        "\" refused (empty or outside the asset tree)");
        }
        if (p.json.ok() && !(atlas.scale > 0))
            p.json.fail("atlas: scale is not positive");
        atlas.imagePath = assetDirectory(file) + image;
        const Value* subs = p.json.array(doc, "SubTexture");
        if (p.json.ok() && subs) {
            for (rapidjson::SizeType i = 0; i < subs->Size() && p.json.ok(); ++i) {
                const Value& s = (*subs)[i];
                if (!p.onlyKeys(s,
                                {"name", "x", "y", "width", "height", "rotated", "frameX", "frameY",
                                 "frameWidth", "frameHeight"},
                                "sub-texture")) {
                    break;
                }
                std::string n = p.name(s, "sub-texture");
                SkeletonSubTexture sub;
                sub.region = Rect(p.json.number(s, "x", 0), p.json.number(s, "y", 0),
                                  p.json.number(s, "width", 0), p.json.number(s, "height", 0));
                sub.rotated = p.json.boolean(s, "rotated", false);
                if (JsonReader::find(s, "frameWidth") || JsonReader::find(s, "frameHeight")) {
                    sub.trimmed = true;
                    sub.frame = Rect(p.json.number(s, "frameX", 0), p.json.number(s, "frameY", 0),
                                     p.json.number(s, "frameWidth", sub.region.size.width),
                                     p.json.number(s, "frameHeight", sub.region.size.height));
                }
                if (p.json.ok() && (sub.region.origin.x < 0 || sub.region.origin.y < 0 ||
                                    sub.region.size.width < 0 || sub.region.size.height < 0)) {
                    p.json.fail("sub-texture \"" + n + "\" has a negative rectangle");
                }
                atlas.subTextures[n] = sub;
            }
        }
    }
    if (!p.json.ok()) {
        error = p.json.error();
        return false;
    }
    out = std::move(atlas);
    return true;
}

}  // namespace eng
