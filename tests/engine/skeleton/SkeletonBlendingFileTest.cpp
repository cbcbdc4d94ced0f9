// What the 5.6 animation-blending files add, as the exporter writes it: surface bones bending the
// bones and meshes on them, slot alpha and z index, and the generic timelines. Poses worked out by
// hand (the file's y points down, the engine's up).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/SkeletonMesh.h"
#include "tests/engine/fixtures/ExpectMap.h"
#include "tests/engine/fixtures/LoaderAssets.h"

namespace eng {
namespace {

constexpr float kRad = 3.14159265358979f / 180.0f;

struct Blending : test::LoaderAssets {
    Blending() {
        write("skeleton/pics_tex.png");
        test::solidImage(8, 4, Color4B(255, 0, 0, 255)).savePng(pictures / "skeleton/pics_tex.png");
    }
    Armature* build(const std::string& armature) {
        write("skeleton/blend_ske.json", R"({"name": "blend", "version": "5.6", "frameRate": 10,
            "armature": [)" + armature + "]}");
        EXPECT_TRUE(factory.loadSkeletonData("skeleton/blend_ske.json"));
        EXPECT_TRUE(factory.loadAtlasData("skeleton/pics_tex.json"));
        Armature* built = factory.buildArmature("", "", "pics");
        EXPECT_NE(built, nullptr);
        return built;
    }
    SkeletonFactory factory;
};

// Clockwise `degrees` with y up, at (x, y).
AffineTransform turned(float degrees, float x, float y) {
    const float c = std::cos(degrees * kRad), s = std::sin(degrees * kRad);
    return AffineTransform{c, -s, s, c, x, y};
}

using test::expectMap;

// A one-cell surface "lat" whose bottom right corner is pulled 400 down: its upper triangle
// (top left, top right, bottom left) only moves the frame by (200, 200), its lower one also
// shears x into y and doubles y. "p" and "q" sit on it, the mesh "m" too; "bend" lifts the corner
// back, half-way at frame 5.
const char* const kSurface = R"({"name": "a",
    "bone": [{"name": "root"},
      {"type": "surface", "name": "lat", "parent": "root", "segmentX": 1, "segmentY": 1,
       "vertices": [0, 0, 400, 0, 0, 400, 400, 800]},
      {"name": "p", "parent": "lat", "transform": {"x": 100, "y": 100}},
      {"name": "q", "parent": "lat", "transform": {"x": -100, "y": -100}}],
    "slot": [{"name": "m", "parent": "lat"}],
    "skin": [{"slot": [{"name": "m", "display": [{"type": "mesh", "name": "m", "path": "pics/r",
      "vertices": [100, 100, -100, -100, -100, 100], "uvs": [0, 0, 1, 0, 0, 1],
      "triangles": [0, 1, 2]}]}]}],
    "animation": [{"name": "bend", "duration": 10, "timeline": [{"name": "lat", "type": 50,
      "frame": [{"duration": 10, "tweenEasing": 0}, {"offset": 7, "value": [-400]}]}]}]})";

TEST(SkeletonBlendingFile, SurfaceBendsTheBonesAndMeshesOnIt) {
    Blending b;
    Armature* a = b.build(kSurface);
    ASSERT_NE(a, nullptr);
    // The surface's own map: its centre (200, 300), the middles of its right (400, 400) and bottom
    // (200, 600) edges, 200 units off in its frame.
    expectMap(a->getBoneTransform("lat"), AffineTransform{1, -0.5f, 0, 1.5f, 200, -300});
    // A bone on it is placed by its triangle's map and turned as the surface's x axis is
    // (atan 0.5), keeping its own scale.
    expectMap(a->getBoneTransform("p"), turned(std::atan(0.5f) / kRad, 300, -500));
    expectMap(a->getBoneTransform("q"), turned(std::atan(0.5f) / kRad, 100, -100));
    auto* mesh = dynamic_cast<SkeletonMesh*>(a->getSlotDisplayNode("m", 0));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getVertices().size(), 3u);
    // (-100, 100) lies on the diagonal: the upper triangle's.
    const Vec2 expected[] = {Vec2(300, -500), Vec2(100, -100), Vec2(100, -300)};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(mesh->getVertices()[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(mesh->getVertices()[i].y, expected[i].y, 1e-3) << i;
    }
    // The corner at (400, 600): the lower triangle takes x to (1, 0.5) and y to (0, 1.5).
    ASSERT_TRUE(a->play("bend"));
    a->advance(0.5f);
    // (The surface's x axis now rises by a quarter.)
    expectMap(a->getBoneTransform("p"), turned(std::atan(0.25f) / kRad, 300, -400));
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

// Slot alpha multiplies the colour's; a higher z index draws later whatever the slot order. The
// generic timelines key both, and place their keys as the runtime does: a key of negative length
// is followed a frame later, one past the end is dropped, and the last one holds.
TEST(SkeletonBlendingFile, AlphaZIndexAndGenericKeys) {
    Blending b;
    Armature* a =
        b.build(R"({"name": "a", "bone": [{"name": "root"}, {"name": "r", "parent": "root"}],
        "slot": [{"name": "s1", "parent": "root", "zIndex": 5},
                 {"name": "s2", "parent": "root", "alpha": 0.5},
                 {"name": "s3", "parent": "root", "zIndex": 5}],
        "skin": [{"slot": [{"name": "s1", "display": [{"name": "pics/r"}]},
                           {"name": "s2", "display": [{"name": "pics/r"}]},
                           {"name": "s3", "display": [{"name": "pics/r"}]}]}],
        "animation": [{"name": "go", "duration": 10, "timeline": [
          {"name": "s2", "type": 24, "frame": [{"duration": 10, "tweenEasing": 0}, {"value": 0}]},
          {"name": "s2", "type": 23, "frame": [{"duration": 5}, {"value": 10}]},
          {"name": "r", "type": 12, "frame": [{"duration": -5, "x": 50},
            {"duration": 5, "tweenEasing": 0, "x": 50}, {"duration": 5, "tweenEasing": 0, "x": 20},
            {"duration": 5, "x": 0}, {"x": -30}]},
          {"name": "r", "type": 11, "frame": [{"duration": 15, "x": 7, "y": 3}]}]}]})");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getDrawOrder(), (std::vector<std::string>{"s2", "s1", "s3"}));
    EXPECT_EQ(a->getSlot("s2")->getOpacity(), 128);
    ASSERT_TRUE(a->play("go"));
    a->advance(0.35f);  // frame 3.5: 50 -> 20 from frame 1 to 6; alpha 1 -> 0 over the 10
    const AffineTransform r = a->getBoneTransform("r");
    EXPECT_NEAR(std::atan2(-r.b, r.a), 35 * kRad, 1e-4);
    EXPECT_NEAR(r.tx, 7, 1e-4);
    EXPECT_NEAR(r.ty, -3, 1e-4);
    EXPECT_EQ(a->getSlot("s2")->getOpacity(), 166);  // the keys' 0.65 stands for the slot's 0.5
    EXPECT_EQ(a->getDrawOrder(), (std::vector<std::string>{"s2", "s1", "s3"}));
    a->advance(0.45f);  // frame 8: the third key holds, the ones after it are dropped
    EXPECT_NEAR(std::atan2(-a->getBoneTransform("r").b, a->getBoneTransform("r").a), 20 * kRad,
                1e-4);
    EXPECT_EQ(a->getDrawOrder(), (std::vector<std::string>{"s1", "s3", "s2"}));
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

// A blend tree: "tree" drives the progress and the parameter of "mix", which blends "left"
// (placed at -1, sliding b 0 -> 100 along x) and "right" (at 1, holding b 40 down) by nearness to
// its parameter, and drives their progress in turn.
TEST(SkeletonBlendingFile, BlendTreesDriveTheAnimationsTheyHold) {
    Blending b;
    Armature* a =
        b.build(R"({"name": "a", "bone": [{"name": "root"}, {"name": "b", "parent": "root"}],
        "animation": [
          {"name": "tree", "type": "tree", "duration": 10, "timeline": [
            {"name": "mix", "type": 42, "frame": [{"duration": 10, "tweenEasing": 0, "x": -1},
                                                    {"x": 1}]},
            {"name": "mix", "type": 40, "frame": [{"duration": 10, "tweenEasing": 0},
                                                    {"value": 1}]}]},
          {"name": "mix", "type": "node", "blendType": "1d", "duration": 10, "timeline": [
            {"name": "left", "type": 40, "x": -1,
             "frame": [{"duration": 10, "tweenEasing": 0}, {"value": 1}]},
            {"name": "right", "type": 40, "x": 1,
             "frame": [{"duration": 10, "tweenEasing": 0}, {"value": 1}]}]},
          {"name": "left", "type": "node", "duration": 10, "timeline": [{"name": "b", "type": 11,
            "frame": [{"duration": 10, "tweenEasing": 0}, {"x": 100}]}]},
          {"name": "right", "type": "node", "duration": 10, "timeline": [{"name": "b", "type": 11,
            "frame": [{"duration": 10, "y": 40}]}]},
          {"name": "face", "type": "tree", "duration": 0, "timeline": [
            {"name": "px", "type": 40, "frame": [{}]}, {"name": "py", "type": 40, "frame": [{}]}]},
          {"name": "px", "type": "tree", "duration": 10, "timeline": [
            {"name": "mix", "type": 42, "frame": [{"x": 0.5}]}]},
          {"name": "py", "type": "tree", "duration": 10, "timeline": [
            {"name": "mix", "type": 40, "frame": [{"value": 0.75}]}]}]})");
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->play("tree"));
    a->advance(0.5f);  // parameter 0: half of left at frame 5 (x 50), half of right
    EXPECT_NEAR(a->getBoneTransform("b").tx, 25, 1e-3);
    EXPECT_NEAR(a->getBoneTransform("b").ty, -20, 1e-3);
    a->advance(0.25f);  // parameter 0.5: a quarter of left at frame 7.5 (x 75), 3/4 of right
    EXPECT_NEAR(a->getBoneTransform("b").tx, 18.75f, 1e-3);
    EXPECT_NEAR(a->getBoneTransform("b").ty, -30, 1e-3);
    // Held by two: "mix" plays once, its parameter from "px" and its progress from "py".
    ASSERT_TRUE(a->play("face"));
    EXPECT_NEAR(a->getBoneTransform("b").tx, 18.75f, 1e-3);
    EXPECT_NEAR(a->getBoneTransform("b").ty, -30, 1e-3);
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

}  // namespace
}  // namespace eng
