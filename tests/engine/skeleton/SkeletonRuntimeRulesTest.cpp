// Skeleton files written as the exporters write them where they stray from the plain format:
// each read and posed as the reference runtime does, checked against poses worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/SkeletonParser.h"
#include "tests/engine/fixtures/ExpectMap.h"
#include "tests/engine/fixtures/LoaderAssets.h"

namespace eng {
namespace {

constexpr float kRad = 3.14159265358979f / 180.0f;

std::shared_ptr<SkeletonData> parse(const std::string& json) {
    auto data = std::make_shared<SkeletonData>();
    std::string error;
    EXPECT_TRUE(SkeletonParser::parseSkeleton(json, *data, error)) << error;
    return data;
}

std::string refusal(const std::string& json) {
    SkeletonData data;
    std::string error;
    EXPECT_FALSE(SkeletonParser::parseSkeleton(json, data, error));
    return error;
}

// One armature "a" with these bones (and whatever else follows them), no pictures.
std::string armature(const std::string& bones, const std::string& rest = "") {
    return R"({"name": "rules", "version": "5.5", "armature": [{"name": "a", "bone": [)" + bones +
           "]" + rest + "}]}";
}

struct Built : test::LoaderAssets {
    Armature* build(const std::string& json) {
        Armature* a = Armature::create(parse(json), 0, nullptr);
        EXPECT_NE(a, nullptr);
        return a;
    }
};

using test::expectMap;

// The x axis turned `rx` and the y axis `ry` degrees clockwise (y up), scaled, at (x, y).
AffineTransform axes(float rx, float ry, float sx, float sy, float x, float y) {
    return AffineTransform{std::cos(rx * kRad) * sx,
                           -std::sin(rx * kRad) * sx,
                           std::sin(ry * kRad) * sy,
                           std::cos(ry * kRad) * sy,
                           x,
                           y};
}

// A bone that does not take its parent's scale turns on from the parent's x axis with its own
// skew and scale; under a mirroring parent its rotation runs backwards and its y axis turns a
// half turn further. One that takes neither keeps its own angles. One that takes the scale but
// not the rotation turns back by the parent's rotation (30 here, though the parent's x axis
// points at 210 since its x scale is -1) before the parent's map.
TEST(SkeletonRuntimeRules, BonesNotInheritingScaleOrRotationComposeFromAngles) {
    Built b;
    Armature* a = b.build(armature(R"(
        {"name": "lean", "transform": {"skX": 40, "skY": 30, "scX": 2}},
        {"name": "hand", "parent": "lean", "inheritScale": false,
         "transform": {"x": 10, "skX": 20, "skY": 20, "scX": 1.5}},
        {"name": "badge", "parent": "lean", "inheritScale": false, "inheritRotation": false,
         "transform": {"x": 10, "skX": 20, "skY": 20, "scX": 1.5}},
        {"name": "mirror", "transform": {"skX": 30, "skY": 30, "scY": -1}},
        {"name": "thumb", "parent": "mirror", "inheritScale": false,
         "transform": {"x": 10, "skX": 25, "skY": 20, "scX": 1.5}},
        {"name": "flipped", "transform": {"skX": 30, "skY": 30, "scX": -1}},
        {"name": "finger", "parent": "flipped", "inheritRotation": false,
         "transform": {"x": 10, "skX": 20, "skY": 20}})"));
    ASSERT_NE(a, nullptr);
    const float c30 = std::cos(30 * kRad), s30 = std::sin(30 * kRad);
    // "lean" doubles its x axis turned 30 degrees: the children sit at (20 cos 30, -20 sin 30).
    expectMap(a->getBoneTransform("hand"), axes(50, 50, 1.5f, 1, 20 * c30, -20 * s30));
    expectMap(a->getBoneTransform("badge"), axes(20, 20, 1.5f, 1, 20 * c30, -20 * s30));
    // 30 - 20 = 10 for the x axis; the y axis leans 5 on and turns over: 195.
    expectMap(a->getBoneTransform("thumb"), axes(10, 195, 1.5f, 1, 10 * c30, -10 * s30));
    // Turned back by 30 to -10, then the parent's map: x axis reversed at 40, y axis at 40.
    expectMap(a->getBoneTransform("finger"), axes(40, 40, -1, 1, -10 * c30, 10 * s30));
}

// Seven armature displays in one armature are all built, each playing its first animation.
TEST(SkeletonRuntimeRules, EveryNestedArmatureDisplayIsBuilt) {
    Built b;
    std::string slots, skin;
    for (int i = 0; i < 7; ++i) {
        std::string n = "\"s" + std::to_string(i) + "\"";
        slots += std::string(i ? ", " : "") + R"({"name": )" + n + R"(, "parent": "root"})";
        skin += std::string(i ? ", " : "") + R"({"name": )" + n +
                R"(, "display": [{"type": "armature", "name": "gun"}]})";
    }
    Armature* a = b.build(R"({"name": "rack", "armature": [{"name": "rack",
        "bone": [{"name": "root"}], "slot": [)" +
                          slots + R"(], "skin": [{"slot": [)" + skin +
                          R"(]}]}, {"name": "gun", "bone": [{"name": "root"}],
        "animation": [{"name": "fire", "duration": 4}]}]})");
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 7; ++i) {
        auto* gun = dynamic_cast<Armature*>(a->getSlotDisplayNode("s" + std::to_string(i), 0));
        ASSERT_NE(gun, nullptr) << i;
        EXPECT_EQ(gun->getCurrentAnimation(), "fire");
    }
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

// Flags written as strings: these six are false, every other string true; numbers by != 0.
TEST(SkeletonRuntimeRules, FlagsWrittenAsStrings) {
    struct Case {
        const char* value;
        bool expected;
    } cases[] = {{R"("0")", false},     {R"("NaN")", false},  {R"("")", false},
                 {R"("false")", false}, {R"("null")", false}, {R"("undefined")", false},
                 {R"("true")", true},   {R"("1")", true},     {R"("no")", true},
                 {R"("False")", true},  {"0", false},         {"0.5", true},
                 {"false", false},      {"true", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto data = parse(armature(R"({"name": "root"}, {"name": "b", "parent": "root",
            "inheritScale": )" + std::string(c.value) +
                                   "}"));
        ASSERT_EQ(data->armatures.size(), 1u);
        EXPECT_EQ(data->armatures[0].bones[1].inheritScale, c.expected);
    }
    // As the IK bend the stock files write.
    auto data = parse(armature(R"({"name": "upper"}, {"name": "lower", "parent": "upper"},
        {"name": "target"})",
                               R"(, "ik": [{"name": "k", "bone": "lower", "target": "target",
        "chain": 1, "bendPositive": "false"}])"));
    ASSERT_EQ(data->armatures[0].iks.size(), 1u);
    EXPECT_FALSE(data->armatures[0].iks[0].bendPositive);
}

// "tweenEasing": "NaN" or null holds the key until the next; 0 tweens straight.
TEST(SkeletonRuntimeRules, TweenEasingNaNOrNullHoldsTheKey) {
    struct Case {
        const char* easing;
        float x;  // at frame 5 of 10, from 0 to 10
    } cases[] = {{R"("NaN")", 0}, {"null", 0}, {"0", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.easing);
        Built b;
        Armature* a = b.build(armature(R"({"name": "root"})", R"(, "animation": [{"name": "move",
            "duration": 10, "bone": [{"name": "root", "translateFrame": [
              {"duration": 10, "tweenEasing": )" + std::string(c.easing) +
                                                                  R"(, "x": 0},
              {"duration": 0, "x": 10}]}]}])"));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->gotoAndStopByFrame("move", 5));
        EXPECT_NEAR(a->getBoneTransform("root").tx, c.x, 1e-4);
    }
}

// A bone may come before its parent: bones are ordered parents first and posed through their
// parents, and mesh weights, which count bones in the file's order, still name the same bone.
// A parent that never comes, or bones that are each other's parents, are refused.
TEST(SkeletonRuntimeRules, ParentsLaterInTheFileAreLinked) {
    const std::string bones = R"({"name": "hand", "parent": "arm", "transform": {"x": 20}},
        {"name": "arm", "parent": "root", "transform": {"x": 10}},
        {"name": "root", "transform": {"x": 5}})";
    const std::string rest = R"(, "slot": [{"name": "s", "parent": "hand"}],
        "skin": [{"slot": [{"name": "s", "display": [{"type": "mesh", "name": "m",
          "vertices": [0, 0, 10, 0, 0, 10], "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
          "weights": [1, 0, 1, 1, 0, 1, 1, 0, 1], "slotPose": [1, 0, 0, 1, 0, 0],
          "bonePose": [0, 1, 0, 0, 1, 35, 0]}]}]}])";
    auto data = parse(armature(bones, rest));
    ASSERT_EQ(data->armatures.size(), 1u);
    const SkeletonArmatureData& arm = data->armatures[0];
    ASSERT_EQ(arm.bones.size(), 3u);
    EXPECT_EQ(arm.bones[0].name, "root");
    EXPECT_EQ(arm.bones[1].name, "arm");
    EXPECT_EQ(arm.bones[2].name, "hand");
    EXPECT_EQ(arm.bones[2].parent, 1);
    const SkeletonMeshData& mesh = arm.slots[0].displays[0].mesh;
    ASSERT_EQ(mesh.binds.size(), 3u);
    EXPECT_EQ(mesh.binds[0][0].bone, 2);  // "hand", first in the file
    EXPECT_NEAR(mesh.binds[0][0].x, -35, 1e-4);

    Built b;
    Armature* a = b.build(armature(bones));
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->getBoneTransform("hand").tx, 35, 1e-4);
    EXPECT_EQ(a->getBone("hand")->getParent(), a->getBone("arm"));

    EXPECT_NE(refusal(armature(R"({"name": "a", "parent": "nobody"})")).find("\"nobody\""),
              std::string::npos);
    EXPECT_NE(refusal(armature(R"({"name": "a", "parent": "b"}, {"name": "b", "parent": "a"})"))
                  .find("bone \"a\""),
              std::string::npos);
}

// A 5.x colour key may be written under "color" in place of "value".
TEST(SkeletonRuntimeRules, ColourKeysUnderColor) {
    Built b;
    Armature* a = b.build(armature(R"({"name": "root"})", R"(,
        "slot": [{"name": "s", "parent": "root"}],
        "animation": [{"name": "fade", "duration": 10, "slot": [{"name": "s", "colorFrame": [
          {"duration": 10, "tweenEasing": 0, "color": {"aM": 0}},
          {"duration": 0, "value": {"aM": 50}}]}]}])"));
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->gotoAndStopByFrame("fade", 0));
    EXPECT_EQ(a->getSlot("s")->getOpacity(), 0);
    ASSERT_TRUE(a->gotoAndStopByFrame("fade", 5));
    EXPECT_EQ(a->getSlot("s")->getOpacity(), 64);  // a quarter of 255
}

// An animation named "" is the armature's "default" one.
TEST(SkeletonRuntimeRules, AnUnnamedAnimationIsDefault) {
    Built b;
    Armature* a =
        b.build(armature(R"({"name": "root"})", R"(, "animation": [{"name": "", "duration": 4}])"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getAnimationNames(), std::vector<std::string>{"default"});
    EXPECT_TRUE(a->play("default"));
}

// 4.5 time keys at 10 frames a second: "slow" (scale 2) plays its 10 frames in 2 s. Bone "b"
// runs x from 0 to 10 over them; bone "c" the same on its own time, the animation's divided by
// 0.5 plus half the duration, wrapping.
TEST(SkeletonRuntimeRules, TimeKeysOfTheOlderFormat) {
    Built b;
    Armature* a = b.build(R"({"name": "t", "version": "4.5", "frameRate": 10, "armature": [{
        "name": "a", "bone": [{"name": "b"}, {"name": "c"}],
        "animation": [{"name": "slow", "scale": 2, "duration": 10, "playTimes": 0, "bone": [
          {"name": "b", "frame": [{"duration": 10, "tweenEasing": 0, "transform": {}},
                                  {"duration": 0, "transform": {"x": 10}}]},
          {"name": "c", "offset": 0.5, "scale": 0.5,
           "frame": [{"duration": 10, "tweenEasing": 0, "transform": {}},
                     {"duration": 0, "transform": {"x": 10}}]}]}]}]})");
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->play("slow"));
    a->advance(0.3f);  // frame 1.5 of the file; "c" at 0.3 / 0.5 s + 0.5 s: frame 8
    EXPECT_NEAR(a->getBoneTransform("b").tx, 1.5f, 1e-3);
    EXPECT_NEAR(a->getBoneTransform("c").tx, 8, 1e-3);
    a->advance(0.4f);  // frame 3.5; "c" at 1.4 s + 0.5 s, wrapped to frame 2
    EXPECT_NEAR(a->getBoneTransform("b").tx, 3.5f, 1e-3);
    EXPECT_NEAR(a->getBoneTransform("c").tx, 2, 1e-3);
    ASSERT_TRUE(a->gotoAndStopByFrame("slow", 5));  // the file's frame
    EXPECT_NEAR(a->getBoneTransform("b").tx, 5, 1e-3);

    ASSERT_TRUE(a->play("slow", 1));
    a->advance(1.5f);
    EXPECT_FALSE(a->isComplete());
    a->advance(0.6f);
    EXPECT_TRUE(a->isComplete());
}

// A skeleton file may carry its atlas, here in two pages of one name: "a" is cut from the red
// picture, "b" from the green one, drawn side by side.
TEST(SkeletonRuntimeRules, AtlasesCarriedInTheSkeletonFile) {
    Built b;
    b.picture("skeleton/inline_0.png", 2, 2, Color4B(255, 0, 0, 255));
    b.picture("skeleton/inline_1.png", 2, 2, Color4B(0, 255, 0, 255));
    b.write("skeleton/inline_ske.json", R"({"name": "inline", "armature": [{"name": "a",
        "bone": [{"name": "root"}],
        "slot": [{"name": "left", "parent": "root"}, {"name": "right", "parent": "root"}],
        "skin": [{"slot": [
          {"name": "left", "display": [{"name": "a", "transform": {"x": 1, "y": -1}}]},
          {"name": "right", "display": [{"name": "b", "transform": {"x": 3, "y": -1}}]}]}]}],
        "textureAtlas": [
          {"name": "inline", "imagePath": "inline_0.png", "width": 2, "height": 2,
           "SubTexture": [{"name": "a", "x": 0, "y": 0, "width": 2, "height": 2}]},
          {"name": "inline", "imagePath": "inline_1.png", "width": 2, "height": 2,
           "SubTexture": [{"name": "b", "x": 0, "y": 0, "width": 2, "height": 2}]}]})");
    SkeletonFactory factory;
    ASSERT_TRUE(factory.loadSkeletonData("skeleton/inline_ske.json"));
    Armature* a = factory.buildArmature();
    ASSERT_NE(a, nullptr);
    Renderer renderer(4, 2);
    renderer.render(a);
    Image pixels = renderer.readPixels();
    EXPECT_EQ(test::pixelAt(pixels, 0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(test::pixelAt(pixels, 3, 1), Color4B(0, 255, 0, 255));
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

// Blend modes by name or by their number in the format's list; alpha, invert, layer and
// subtract cannot be drawn, are drawn as normal and named once.
TEST(SkeletonRuntimeRules, BlendModesByNameOrNumber) {
    using B = BlendMode;
    const B byNumber[] = {B::Normal,   B::Additive,  B::Normal, B::Darken, B::Difference,
                          B::Erase,    B::HardLight, B::Normal, B::Normal, B::Lighten,
                          B::Multiply, B::Overlay,   B::Screen, B::Normal};
    const std::vector<int> undrawn = {2, 7, 8, 13};
    for (int n = 0; n < 14; ++n) {
        SCOPED_TRACE(n);
        auto data = parse(armature(R"({"name": "root"})", R"(, "slot": [{"name": "s",
            "parent": "root", "blendMode": )" + std::to_string(n) +
                                                              "}]"));
        ASSERT_EQ(data->armatures.size(), 1u);
        EXPECT_EQ(data->armatures[0].slots[0].blend, byNumber[n]);
        bool named = std::find(undrawn.begin(), undrawn.end(), n) != undrawn.end();
        EXPECT_EQ(data->unsupported.size(), named ? 1u : 0u);
    }
    auto data = parse(armature(R"({"name": "root"})", R"(, "slot": [
        {"name": "a", "parent": "root", "blendMode": "hardlight"},
        {"name": "b", "parent": "root", "blendMode": "subtract"},
        {"name": "c", "parent": "root", "blendMode": 99}])"));
    EXPECT_EQ(data->armatures[0].slots[0].blend, B::HardLight);
    EXPECT_EQ(data->armatures[0].slots[1].blend, B::Normal);
    EXPECT_EQ(data->armatures[0].slots[2].blend, B::Normal);
    EXPECT_EQ(data->unsupported,
              (std::vector<std::string>{"\"subtract\" blend mode", "\"99\" blend mode"}));
}

// A red picture over an (200, 100, 50) ground: multiplied, multiplied as a mesh with its red
// halved by the slot's colour, erasing, and multiplied as a picture with its red halved.
TEST(SkeletonRuntimeRules, BlendModesDrawAsPixmanBlends) {
    Built b;
    b.picture("skeleton/blend.png", 2, 2, Color4B(255, 0, 0, 255));
    b.picture("skeleton/ground.png", 8, 2, Color4B(200, 100, 50, 255));
    b.write("skeleton/blend_ske.json", R"({"name": "blend", "armature": [{"name": "a",
        "bone": [{"name": "root"}],
        "slot": [{"name": "multiply", "parent": "root", "blendMode": 10},
                 {"name": "mesh", "parent": "root", "blendMode": "multiply",
                  "color": {"rM": 50}},
                 {"name": "erase", "parent": "root", "blendMode": 5},
                 {"name": "tinted", "parent": "root", "blendMode": 10, "color": {"rM": 50}}],
        "skin": [{"slot": [
          {"name": "multiply", "display": [{"name": "r", "transform": {"x": 1, "y": -1}}]},
          {"name": "mesh", "display": [{"type": "mesh", "name": "r",
            "vertices": [2, -2, 4, -2, 4, 0, 2, 0], "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
            "triangles": [0, 1, 2, 0, 2, 3]}]},
          {"name": "erase", "display": [{"name": "r", "transform": {"x": 5, "y": -1}}]},
          {"name": "tinted", "display": [{"name": "r", "transform": {"x": 7, "y": -1}}]}]}]}],
        "textureAtlas": [{"name": "blend", "imagePath": "blend.png", "width": 2, "height": 2,
          "SubTexture": [{"name": "r", "x": 0, "y": 0, "width": 2, "height": 2}]}]})");
    SkeletonFactory factory;
    ASSERT_TRUE(factory.loadSkeletonData("skeleton/blend_ske.json"));
    Armature* a = factory.buildArmature();
    ASSERT_NE(a, nullptr);
    Sprite* ground = Sprite::create("skeleton/ground.png");
    ASSERT_NE(ground, nullptr);
    ground->setPosition(Vec2(4, 1));
    Renderer renderer(8, 2);
    renderer.setFilter(Renderer::Filter::Nearest);
    renderer.render(ground);
    renderer.render(a);
    Image pixels = renderer.readPixels();
    auto expectPixel = [&](int x, const Color4B& expected) {
        Color4B p = test::pixelAt(pixels, x, 1);
        EXPECT_NEAR(p.r, expected.r, 1) << x;
        EXPECT_NEAR(p.g, expected.g, 1) << x;
        EXPECT_NEAR(p.b, expected.b, 1) << x;
        EXPECT_NEAR(p.a, expected.a, 1) << x;
    };
    expectPixel(0, Color4B(200, 0, 0, 255));
    expectPixel(3, Color4B(100, 0, 0, 255));
    expectPixel(4, Color4B(0, 0, 0, 0));
    expectPixel(7, Color4B(100, 0, 0, 255));
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

}  // namespace
}  // namespace eng
