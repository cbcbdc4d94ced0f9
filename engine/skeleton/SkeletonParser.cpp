/*
 * Reads skeleton and atlas JSON into the structures of SkeletonData.h, turning y upwards and
 * replacing names with indices on the way. The two public functions at the end run a Parser over
 * the document and move the result out when nothing has failed. Failures are recorded in the
 * parser's JsonReader, and methods return false or stop their loops once its ok() is false. Within
 * an armature the order is fixed: bones, slots, skins, IK constraints, then animations, because
 * the later parts look up the earlier ones. Features that are recognised but not read are
 * collected as notes and do not stop the load.
 */
#include "engine/skeleton/SkeletonParser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/JsonReader.h"
#include "engine/storage/AssetName.h"

namespace eng {

namespace {

// The timeline of `list` whose `key` is `index`, added at the end when there is none yet.
template <class Timeline>
Timeline& timelineOf(std::vector<Timeline>& list, int Timeline::*key, int index) {
    // `key` is a pointer to the member holding the index, so one search serves bone and slot
    // timelines alike. The returned reference points into the vector and holds until the list next
    // grows.
    for (Timeline& timeline : list) {
        if (timeline.*key == index)
            return timeline;
    }
    list.emplace_back();
    list.back().*key = index;
    return list.back();
}

using Value = rapidjson::Value;

// Tells key() which fields of a frame to fill. The numbered timelines of `timelines` go by their
// own type numbers instead.
enum class FrameKind { Translate, Rotate, Scale, Display, Color, Deform, ZOrder };

// Bounds that keep a corrupt file from exhausting memory or time.
constexpr int kMaxFrames = 1000000;
// Lists of x, y pairs are limited to twice this many numbers.
constexpr size_t kMaxVertices = 65536;
// A key may write two numbers and still be stored at the mesh's full size, so limiting the lists
// in the file does not bound the memory. The sum may reach 16777216 floats, which is 64 MiB.
constexpr size_t kMaxDeformFloats = size_t{1} << 24;  // over all deform keys, stored in full

// Brings an angle into the range above -180 up to and including 180: 190 becomes -170, and -180
// becomes 180. After fmod the value lies within one turn of zero, so a single correction is
// enough.
float normalizeDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180)
        d -= 360;
    if (d <= -180)
        d += 360;
    return d;
}

// The format's y axis points down: flipping both spaces of a map conjugates it.
AffineTransform flipped(const AffineTransform& m) {
    // Negating y before and after the map changes the sign of the terms that mix x and y and of
    // the y shift; a, d and tx stay. A map that moves the origin to (0, 5) in the file moves it to
    // (0, -5) here.
    AffineTransform t;
    t.a = m.a;
    t.b = -m.b;
    t.c = -m.c;
    t.d = m.d;
    t.tx = m.tx;
    t.ty = -m.ty;
    return t;
}

// The state of reading one file. `deformFloats` runs on over the whole file, while `fileBones` is
// refilled for each armature and `stretch` for each animation, so helpers that use these two have
// to run after they are set.
struct Parser {
    JsonReader json;
    std::vector<std::string>* unsupported = nullptr;
    size_t deformFloats = 0;
    std::vector<int> fileBones;  // the current armature's bones in file order -> their index
    float stretch = 1;           // the current animation's 4.5 scale

    // Notes a feature without failing, and a second mention of it adds nothing. Without a list, as
    // when parseAtlas runs, the note is dropped.
    void outside(const std::string& feature) {
        if (unsupported &&
            std::find(unsupported->begin(), unsupported->end(), feature) == unsupported->end()) {
            unsupported->push_back(feature);
        }
    }

    // The values the other methods work on live inside `doc`, so the caller has to keep it until
    // reading is done.
    bool parseText(const std::string& text, rapidjson::Document& doc) {
        std::string why;
        if (!JsonReader::parse(text, &doc, &why)) {
            json.fail("the file " + why);
            return false;
        }
        if (!doc.IsObject()) {
            json.fail("the file is not a JSON object");
            return false;
        }
        return true;
    }

    // Returns the reader's state and not just the type test: after an earlier failure the answer
    // is false even for an object, which lets callers stop on either.
    bool isObject(const Value& v, const std::string& where) {
        if (!v.IsObject())
            json.fail(where + " is not an object");
        return json.ok();
    }

    // A flag written as true/false (5.x), 0/1 (4.5) or a string, as exporters also write them:
    // "0", "NaN", "", "false", "null" and "undefined" are false, any other string true.
    bool flag(const Value& object, const char* key, bool fallback) {
        const Value* v = JsonReader::find(object, key);
        if (!v)
            return fallback;
        if (v->IsBool())
            return v->GetBool();
        if (v->IsString()) {
            static const char* const kFalse[] = {"0", "NaN", "", "false", "null", "undefined"};
            const std::string text = v->GetString();
            return std::none_of(std::begin(kFalse), std::end(kFalse),
                                [&](const char* f) { return text == f; });
        }
        // Any number other than 0 counts as true.
        return json.asNumber(*v, key) != 0;
    }

    // Bones, slots and displays are found by name, so a missing one is an error. The result is
    // empty in that case, and callers have to look at json.ok() before relying on it.
    std::string name(const Value& object, const std::string& where) {
        std::string n = json.string(object, "name");
        if (json.ok() && n.empty())
            json.fail(where + " has no name");
        return n;
    }

    // `limit` counts numbers, not points, and is tested before anything is copied. A missing list
    // comes back empty, and after a failure the list may be partly filled, so callers test
    // json.ok() before using it.
    std::vector<float> numbers(const Value& object, const char* key, size_t limit) {
        std::vector<float> out;
        const Value* list = json.array(object, key);
        if (!list)
            return out;
        if (list->Size() > limit) {
            json.fail(std::string("\"") + key + "\" is too long");
            return out;
        }
        for (rapidjson::SizeType i = 0; i < list->Size() && json.ok(); ++i)
            out.push_back(json.asNumber((*list)[i], key));
        return out;
    }

    bool transform(const Value& object, SkeletonTransform& out) {
        const Value* t = json.object(object, "transform");
        if (!json.ok())
            return false;
        // Without a transform the defaults stay: no offset, no turn and a scale of 1.
        if (!t)
            return true;
        // skY turns the x axis, skX the y axis.
        float skX = json.number(*t, "skX", 0);
        float skY = json.number(*t, "skY", 0);
        out.x = json.number(*t, "x", 0);
        // The sign of y changes with the axis, while the angles below are copied as they are
        // because they count clockwise in both systems.
        out.y = -json.number(*t, "y", 0);
        out.scaleX = json.number(*t, "scX", 1);
        out.scaleY = json.number(*t, "scY", 1);
        out.rotation = skY;
        // The skew is the turn of the y axis beyond that of the x axis, taken the short way: skX
        // 170 and skY -170 differ by 340, which is stored as -20.
        out.skew = normalizeDegrees(skX - skY);
        // A tiny difference between two rounded angles is treated as no skew at all.
        if (std::fabs(out.skew) < 0.01f)
            out.skew = 0;
        if (JsonReader::find(*t, "pX") || JsonReader::find(*t, "pY"))
            outside("display pivots");
        return json.ok();
    }

    bool color(const Value& object, SkeletonColor& out, const std::string& where) {
        if (!isObject(object, where))
            return false;
        // Multipliers are percentages: 50 becomes 0.5, 150 is held at 1, and a missing one counts
        // as 100 and changes nothing.
        auto multiplier = [&](const char* key) {
            return std::fmin(1.0f, std::fmax(0.0f, json.number(object, key, 100) / 100.0f));
        };
        // Offsets are in steps of 1/255 and may be negative: 51 becomes 0.2, and -300 is held at
        // -1.
        auto offset = [&](const char* key) {
            return std::fmin(1.0f, std::fmax(-1.0f, json.number(object, key, 0) / 255.0f));
        };
        out.alpha = multiplier("aM");
        out.red = multiplier("rM");
        out.green = multiplier("gM");
        out.blue = multiplier("bM");
        out.alphaOffset = offset("aO");
        out.redOffset = offset("rO");
        out.greenOffset = offset("gO");
        out.blueOffset = offset("bO");
        return json.ok();
    }

    bool tween(const Value& frame, SkeletonFrame& out) {
        // A curve takes precedence: when the key has one, "tweenEasing" is not looked at.
        if (const Value* curve = JsonReader::find(frame, "curve")) {
            std::vector<float> points = numbers(frame, "curve", 4096);
            if (!json.ok())
                return false;
            // Control points of cubic pieces: two, then three more for each further piece.
            if (points.size() < 4 || (points.size() / 2 - 2) % 3 != 0 || points.size() % 2 != 0) {
                // Ten numbers are five points, and 5 - 2 is a multiple of three, so two pieces
                // pass; eight numbers are four points and are refused. The test for fewer than
                // four numbers comes first because the unsigned subtraction after it would wrap
                // round.
                json.fail("a tween curve has a wrong number of points");
                return false;
            }
            (void)curve;
            out.tween = SkeletonTween::Curve;
            out.curve = std::move(points);
            return true;
        }
        // "NaN" (as null) is how some exporters write a key that holds.
        const Value* v = JsonReader::find(frame, "tweenEasing");
        // A key without any easing holds its value too, so a linear tween has to be written as an
        // explicit 0.
        if (!v || (v->IsString() && std::strcmp(v->GetString(), "NaN") == 0)) {
            out.tween = SkeletonTween::None;
            return true;
        }
        float e = json.asNumber(*v, "tweenEasing");
        if (!json.ok())
            return false;
        // The sign and size of the number choose the tween: 0 is linear, -0.5 is QuadIn at
        // strength 0.5, 0.5 is QuadOut at 0.5, and 1.5 is QuadInOut at 0.5. Strengths are held at
        // 1, so -3 reads as -1 and 5 as 2.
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

    // The angle a rotate key turns to from the key before: the short way, or `turns` clockwise
    // (positive) or counter-clockwise (negative), the first turn reaching the angle.
    static float unwrap(float previous, float raw, int turns) {
        // From 170 to a written -170 the short way is +20 and gives 190. With turns 2 a further
        // whole turn is added, giving 550; with turns -1 the step becomes 20 - 360 = -340 and
        // gives -170. The result may leave the range of one turn on purpose, so that a tween
        // between neighbouring keys runs in the right direction.
        float delta = normalizeDegrees(raw - previous);
        if (turns > 0) {
            if (delta < 0)
                delta += 360;
            // The first turn is the one that reaches the angle, hence the - 1. The count is held
            // at 100 to keep the angle bounded.
            delta += 360.0f * static_cast<float>(std::min(turns, 100) - 1);
        } else if (turns < 0) {
            if (delta > 0)
                delta -= 360;
            delta -= 360.0f * static_cast<float>(std::min(-turns, 100) - 1);
        }
        return previous + delta;
    }

    // Reads one key of `kind` from frame object `f` (5.x names, or 4.5/5.0 combined frames when
    // `old` is set).
    bool key(const Value& f, FrameKind kind, bool old, const SkeletonFrame* previous,
             SkeletonFrame& frame, size_t deformSize, const std::string& where) {
        // Combined old frames keep position, angles and scale together under "transform", while a
        // newer frame holds the values of its one kind directly.
        const Value* t = old ? json.object(f, "transform") : &f;
        if (!json.ok())
            return false;
        static const Value kEmpty(rapidjson::kObjectType);
        // An old frame without a transform is read as an empty object, so the defaults below
        // apply: offset 0, angle 0, scale 1.
        if (!t)
            t = &kEmpty;
        switch (kind) {
            case FrameKind::Translate:
                frame.x = json.number(*t, "x", 0);
                frame.y = -json.number(*t, "y", 0);
                break;
            case FrameKind::Scale:
                // Scale keys are factors, so a missing one is 1 and leaves the size alone.
                frame.x = json.number(*t, old ? "scX" : "x", 1);
                frame.y = json.number(*t, old ? "scY" : "y", 1);
                break;
            case FrameKind::Rotate: {
                // Old frames give the turns of both axes, from which the skew is the difference;
                // newer ones write the angle and the skew themselves.
                float raw = old ? json.number(*t, "skY", 0) : json.number(f, "rotate", 0);
                float skew = old ? normalizeDegrees(json.number(*t, "skX", 0) - raw)
                                 : json.number(f, "skew", 0);
                // Turns belong to the key a tween starts from.
                frame.turns =
                    old ? json.integer(f, "tweenRotate", 0) : json.integer(f, "clockwise", 0);
                // previous->x is already unwrapped, so turns add up along the timeline, and the
                // turn count comes from the previous key because the tween starts there. The first
                // key keeps its written angle.
                frame.x = previous ? unwrap(previous->x, raw, previous->turns) : raw;
                frame.y = skew;
                break;
            }
            case FrameKind::Display:
                // An index of -1 is allowed and shows nothing.
                frame.display =
                    old ? json.integer(f, "displayIndex", 0) : json.integer(f, "value", 0);
                if (json.ok() && frame.display < -1)
                    json.fail(where + ": display index below -1");
                break;
            case FrameKind::Color: {
                // 5.x writes the colour under "value", some exporters under "color" as 4.5 does.
                const char* colorKey = old || !JsonReader::find(f, "value") ? "color" : "value";
                // A key without a colour keeps the default one, with full multipliers and no
                // offsets.
                if (const Value* c = json.object(f, colorKey)) {
                    if (!color(*c, frame.color, where + " colour"))
                        return false;
                }
                break;
            }
            case FrameKind::Deform:
                if (!offsets(f, "vertices", deformSize, frame.deform, where))
                    return false;
                break;
            case FrameKind::ZOrder: {
                // The numbers come in twos, a slot and its offset, so an odd count means that a
                // pair is cut short.
                std::vector<float> pairs = numbers(f, "zOrder", 65536);
                if (json.ok() && pairs.size() % 2 != 0)
                    json.fail(where + ": z-order pairs are not whole");
                for (float v : pairs)
                    frame.zOrder.push_back(static_cast<int>(v));
                break;
            }
        }
        return json.ok();
    }

    // Reads a timeline whose keys lie end to end, each starting where the one before it ends.
    // `start` counts frames as the file does; the stretch is applied when a key is stored, so
    // rounding does not build up from key to key.
    bool frames(const Value& list, FrameKind kind, bool old, int animationDuration,
                std::vector<SkeletonFrame>& out, const std::string& where, size_t deformSize = 0) {
        if (!list.IsArray()) {
            json.fail(where + " is not an array");
            return false;
        }
        int start = 0;
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            const Value& f = list[i];
            if (!isObject(f, where + " frame"))
                return false;
            SkeletonFrame frame;
            const int duration = json.integer(f, "duration", 1);
            if (!json.ok())
                return false;
            // `start` does not exceed the animation's length at this point, so comparing with the
            // remainder cannot overflow as adding a huge duration to `start` could. In an
            // animation of 30 frames a key at 20 may last 10 frames but not 11.
            if (duration < 0 || duration > animationDuration - start) {
                json.fail(where + ": frames run past the animation");
                return false;
            }
            frame.start = static_cast<float>(start) * stretch;
            frame.duration = static_cast<float>(duration) * stretch;
            // Display and z-order keys switch at once, so they keep the tween None.
            if (kind != FrameKind::Display && kind != FrameKind::ZOrder && !tween(f, frame))
                return false;
            // The previous key is passed as a pointer into `out`, so the new one is appended only
            // after key() has returned.
            if (!key(f, kind, old, out.empty() ? nullptr : &out.back(), frame, deformSize, where))
                return false;
            start += duration;
            out.push_back(std::move(frame));
        }
        return true;
    }

    template <class T>
    static int indexOf(const std::vector<T>& items, const std::string& n) {
        // The first match wins and -1 means there is none. Callers that treat a missing name as an
        // error report it themselves.
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].name == n)
                return static_cast<int>(i);
        }
        return -1;
    }

    // The play actions of key `f` at `start`: 4.5 "action" names, 5.x "actions" entries; `slot`
    // or `bone` name the nested armatures they play on, neither the armature itself.
    bool actions(const Value& f, int start, const std::string& slot, const std::string& bone,
                 SkeletonAnimationData& out, const std::string& where) {
        // Entries without a name are dropped, since there would be no animation to play.
        auto add = [&](const std::string& n) {
            if (n.empty())
                return;
            SkeletonEvent e;
            e.type = SkeletonEvent::Type::Action;
            e.frame = static_cast<float>(start) * stretch;
            e.name = n;
            e.slot = slot;
            e.bone = bone;
            out.events.push_back(std::move(e));
        };
        // A 4.5 "action" that is not a name (play options of a nested armature) plays nothing.
        if (const Value* name = JsonReader::find(f, "action")) {
            if (name->IsString())
                add(name->GetString());
        }
        if (const Value* list = json.array(f, "actions")) {
            for (rapidjson::SizeType k = 0; k < list->Size() && json.ok(); ++k) {
                const Value& a = (*list)[k];
                if (!isObject(a, where + " action"))
                    return false;
                // "gotoAndPlay" is preferred, and "name" is read when it is missing or empty.
                std::string n = json.string(a, "gotoAndPlay");
                add(n.empty() ? json.string(a, "name") : n);
            }
        }
        return json.ok();
    }

    // The actions of a timeline's keys, at the frames the keys begin.
    bool keyActions(const Value& list, const std::string& slot, const std::string& bone,
                    SkeletonAnimationData& out, const std::string& where) {
        if (!list.IsArray())
            return true;  // the timeline's own reading says why
        // Walks the same durations as frames() to find where the keys begin. Callers run it after
        // frames() has accepted the list, so the sums stay within the animation.
        int start = 0;
        for (rapidjson::SizeType i = 0; i < list.Size() && json.ok(); ++i) {
            const Value& f = list[i];
            if (!f.IsObject() || !actions(f, start, slot, bone, out, where))
                return json.ok();
            start += json.integer(f, "duration", 1);
        }
        return json.ok();
    }

    // A surface bone's lattice.
    bool surface(const Value& b, SkeletonBoneData& out, const std::string& where) {
        constexpr int kMaxSegments = 256;
        out.surface = true;
        out.segmentX = json.integer(b, "segmentX", 0);
        out.segmentY = json.integer(b, "segmentY", 0);
        out.vertices = numbers(b, "vertices", kMaxVertices * 2);
        if (!json.ok())
            return false;
        // A lattice of 2 by 1 segments has 3 by 2 points and needs 12 numbers. The segment limits
        // are tested first, so the product is not computed from negative or huge counts.
        if (out.segmentX <= 0 || out.segmentY <= 0 || out.segmentX > kMaxSegments ||
            out.segmentY > kMaxSegments ||
            out.vertices.size() !=
                static_cast<size_t>(out.segmentX + 1) * static_cast<size_t>(out.segmentY + 1) * 2) {
            json.fail(where + ": the surface's segments and vertices do not match");
            return false;
        }
        // The y values sit at the odd places and are turned to point up.
        for (size_t i = 1; i < out.vertices.size(); i += 2)
            out.vertices[i] = -out.vertices[i];
        return true;
    }

    // Action, event and sound keys of an animation's own frames.
    bool events(const Value& list, int length, SkeletonAnimationData& out,
                const std::string& where) {
        if (!list.IsArray()) {
            json.fail(where + " frames are not an array");
            return false;
        }
        // Within one frame the order is the single event, the event list, the sound and then the
        // actions. The stable sort at the end of animation() keeps that order for keys at the same
        // time.
        int start = 0;
        for (rapidjson::SizeType i = 0; i < list.Size() && json.ok(); ++i) {
            const Value& f = list[i];
            if (!isObject(f, where + " frame"))
                return false;
            auto add = [&](SkeletonEvent::Type type, const std::string& n) {
                if (n.empty())
                    return;
                SkeletonEvent e;
                e.type = type;
                e.frame = static_cast<float>(start) * stretch;
                e.name = n;
                out.events.push_back(std::move(e));
            };
            add(SkeletonEvent::Type::Event, json.string(f, "event"));
            if (const Value* list5 = json.array(f, "events")) {
                for (rapidjson::SizeType k = 0; k < list5->Size() && json.ok(); ++k) {
                    const Value& e = (*list5)[k];
                    if (!isObject(e, where + " event"))
                        return false;
                    SkeletonEvent ev;
                    ev.frame = static_cast<float>(start) * stretch;
                    ev.name = json.string(e, "name");
                    ev.bone = json.string(e, "bone");
                    // Read as plain numbers and cut to integers, so a fraction is dropped and does
                    // not fail the file.
                    for (float v : numbers(e, "ints", 256))
                        ev.ints.push_back(static_cast<int>(v));
                    ev.floats = numbers(e, "floats", 256);
                    // Entries that are not strings are passed over, which moves the later ones up
                    // in the list.
                    if (const Value* strings = json.array(e, "strings")) {
                        for (rapidjson::SizeType s = 0; s < strings->Size(); ++s) {
                            if ((*strings)[s].IsString())
                                ev.strings.emplace_back((*strings)[s].GetString());
                        }
                    }
                    // Unlike the single "event" and "sound" names, a list entry is kept even when
                    // its name is empty.
                    out.events.push_back(std::move(ev));
                }
            }
            add(SkeletonEvent::Type::Sound, json.string(f, "sound"));
            if (!actions(f, start, "", "", out, where))
                return false;
            int duration = json.integer(f, "duration", 1);
            // Failing here makes json.ok() false, which ends the loop before the next frame is
            // read.
            if (json.ok() && (duration < 0 || duration > length - start))
                json.fail(where + ": frames run past the animation");
            start += duration;
        }
        return json.ok();
    }

    // An empty `skin` searches the skins in their order and takes the first mesh of that name in
    // the slot; displays of other types are passed over. The pointer leads into arm.skins, so that
    // list must not change while it is in use.
    const SkeletonDisplayData* findDisplay(const SkeletonArmatureData& arm, int slot,
                                           const std::string& display, const std::string& skin) {
        for (const SkeletonSkinData& s : arm.skins) {
            if (!skin.empty() && s.name != skin)
                continue;
            auto it = s.slots.find(slot);
            if (it == s.slots.end())
                continue;
            for (const SkeletonDisplayData& d : it->second) {
                if (d.name == display && d.type == SkeletonDisplayData::Type::Mesh)
                    return &d;
            }
        }
        return nullptr;
    }

    // The factor a 4.5 animation or timeline stretches its time by (1 / scale speed).
    bool timeScale(float scale, const std::string& where) {
        // Written as a negated comparison so that a value that is not a number is refused as well.
        // The limit also rules out zero, by which playback time would be divided.
        if (!(scale >= 0.01f))
            json.fail(where + ": time scale below 0.01");
        return json.ok();
    }

    // Needs the armature's bones, slots and skins in place, since timelines refer to them by name
    // and deform keys take their size from the mesh.
    bool animation(const Value& a, SkeletonArmatureData& arm, SkeletonAnimationData& out) {
        std::string where = "animation";
        if (!isObject(a, where))
            return false;
        // An animation without a name is the armature's "default" one.
        out.name = json.string(a, "name");
        if (out.name.empty())
            out.name = "default";
        where = "animation \"" + out.name + "\"";
        const int length = json.integer(a, "duration", 1);  // frames as the file counts them
        out.playTimes = json.integer(a, "playTimes", 1);
        // A 4.5 animation's "scale" plays it at 1 / scale speed: its frames are stretched by it.
        stretch = json.number(a, "scale", 1);
        out.fadeInTime = json.number(a, "fadeInTime", 0);
        if (!json.ok())
            return false;
        // An unusable fade time falls back to no fade and does not reject the file.
        if (!(out.fadeInTime >= 0 && out.fadeInTime <= 3600))
            out.fadeInTime = 0;
        if (length < 0 || length > kMaxFrames || out.playTimes < 0) {
            json.fail(where + ": duration or play count out of range");
            return false;
        }
        if (!timeScale(stretch, where))
            return false;
        // Both the written length and the stretched one are limited: 1000000 frames pass by
        // themselves but not with a scale of 2. This also keeps the duration within what the later
        // casts to int can hold.
        if (!(static_cast<float>(length) * stretch <= kMaxFrames)) {
            json.fail(where + ": scale out of range");
            return false;
        }
        out.duration = static_cast<float>(length) * stretch;
        out.stretch = stretch;
        if (const Value* f = json.array(a, "frame")) {
            if (!events(*f, length, out, where))
                return false;
        }
        // IK timelines are noted but not read, so the constraints keep the weight and bend given
        // by the armature.
        if (JsonReader::find(a, "ik"))
            outside("IK timelines");
        // By name, or by number (0 none, 1 one parameter).
        std::string blend = "none";
        if (const Value* b = JsonReader::find(a, "blendType")) {
            blend = b->IsString()   ? b->GetString()
                    : b->IsNumber() ? (b->GetDouble() == 0   ? "none"
                                       : b->GetDouble() == 1 ? "1d"
                                                             : "2d")
                                    : "none";
        }
        // Other kinds of blend are noted, and the animation then plays as one without a blend
        // parameter.
        out.blendByParameter = blend == "1d" || blend == "1D";
        if (!out.blendByParameter && blend != "none" && !blend.empty())
            outside("two-parameter animation blends");
        if (const Value* t = json.array(a, "timeline")) {
            if (!timelines(*t, arm, out, where))
                return false;
        }
        if (const Value* bones = json.array(a, "bone")) {
            for (rapidjson::SizeType i = 0; i < bones->Size(); ++i) {
                const Value& b = (*bones)[i];
                if (!isObject(b, where + " bone timeline"))
                    return false;
                SkeletonBoneTimeline tl;
                std::string boneName = name(b, where + " bone timeline");
                // An unknown bone fails the whole file, so the index stored in a timeline can be
                // used without a further test.
                tl.bone = indexOf(arm.bones, boneName);
                if (json.ok() && tl.bone < 0)
                    json.fail(where + ": no bone \"" + boneName + "\"");
                if (!json.ok())
                    return false;
                std::string w = where + " bone \"" + boneName + "\"";
                tl.timeOffset = json.number(b, "offset", 0);
                tl.timeScale = json.number(b, "scale", 1);
                if (!json.ok() || !timeScale(tl.timeScale, w))
                    return false;
                const Value* t = JsonReader::find(b, "translateFrame");
                const Value* r = JsonReader::find(b, "rotateFrame");
                const Value* s = JsonReader::find(b, "scaleFrame");
                const Value* old = JsonReader::find(b, "frame");
                // Each list present is read into its own track, and the chain stops at the first
                // one that fails.
                if ((t && !frames(*t, FrameKind::Translate, false, length, tl.translate, w)) ||
                    (r && !frames(*r, FrameKind::Rotate, false, length, tl.rotate, w)) ||
                    (s && !frames(*s, FrameKind::Scale, false, length, tl.scale, w))) {
                    return false;
                }
                // The combined list counts when none of the separate ones exists. It is read three
                // times, once a kind, so the three tracks get keys at the same frames. Its actions
                // come last, after the durations have been checked.
                if (old && !t && !r && !s &&
                    (!frames(*old, FrameKind::Translate, true, length, tl.translate, w) ||
                     !frames(*old, FrameKind::Rotate, true, length, tl.rotate, w) ||
                     !frames(*old, FrameKind::Scale, true, length, tl.scale, w) ||
                     !keyActions(*old, "", boneName, out, w))) {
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
                if (!isObject(s, where + " slot timeline"))
                    return false;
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
                const Value* old = JsonReader::find(s, "frame");
                // The actions of display keys carry the slot's name, so they play on the armature
                // that slot shows.
                if ((d && (!frames(*d, FrameKind::Display, false, length, tl.display, w) ||
                           !keyActions(*d, slotName, "", out, w))) ||
                    (c && !frames(*c, FrameKind::Color, false, length, tl.color, w))) {
                    return false;
                }
                // As for bones, the old combined list is a fallback, read once for the displays
                // and once for the colours.
                if (old && !d && !c &&
                    (!frames(*old, FrameKind::Display, true, length, tl.display, w) ||
                     !frames(*old, FrameKind::Color, true, length, tl.color, w))) {
                    return false;
                }
                out.slots.push_back(std::move(tl));
            }
        }
        if (!json.ok())
            return false;
        if (const Value* deforms = json.array(a, "ffd")) {
            for (rapidjson::SizeType i = 0; i < deforms->Size(); ++i) {
                const Value& d = (*deforms)[i];
                if (!isObject(d, where + " deform timeline"))
                    return false;
                SkeletonDeformTimeline tl;
                tl.display = name(d, where + " deform timeline");
                std::string slotName = json.string(d, "slot");
                tl.slot = indexOf(arm.slots, slotName);
                std::string skin = json.string(d, "skin");
                // The slot is tested before the search, and a missing slot and a missing mesh end
                // in the same error. "skin" may be left out, in which case a mesh from any skin
                // will do.
                const SkeletonDisplayData* mesh =
                    tl.slot < 0 ? nullptr : findDisplay(arm, tl.slot, tl.display, skin);
                if (json.ok() && !mesh)
                    json.fail(where + ": no mesh \"" + tl.display + "\" in slot \"" + slotName +
                              "\"");
                const Value* f = json.array(d, "frame");
                if (!json.ok())
                    return false;
                std::string w = where + " deform \"" + tl.display + "\"";
                // `mesh` is not null here: without one the failure above has already led to the
                // return.
                if (f && !frames(*f, FrameKind::Deform, false, length, tl.frames, w,
                                 mesh->mesh.deformSize())) {
                    return false;
                }
                out.deforms.push_back(std::move(tl));
            }
        }
        if (const Value* z = json.object(a, "zOrder")) {
            if (const Value* f = json.array(*z, "frame")) {
                if (!frames(*f, FrameKind::ZOrder, false, length, out.zOrder, where + " z-order")) {
                    return false;
                }
            }
        }
        // Keys of the timelines join the animation's own, in the order they are passed.
        std::stable_sort(
            out.events.begin(), out.events.end(),
            [](const SkeletonEvent& x, const SkeletonEvent& y) { return x.frame < y.frame; });
        return json.ok();
    }

    // The generic timelines of 5.6, each of one kind on one target, told by number.
    bool timelines(const Value& list, const SkeletonArmatureData& arm, SkeletonAnimationData& out,
                   const std::string& where) {
        // genericFrames switches on these same numbers written out as literals, so a change here
        // has to be made there too.
        enum Kind {
            kTranslate = 11,
            kRotate = 12,
            kScale = 13,
            kDisplay = 20,
            kColor = 21,
            kDeform = 22,
            kZIndex = 23,
            kAlpha = 24,
            kProgress = 40,
            kWeight = 41,
            kParameter = 42,
            kSurface = 50,
        };
        // Two timelines on one bone, say a translation and a rotation, land in a single entry with
        // separate tracks.
        auto boneTimeline = [&](int bone) -> SkeletonBoneTimeline& {
            return timelineOf(out.bones, &SkeletonBoneTimeline::bone, bone);
        };
        auto slotTimeline = [&](int slot) -> SkeletonSlotTimeline& {
            return timelineOf(out.slots, &SkeletonSlotTimeline::slot, slot);
        };
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            const Value& t = list[i];
            if (!isObject(t, where + " timeline"))
                return false;
            const int kind = json.integer(t, "type", 0);
            const std::string target = json.string(t, "name");
            if (!json.ok())
                return false;
            const std::string w = where + " timeline \"" + target + "\"";
            if (kind == kTranslate || kind == kRotate || kind == kScale || kind == kSurface) {
                const int bone = indexOf(arm.bones, target);
                // Surface timelines go to surfaces and the other three kinds to ordinary bones; a
                // mismatch in either direction is an error. The index is tested first because the
                // second half uses it.
                if (bone < 0 ||
                    (kind == kSurface) != arm.bones[static_cast<size_t>(bone)].surface) {
                    json.fail(where + ": no " + (kind == kSurface ? "surface" : "bone") + " \"" +
                              target + "\"");
                    return false;
                }
                SkeletonBoneTimeline& tl = boneTimeline(bone);
                std::vector<SkeletonFrame>& frames = kind == kTranslate ? tl.translate
                                                     : kind == kRotate  ? tl.rotate
                                                     : kind == kScale   ? tl.scale
                                                                        : tl.surface;
                // A second timeline of the same kind on the same bone replaces the first and is
                // not appended to it, which would put the keys out of order.
                frames.clear();
                // A surface key covers the whole lattice, so the size passed is that of the bone's
                // vertices. The other kinds do not use it.
                if (!genericFrames(t, kind, static_cast<int>(out.duration), frames, w,
                                   arm.bones[static_cast<size_t>(bone)].vertices.size()))
                    return false;
            } else if (kind == kDisplay || kind == kColor || kind == kZIndex || kind == kAlpha) {
                const int slot = indexOf(arm.slots, target);
                if (slot < 0) {
                    json.fail(where + ": no slot \"" + target + "\"");
                    return false;
                }
                SkeletonSlotTimeline& tl = slotTimeline(slot);
                std::vector<SkeletonFrame>& frames = kind == kDisplay  ? tl.display
                                                     : kind == kColor  ? tl.color
                                                     : kind == kZIndex ? tl.zIndex
                                                                       : tl.alpha;
                frames.clear();
                if (!genericFrames(t, kind, static_cast<int>(out.duration), frames, w, 0))
                    return false;
            } else if (kind == kDeform) {
                // Named after the mesh display; its slot is the one showing it.
                SkeletonDeformTimeline tl;
                tl.display = target;
                const SkeletonDisplayData* mesh = nullptr;
                // The loop stops after the first slot that has such a mesh, and since `tl.slot` is
                // set after the search, it is left at that slot.
                for (size_t s = 0; s < arm.slots.size() && !mesh; ++s) {
                    mesh = findDisplay(arm, static_cast<int>(s), target, "");
                    tl.slot = static_cast<int>(s);
                }
                if (!mesh) {
                    json.fail(where + ": no mesh \"" + target + "\"");
                    return false;
                }
                if (!genericFrames(t, kind, static_cast<int>(out.duration), tl.frames, w,
                                   mesh->mesh.deformSize()))
                    return false;
                out.deforms.push_back(std::move(tl));
            } else if (kind == kProgress || kind == kWeight || kind == kParameter) {
                // `link.animation` stays -1 for now, as the target may be listed further down in
                // the file. armature() fills it in when the animations have been read.
                SkeletonAnimationLink link;
                link.kind = kind == kProgress ? SkeletonAnimationLink::Kind::Progress
                            : kind == kWeight ? SkeletonAnimationLink::Kind::Weight
                                              : SkeletonAnimationLink::Kind::Parameter;
                link.name = target;
                link.x = json.number(t, "x", 0);
                link.y = json.number(t, "y", 0);
                if (!genericFrames(t, kind, static_cast<int>(out.duration), link.frames, w, 0))
                    return false;
                out.links.push_back(std::move(link));
            } else {
                // Timelines of other types are passed over with a note, so the rest of the
                // animation still loads.
                outside(kind == 30   ? std::string("IK timelines")
                        : kind == 60 ? std::string("bone alpha timelines")
                                     : "generic timelines of type " + std::to_string(kind));
            }
        }
        return true;
    }

    // The keys of a generic timeline, placed as the runtime places them: each where the one before
    // it ends, a frame later at least; keys past the animation's end are dropped, and the last one
    // holds to the end.
    bool genericFrames(const Value& t, int kind, int animationDuration,
                       std::vector<SkeletonFrame>& out, const std::string& where,
                       size_t deformSize) {
        // A timeline without keys is accepted and leaves the track empty.
        const Value* list = json.array(t, "frame");
        if (!json.ok() || !list)
            return json.ok();
        long start = 0, end = 0;
        for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
            const Value& f = (*list)[i];
            if (!isObject(f, where + " frame"))
                return false;
            // Keys lasting 5, 0 and 3 frames begin at 0, 5 and 6: the empty second key still
            // pushes the third on by one. Starts therefore rise strictly, even with negative
            // durations in the file.
            if (i > 0)
                start = std::max(start + 1, end);
            // A key exactly at the animation's end is kept, and those beyond it are dropped
            // without an error.
            if (start > animationDuration)
                break;
            SkeletonFrame frame;
            frame.start = static_cast<int>(start);
            // Holding the duration within a million frames either way keeps the sum far from
            // overflowing.
            end =
                start + std::min(kMaxFrames, std::max(-kMaxFrames, json.integer(f, "duration", 1)));
            if (kind != 20 && !tween(f, frame))
                return false;
            switch (kind) {
                case 11:
                    frame.x = json.number(f, "x", 0);
                    frame.y = -json.number(f, "y", 0);
                    break;
                // The angle is stored as written, without the unwrapping key() does, so
                // neighbouring keys may lie more than half a turn apart.
                case 12:
                    frame.x = json.number(f, "x", 0);
                    frame.y = json.number(f, "y", 0);
                    break;
                case 13:
                    frame.x = json.number(f, "x", 1);
                    frame.y = json.number(f, "y", 1);
                    break;
                case 20:
                    frame.display = json.integer(f, "value", 0);
                    break;
                case 21:
                    if (const Value* c = json.object(f, "value")) {
                        if (!color(*c, frame.color, where + " colour"))
                            return false;
                    }
                    break;
                case 23:
                    frame.x = json.number(f, "value", 0);
                    break;
                case 24:
                    // Kept in hundredths, as the runtime keeps them.
                    frame.x = std::round(json.number(f, "value", 1) * 100) / 100;
                    break;
                // A key without a value means full weight, but no progress.
                case 40:
                case 41:
                    // In ten-thousandths.
                    frame.x = std::round(json.number(f, "value", kind == 41 ? 1 : 0) * 1e4f) / 1e4f;
                    break;
                case 42:
                    frame.x = std::round(json.number(f, "x", 0) * 1e4f) / 1e4f;
                    frame.y = std::round(json.number(f, "y", 0) * 1e4f) / 1e4f;
                    break;
                // Mesh deforms and surfaces share this branch, since both store point offsets.
                default:
                    if (!offsets(f, JsonReader::find(f, "value") ? "value" : "vertices", deformSize,
                                 frame.deform, where))
                        return false;
                    break;
            }
            if (!json.ok())
                return false;
            out.push_back(std::move(frame));
        }
        // The durations are set anew from the next key's start, which leaves no gaps: starts 0, 5
        // and 6 in an animation of 20 frames last 5, 1 and 14. Just the last key can end up with a
        // duration of 0.
        for (size_t k = 0; k < out.size(); ++k)
            out[k].duration =
                (k + 1 < out.size() ? out[k + 1].start : animationDuration) - out[k].start;
        return true;
    }

    // Vertex offsets of a deform key, from "offset" on, in full (y up).
    bool offsets(const Value& f, const char* key, size_t size, std::vector<float>& out,
                 const std::string& where) {
        // The offset counts numbers, not points, so a run may begin in the middle of a pair.
        int offset = json.integer(f, "offset", 0);
        std::vector<float> values = numbers(f, key, kMaxVertices * 2);
        if (!json.ok())
            return false;
        // The sign is tested before the cast, because a negative offset would turn into a huge
        // unsigned one.
        if (offset < 0 || static_cast<size_t>(offset) + values.size() > size) {
            json.fail(where + ": deform vertices outside the mesh");
            return false;
        }
        // Counts the full size and not the numbers written, since the full size is what gets
        // stored.
        deformFloats += size;
        if (deformFloats > kMaxDeformFloats) {
            json.fail(where + ": deform keys too large");
            return false;
        }
        // Points outside the written run get zeros and so stay where they are.
        out.assign(size, 0);
        for (size_t i = 0; i < values.size(); ++i) {
            size_t at = static_cast<size_t>(offset) + i;
            // The place in the full array tells y from x, not the place in the run: with offset 3,
            // the values 4 and 5 are stored as -4 at place 3, a y, and 5 at place 4, an x.
            out[at] = at % 2 ? -values[i] : values[i];
        }
        return true;
    }

    bool mesh(const Value& d, const SkeletonArmatureData& arm, SkeletonMeshData& out,
              const std::string& where) {
        // A linked mesh is left without vertices or triangles, and loading goes on.
        if (JsonReader::find(d, "share")) {
            outside("linked meshes");
            return json.ok();
        }
        out.vertices = numbers(d, "vertices", kMaxVertices * 2);
        out.uvs = numbers(d, "uvs", kMaxVertices * 2);
        std::vector<float> triangles = numbers(d, "triangles", kMaxVertices * 6);
        if (!json.ok())
            return false;
        size_t count = out.vertices.size() / 2;
        if (out.vertices.size() % 2 != 0 || out.uvs.size() != out.vertices.size() ||
            triangles.size() % 3 != 0) {
            json.fail(where + ": mesh vertices, uvs and triangles do not match");
            return false;
        }
        for (float t : triangles) {
            // Refuses negative indices and those past the last vertex, so the stored triangles can
            // index positions and texels directly. The sizes compared above make sure there is a
            // uv for each vertex.
            if (!(t >= 0 && t < static_cast<float>(count))) {
                json.fail(where + ": mesh triangle outside its vertices");
                return false;
            }
            out.triangles.push_back(static_cast<int>(t));
        }
        // The positions are turned before the weights are read, because the poses are turned as
        // well and the two have to agree. The uvs stay as they are, since they run over the
        // picture and not the scene.
        for (size_t i = 1; i < out.vertices.size(); i += 2)
            out.vertices[i] = -out.vertices[i];
        const Value* weights = JsonReader::find(d, "weights");
        if (!weights)
            return true;
        // The weights are one flat list: for each vertex a count, then that many pairs of bone and
        // weight. A bone's pose is seven numbers, its index in the file followed by the six of its
        // matrix.
        std::vector<float> w = numbers(d, "weights", kMaxVertices * 64);
        std::vector<float> slotPose = numbers(d, "slotPose", 6);
        std::vector<float> bonePose = numbers(d, "bonePose", arm.bones.size() * 7);
        if (!json.ok())
            return false;
        auto matrix = [](const std::vector<float>& v, size_t at) {
            AffineTransform m;
            m.a = v[at];
            m.b = v[at + 1];
            m.c = v[at + 2];
            m.d = v[at + 3];
            m.tx = v[at + 4];
            m.ty = v[at + 5];
            return flipped(m);
        };
        // Without a full slot pose the slot's space is taken to be the armature's.
        AffineTransform slot = slotPose.size() == 6 ? matrix(slotPose, 0) : AffineTransform();
        std::map<int, AffineTransform> poses;
        // Weights and poses count bones in the file's order.
        auto boneAt = [&](float fileIndex) {
            return fileIndex >= 0 && fileIndex < static_cast<float>(fileBones.size())
                       ? fileBones[static_cast<size_t>(fileIndex)]
                       : -1;
        };
        // Poses of unknown bones gather under the key -1, which the weights cannot use because a
        // negative bone is refused below. An incomplete group at the end is ignored.
        for (size_t i = 0; i + 7 <= bonePose.size(); i += 7)
            poses[boneAt(bonePose[i])] = matrix(bonePose, i + 1);
        size_t at = 0;
        out.binds.resize(count);
        for (size_t v = 0; v < count; ++v) {
            // The vertex as it lies in the armature's space in the pose the mesh was bound in.
            Vec2 p = slot.apply(Vec2(out.vertices[v * 2], out.vertices[v * 2 + 1]));
            // Once the list has run out, n is 0 and the first test below fails the mesh. That test
            // has to stay first, as w.size() - at - 1 would wrap round without it.
            size_t n = at < w.size() ? static_cast<size_t>(std::max(0.0f, w[at])) : 0;
            if (at >= w.size() || n > arm.bones.size() || n * 2 > w.size() - at - 1) {
                json.fail(where + ": mesh weights cut short");
                return false;
            }
            ++at;
            // The numbers 2, 0, 0.75, 1, 0.25 give a vertex two binds, to file bones 0 and 1, and
            // move `at` on by five to the next count.
            for (size_t k = 0; k < n; ++k, at += 2) {
                int bone = boneAt(w[at]);
                auto pose = poses.find(bone);
                if (bone < 0 || bone >= static_cast<int>(arm.bones.size()) || pose == poses.end() ||
                    !pose->second.isInvertible()) {
                    json.fail(where + ": mesh weight of a bone without its pose");
                    return false;
                }
                // Undoing the bone's pose gives the position in the bone's own space. Applying the
                // bone's current map to it later carries the vertex along with the bone.
                Vec2 local = pose->second.inverted().apply(p);
                out.binds[v].push_back({bone, w[at + 1], local.x, local.y});
            }
        }
        return true;
    }

    bool display(const Value& d, const SkeletonArmatureData& arm, SkeletonDisplayData& out,
                 const std::string& where) {
        if (!isObject(d, where))
            return false;
        out.name = name(d, where);
        // Without a path the sub-texture is looked up by the display's own name.
        out.path = json.string(d, "path", out.name);
        std::string type = json.string(d, "type", "image");
        if (!json.ok() || !transform(d, out.transform))
            return false;
        if (JsonReader::find(d, "pivot"))
            outside("display pivots");
        if (type == "image") {
            out.type = SkeletonDisplayData::Type::Image;
        } else if (type == "mesh") {
            out.type = SkeletonDisplayData::Type::Mesh;
            return mesh(d, arm, out.mesh, where);
        } else if (type == "armature") {
            out.type = SkeletonDisplayData::Type::Armature;
        } else if (type == "boundingBox") {
            out.type = SkeletonDisplayData::Type::BoundingBox;
        } else {
            outside("\"" + type + "\" displays");
            out.type = SkeletonDisplayData::Type::BoundingBox;  // kept in place, never drawn
        }
        return true;
    }

    // The slots have to be read before this, as displays are stored under their slot's index.
    bool skin(const Value& s, SkeletonArmatureData& arm, SkeletonSkinData& out) {
        if (!isObject(s, "skin"))
            return false;
        out.name = json.string(s, "name");
        const Value* slots = json.array(s, "slot");
        if (!slots)
            return json.ok();
        for (rapidjson::SizeType i = 0; i < slots->Size(); ++i) {
            const Value& entry = (*slots)[i];
            if (!isObject(entry, "skin slot"))
                return false;
            std::string slotName = name(entry, "skin slot");
            int slot = indexOf(arm.slots, slotName);
            if (json.ok() && slot < 0)
                json.fail("skin: no slot \"" + slotName + "\"");
            const Value* displays = json.array(entry, "display");
            if (!json.ok())
                return false;
            // This creates the entry even when the slot has no displays. A slot listed twice in
            // one skin gets both lists, one after the other.
            std::vector<SkeletonDisplayData>& list = out.slots[slot];
            if (!displays)
                continue;
            std::string where = "skin slot \"" + slotName + "\" display";
            for (rapidjson::SizeType k = 0; k < displays->Size(); ++k) {
                // Inside this loop the local variable hides the method of the same name, hence the
                // `this->` below.
                SkeletonDisplayData display;
                // An empty entry keeps its place in the display list and shows nothing.
                if ((*displays)[k].IsObject() && (*displays)[k].ObjectEmpty()) {
                    display.type = SkeletonDisplayData::Type::BoundingBox;
                } else if (!this->display((*displays)[k], arm, display, where)) {
                    return false;
                }
                list.push_back(std::move(display));
            }
        }
        return true;
    }

    // A slot's blend mode, by name or by its number in the format's list. Those that cannot be
    // drawn are drawn as normal, named once.
    BlendMode blendMode(const Value& slot) {
        struct Mode {
            const char* name;
            bool drawn;
            BlendMode blend;
        };
        // A numeric blend mode indexes this table, so the order of the rows is part of the format:
        // 3 is "darken", while 2 is "alpha", which is noted and drawn as normal.
        static const Mode kModes[] = {
            {"normal", true, BlendMode::Normal},         {"add", true, BlendMode::Additive},
            {"alpha", false, BlendMode::Normal},         {"darken", true, BlendMode::Darken},
            {"difference", true, BlendMode::Difference}, {"erase", true, BlendMode::Erase},
            {"hardlight", true, BlendMode::HardLight},   {"invert", false, BlendMode::Normal},
            {"layer", false, BlendMode::Normal},         {"lighten", true, BlendMode::Lighten},
            {"multiply", true, BlendMode::Multiply},     {"overlay", true, BlendMode::Overlay},
            {"screen", true, BlendMode::Screen},         {"subtract", false, BlendMode::Normal}};
        constexpr size_t kCount = sizeof(kModes) / sizeof(kModes[0]);
        const Value* v = JsonReader::find(slot, "blendMode");
        if (!v)
            return BlendMode::Normal;
        const Mode* mode = nullptr;
        std::string written;
        if (v->IsString()) {
            written = v->GetString();
            // No two rows share a name, so at most one row matches and the loop can run on to the
            // end.
            for (const Mode& m : kModes)
                mode = written == m.name ? &m : mode;
        } else {
            int number = json.asInteger(*v, "blendMode");
            written = std::to_string(number);
            if (json.ok() && number >= 0 && static_cast<size_t>(number) < kCount)
                mode = &kModes[number];
        }
        if (!json.ok())
            return BlendMode::Normal;
        // An unknown mode is named in the note as the file wrote it, and a known one by its name
        // even when it was given as a number.
        if (!mode || !mode->drawn)
            outside("\"" + (mode ? mode->name : written) + "\" blend mode");
        return mode ? mode->blend : BlendMode::Normal;
    }

    // A bone may come before its parent in the file: bones are ordered parents first, each
    // placed as soon as its parent is, over repeated passes in the file's order. `fileBones`
    // keeps where each bone of the file went, for the mesh weights that count them in file order.
    bool orderBones(std::vector<SkeletonBoneData>& listed, const std::vector<std::string>& parents,
                    std::vector<SkeletonBoneData>& out, const std::string& where) {
        fileBones.assign(listed.size(), -1);
        size_t placed = 0;
        // Another pass is made as long as the last one placed a bone. With C under B, B under A
        // and then A in the file, three passes place A, B and C in turn, and `fileBones` becomes
        // 2, 1, 0.
        for (bool progress = true; progress && placed < listed.size();) {
            progress = false;
            for (size_t i = 0; i < listed.size(); ++i) {
                if (fileBones[i] >= 0)
                    continue;
                // The parent is looked for among the bones already placed, so its index is smaller
                // than the child's.
                int parent = parents[i].empty() ? -1 : indexOf(out, parents[i]);
                if (!parents[i].empty() && parent < 0)
                    continue;
                listed[i].parent = parent;
                fileBones[i] = static_cast<int>(out.size());
                // Moving empties the listed bone, but it is not read again: later passes skip it,
                // and the error below names unplaced bones only.
                out.push_back(std::move(listed[i]));
                ++placed;
                progress = true;
            }
        }
        // What is left over has a parent that does not exist, or one that depends on the bone
        // itself.
        for (size_t i = 0; i < listed.size(); ++i) {
            if (fileBones[i] < 0) {
                json.fail(where + " bone \"" + listed[i].name + "\": parent \"" + parents[i] +
                          "\" is not a bone above it");
                return false;
            }
        }
        return true;
    }

    bool armature(const Value& a, float defaultRate, SkeletonArmatureData& out) {
        if (!isObject(a, "armature"))
            return false;
        out.name = name(a, "armature");
        std::string where = "armature \"" + out.name + "\"";
        out.frameRate = json.number(a, "frameRate", defaultRate);
        if (json.ok() && !(out.frameRate > 0 && out.frameRate <= 1000))
            json.fail(where + ": frame rate outside 0 to 1000");
        std::string type = json.string(a, "type", "Armature");
        if (json.ok() && type != "Armature")
            outside("\"" + type + "\" armatures");
        const Value* bones = json.array(a, "bone");
        const Value* slots = json.array(a, "slot");
        const Value* skins = json.array(a, "skin");
        const Value* iks = json.array(a, "ik");
        const Value* animations = json.array(a, "animation");
        if (const Value* actions = json.array(a, "defaultActions")) {
            // The first entry that yields a name wins, and the loop then ends.
            for (rapidjson::SizeType i = 0; i < actions->Size() && out.defaultAnimation.empty();
                 ++i) {
                if (!(*actions)[i].IsObject())
                    continue;
                out.defaultAnimation = json.string((*actions)[i], "gotoAndPlay");
                // A plain "name" counts only for an entry of type "play", as other types may name
                // something that is not an animation.
                if (out.defaultAnimation.empty() && json.string((*actions)[i], "type") == "play")
                    out.defaultAnimation = json.string((*actions)[i], "name");
            }
        }
        if (!json.ok())
            return false;
        std::vector<SkeletonBoneData> listed;  // in the file's order
        std::vector<std::string> parents;
        if (bones) {
            for (rapidjson::SizeType i = 0; i < bones->Size(); ++i) {
                const Value& b = (*bones)[i];
                if (!isObject(b, where + " bone"))
                    return false;
                SkeletonBoneData bone;
                bone.name = name(b, where + " bone");
                std::string w = where + " bone \"" + bone.name + "\"";
                std::string boneType = json.string(b, "type", "bone");
                if (json.ok() && boneType == "surface" && !surface(b, bone, w))
                    return false;
                if (json.ok() && boneType != "bone" && boneType != "surface")
                    outside("\"" + boneType + "\" bones");
                // Parents, slots and timelines find bones by name, so a second bone of the same
                // name could not be reached.
                if (json.ok() && indexOf(listed, bone.name) >= 0)
                    json.fail(w + " is defined twice");
                // `parents` stays parallel to `listed`: orderBones reads both with the same index.
                parents.push_back(json.string(b, "parent"));
                bone.length = json.number(b, "length", 0);
                bone.inheritRotation = flag(b, "inheritRotation", true);
                bone.inheritScale = flag(b, "inheritScale", true);
                if (!flag(b, "inheritTranslation", true))
                    outside("bones not inheriting translation");
                if (!flag(b, "inheritReflection", true))
                    outside("bones not inheriting reflection");
                if (!json.ok() || !transform(b, bone.transform))
                    return false;
                listed.push_back(std::move(bone));
            }
        }
        // This has to come before the slots, because the indices stored from here on refer to the
        // ordered list.
        if (!orderBones(listed, parents, out.bones, where))
            return false;
        if (slots) {
            for (rapidjson::SizeType i = 0; i < slots->Size(); ++i) {
                const Value& s = (*slots)[i];
                if (!isObject(s, where + " slot"))
                    return false;
                SkeletonSlotData slot;
                slot.name = name(s, where + " slot");
                std::string w = where + " slot \"" + slot.name + "\"";
                if (json.ok() && indexOf(out.slots, slot.name) >= 0)
                    json.fail(w + " is defined twice");
                std::string parent = json.string(s, "parent");
                slot.bone = indexOf(out.bones, parent);
                if (json.ok() && slot.bone < 0)
                    json.fail(w + ": no bone \"" + parent + "\"");
                // Slot alpha runs from 0 to 1, unlike the colour's own multipliers, which the file
                // writes as percentages.
                slot.alpha = std::fmin(1.0f, std::fmax(0.0f, json.number(s, "alpha", 1)));
                slot.zIndex = json.integer(s, "zIndex", 0);
                slot.displayIndex = json.integer(s, "displayIndex", 0);
                if (json.ok() && slot.displayIndex < -1)
                    json.fail(w + ": display index below -1");
                slot.blend = blendMode(s);
                const Value* c = json.object(s, "color");
                if (!json.ok() || (c && !color(*c, slot.color, w + " color")))
                    return false;
                out.slots.push_back(std::move(slot));
            }
        }
        if (skins) {
            for (rapidjson::SizeType i = 0; i < skins->Size(); ++i) {
                SkeletonSkinData s;
                if (!skin((*skins)[i], out, s))
                    return false;
                out.skins.push_back(std::move(s));
            }
            // The default skin ("" or "default", else the first) goes first.
            for (size_t i = 0; i < out.skins.size(); ++i) {
                if (out.skins[i].name.empty() || out.skins[i].name == "default") {
                    // Moves the found skin to the front and keeps the order of the others: a, b,
                    // default becomes default, a, b.
                    std::rotate(out.skins.begin(), out.skins.begin() + static_cast<long>(i),
                                out.skins.begin() + static_cast<long>(i) + 1);
                    break;
                }
            }
            if (!out.skins.empty()) {
                // The default skin's displays are copied to the slots, so a slot can be shown
                // without looking at the skins. The index is valid because skin() refuses unknown
                // slots.
                for (auto& entry : out.skins.front().slots)
                    out.slots[static_cast<size_t>(entry.first)].displays = entry.second;
            }
        }
        if (iks) {
            for (rapidjson::SizeType i = 0; i < iks->Size(); ++i) {
                const Value& k = (*iks)[i];
                if (!isObject(k, where + " IK constraint"))
                    return false;
                SkeletonIkData ik;
                ik.name = json.string(k, "name");
                std::string bone = json.string(k, "bone");
                std::string target = json.string(k, "target");
                ik.bone = indexOf(out.bones, bone);
                ik.target = indexOf(out.bones, target);
                ik.twoBones = json.integer(k, "chain", 0) > 0;
                ik.bendPositive = flag(k, "bendPositive", true);
                ik.weight = std::fmin(1.0f, std::fmax(0.0f, json.number(k, "weight", 1)));
                if (json.ok() && (ik.bone < 0 || ik.target < 0))
                    json.fail(where + ": IK constraint \"" + ik.name + "\" names no bone");
                // Bending two bones needs the end bone's parent, so a root bone cannot end such a
                // chain.
                if (json.ok() && ik.twoBones && out.bones[static_cast<size_t>(ik.bone)].parent < 0)
                    json.fail(where + ": IK constraint \"" + ik.name + "\" has no parent bone");
                // A longer chain is noted and then treated as one of two bones.
                if (json.ok() && json.integer(k, "chain", 0) > 1)
                    outside("IK chains of more than two bones");
                if (!json.ok())
                    return false;
                out.iks.push_back(std::move(ik));
            }
        }
        if (animations) {
            for (rapidjson::SizeType i = 0; i < animations->Size(); ++i) {
                SkeletonAnimationData anim;
                if (!animation((*animations)[i], out, anim))
                    return false;
                out.animations.push_back(std::move(anim));
            }
            // Blend trees name animations anywhere in the file; a link to none plays nothing.
            for (SkeletonAnimationData& anim : out.animations) {
                // Done when the list of animations is complete. The links hold indices into it, so
                // it must not be reordered afterwards.
                for (SkeletonAnimationLink& link : anim.links)
                    link.animation = indexOf(out.animations, link.name);
                anim.links.erase(std::remove_if(anim.links.begin(), anim.links.end(),
                                                [](const SkeletonAnimationLink& link) {
                                                    return link.animation < 0;
                                                }),
                                 anim.links.end());
            }
        }
        // Comes last because it looks at the slots, the skins and the animations together.
        meshOffsets(out);
        return json.ok();
    }

    // Meshes are drawn without colour offsets.
    void meshOffsets(const SkeletonArmatureData& arm) {
        // A slot is marked when its resting colour or one of its colour keys has an offset. A note
        // is then made if one of the skins puts a mesh in such a slot; nothing in the armature is
        // changed.
        std::vector<bool> offset(arm.slots.size(), false);
        for (size_t s = 0; s < arm.slots.size(); ++s)
            offset[s] = arm.slots[s].color.hasOffset();
        for (const SkeletonAnimationData& a : arm.animations) {
            for (const SkeletonSlotTimeline& tl : a.slots) {
                for (const SkeletonFrame& f : tl.color)
                    offset[static_cast<size_t>(tl.slot)] =
                        offset[static_cast<size_t>(tl.slot)] || f.color.hasOffset();
            }
        }
        for (const SkeletonSkinData& skin : arm.skins) {
            for (const auto& entry : skin.slots) {
                for (const SkeletonDisplayData& d : entry.second) {
                    if (d.type == SkeletonDisplayData::Type::Mesh &&
                        offset[static_cast<size_t>(entry.first)])
                        outside("colour offsets on meshes");
                }
            }
        }
    }

    // One atlas: its picture, resolved against `directory`, and its sub-textures.
    bool atlas(const Value& doc, const std::string& directory, SkeletonAtlas& atlas) {
        if (!isObject(doc, "atlas"))
            return false;
        atlas.name = json.string(doc, "name");
        std::string image = json.string(doc, "imagePath");
        atlas.width = json.number(doc, "width", 0);
        atlas.height = json.number(doc, "height", 0);
        atlas.scale = json.number(doc, "scale", 1);
        // The name is tested before it is joined to the directory, so the test sees exactly what
        // the file wrote.
        if (json.ok() && !isSafeAssetName(image)) {
            json.fail("atlas: image path \"" + image +
                      "\" refused (empty or outside the asset tree)");
        }
        if (json.ok() && !(atlas.scale > 0))
            json.fail("atlas: scale is not positive");
        atlas.imagePaths = {directory + image};
        const Value* subs = json.array(doc, "SubTexture");
        if (json.ok() && subs) {
            for (rapidjson::SizeType i = 0; i < subs->Size() && json.ok(); ++i) {
                const Value& s = (*subs)[i];
                if (!isObject(s, "sub-texture"))
                    break;
                std::string n = name(s, "sub-texture");
                SkeletonSubTexture sub;
                sub.region = Rect(json.number(s, "x", 0), json.number(s, "y", 0),
                                  json.number(s, "width", 0), json.number(s, "height", 0));
                sub.rotated = flag(s, "rotated", false);
                // Either of the two sizes marks the picture as trimmed, and the one that is
                // missing is taken from the region.
                if (JsonReader::find(s, "frameWidth") || JsonReader::find(s, "frameHeight")) {
                    sub.trimmed = true;
                    sub.frame = Rect(json.number(s, "frameX", 0), json.number(s, "frameY", 0),
                                     json.number(s, "frameWidth", sub.region.size.width),
                                     json.number(s, "frameHeight", sub.region.size.height));
                }
                if (json.ok() && (sub.region.origin.x < 0 || sub.region.origin.y < 0 ||
                                  sub.region.size.width < 0 || sub.region.size.height < 0)) {
                    json.fail("sub-texture \"" + n + "\" has a negative rectangle");
                }
                // If a name occurs twice, the later sub-texture replaces the earlier one.
                atlas.subTextures[n] = sub;
            }
        }
        return json.ok();
    }

    // The atlases a skeleton file carries; the pages of one name become one atlas.
    bool embeddedAtlases(const Value& doc, const std::string& directory,
                         std::vector<SkeletonAtlas>& out) {
        const Value* list = json.array(doc, "textureAtlas");
        for (rapidjson::SizeType i = 0; list && i < list->Size() && json.ok(); ++i) {
            SkeletonAtlas page;
            if (!atlas((*list)[i], directory, page))
                return false;
            // The first page of a name becomes the atlas, and later ones add to it. The size and
            // scale stay those of the first page.
            auto same = std::find_if(out.begin(), out.end(),
                                     [&](const SkeletonAtlas& a) { return a.name == page.name; });
            if (same == out.end()) {
                out.push_back(std::move(page));
                continue;
            }
            for (auto& entry : page.subTextures) {
                // The new picture's index is the number of pictures before it, so this has to
                // happen before the push_back below. The second page of an atlas gets index 1.
                entry.second.page = same->imagePaths.size();
                same->subTextures[entry.first] = entry.second;
            }
            same->imagePaths.push_back(page.imagePaths.front());
        }
        return json.ok();
    }
};

}  // namespace

bool SkeletonParser::parseSkeleton(const std::string& text, SkeletonData& out, std::string& error,
                                   const std::string& file) {
    Parser p;
    rapidjson::Document doc;
    SkeletonData data;
    // The parser writes its notes straight into `data`, which therefore stays in place until the
    // reading is over.
    p.unsupported = &data.unsupported;
    if (p.parseText(text, doc)) {
        data.name = p.name(doc, "skeleton");
        data.frameRate = p.json.number(doc, "frameRate", 24);
        if (p.json.ok() && !(data.frameRate > 0 && data.frameRate <= 1000)) {
            p.json.fail("skeleton: frame rate outside 0 to 1000");
        }
        if (p.flag(doc, "isGlobal", false))
            p.outside("global transforms");
        // The result is not needed here, since a failure shows in json.ok() below and the
        // armatures are then not read.
        p.embeddedAtlases(doc, assetDirectory(file), data.atlases);
        const Value* armatures = p.json.array(doc, "armature");
        if (p.json.ok() && (!armatures || armatures->Empty()))
            p.json.fail("skeleton: no armature");
        if (p.json.ok()) {
            // `armatures` is not null here, because the test above fails the file without it.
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
    // The caller's object is written at this point and not before, so a failed parse leaves it as
    // it was.
    out = std::move(data);
    return true;
}

bool SkeletonParser::parseAtlas(const std::string& text, const std::string& file,
                                SkeletonAtlas& out, std::string& error) {
    // No list for notes is set here, so features met in a separate atlas file are not collected.
    Parser p;
    rapidjson::Document doc;
    SkeletonAtlas atlas;
    if (p.parseText(text, doc))
        p.atlas(doc, assetDirectory(file), atlas);
    if (!p.json.ok()) {
        error = p.json.error();
        return false;
    }
    out = std::move(atlas);
    return true;
}

}  // namespace eng
