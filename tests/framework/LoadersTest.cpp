// Layouts and skeletal animations fitted to the 680 x 1024 canvas on three window shapes, the
// layout's own timeline, and the armature's play counts and frame stepping.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/Armature.h"
#include "engine/testing/EngineHarness.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/loaders/LumoDragonBonesManager.h"
#include "framework/loaders/LumoReaderManager.h"

namespace {

// Built on the source directory given at compile time, so the fixture is found whatever directory
// the tests are started from.
const std::string kCanvas =
    std::string(VELMORA_SOURCE_DIR) + "/tests/framework/fixtures/canvas.csb";
constexpr const char* kBraidSkeleton = "dragonbone/bianzi/bianzi_ske.json";
constexpr const char* kBraidAtlas = "dragonbone/bianzi/bianzi_tex.json";

struct Shape {
    const char* name;
    float w, h;
};
const Shape kDesign{"design", 680, 1024};
const Shape kTall{"tall", 720, 1600};  // narrower than 680:1024
const Shape kWide{"wide", 1024, 768};  // wider than 680:1024

// Asset errors count as failures here, so a layout or skeleton that cannot be loaded does not pass
// unnoticed. The caller has to hold on to the returned engine for as long as it uses nodes created
// under it.
std::unique_ptr<eng::EngineHarness> makeEngine(const Shape& shape) {
    eng::EngineHarness::Options options;
    options.window = {shape.w, shape.h};
    options.failOnAssetErrors = true;
    return std::make_unique<eng::EngineHarness>(options);
}

// One expected result: the scale on both axes, then the position. The two types are plain ints so
// that a table can also hold numbers outside the named values, such as align 11 or scale 7.
struct Placement {
    int align;
    int scale;
    float sx, sy, x, y;
};

void expectPlacements(const Shape& shape, const std::vector<Placement>& rows) {
    auto engine = makeEngine(shape);
    for (const Placement& row : rows) {
        // Each row goes through both loaders, the general one with 680 x 1024 passed in and the
        // one with that size built in. They have to agree, so a change to one must be matched in
        // the other.
        for (bool fixed : {false, true}) {
            const auto align = static_cast<ALIGNTYPE>(row.align);
            const auto scale = static_cast<SCALETYPE>(row.scale);
            eng::Node* node =
                fixed ? LumoReaderManager::getNodeFromStudio680_1024(kCanvas, align, scale)
                      : LumoReaderManager::getNodeFromStudio(kCanvas, align, scale, 680, 1024);
            const std::string where = std::string(shape.name) + " align " +
                                      std::to_string(row.align) + " scale " +
                                      std::to_string(row.scale) + (fixed ? " 680_1024" : "");
            EXPECT_EQ(node->getName(), "canvas") << where;
            EXPECT_NEAR(node->getScaleX(), row.sx, 1e-3) << where;
            EXPECT_NEAR(node->getScaleY(), row.sy, 1e-3) << where;
            EXPECT_NEAR(node->getPositionX(), row.x, 1e-2) << where;
            EXPECT_NEAR(node->getPositionY(), row.y, 1e-2) << where;
            // The node comes back without a parent; putting it into a scene is left to the caller.
            EXPECT_EQ(node->getParent(), nullptr) << where;
        }
    }
}

// Type 2 takes the larger of the two ratios and so covers the window, type 3 takes the smaller and
// fits inside it, type 4 stretches each axis by its own ratio, and types 5 and 6 follow the width
// and the height.
TEST(LayoutLoader, ScaleTypesOnThreeShapes) {
    // Placed with ALIGN_NONE, so only the scale moves.
    expectPlacements(kDesign, {{1, 1, 1, 1, 0, 0},
                               {1, 2, 1, 1, 0, 0},
                               {1, 3, 1, 1, 0, 0},
                               {1, 4, 1, 1, 0, 0},
                               {1, 5, 1, 1, 0, 0},
                               {1, 6, 1, 1, 0, 0}});
    // The ratios are about 1.059 and 1.5625. Types 0 and 7 have no rule of their own and leave the
    // scale at 1, as type 1 does.
    const float tallX = 720.0f / 680, tallY = 1600.0f / 1024;
    expectPlacements(kTall, {{1, 1, 1, 1, 0, 0},
                             {1, 2, tallY, tallY, 0, 0},
                             {1, 3, tallX, tallX, 0, 0},
                             {1, 4, tallX, tallY, 0, 0},
                             {1, 5, tallX, tallX, 0, 0},
                             {1, 6, tallY, tallY, 0, 0},
                             {1, 0, 1, 1, 0, 0},
                             {1, 7, 1, 1, 0, 0}});
    // Here the width has the larger ratio, about 1.506 against 0.75. The tall window alone could
    // not tell type 2 from 6 or type 3 from 5, since they give equal results there; on this shape
    // those pairs come apart.
    const float wideX = 1024.0f / 680, wideY = 0.75f;
    expectPlacements(kWide, {{1, 2, wideX, wideX, 0, 0},
                             {1, 3, wideY, wideY, 0, 0},
                             {1, 4, wideX, wideY, 0, 0},
                             {1, 5, wideX, wideX, 0, 0},
                             {1, 6, wideY, wideY, 0, 0}});
}

TEST(LayoutLoader, AlignTypesOnThreeShapes) {
    // Unscaled, the canvas is 680 x 1024: tall leaves 40 x 576 over, wide 344 x -256.
    expectPlacements(kDesign, {{2, 1, 1, 1, 0, 0}, {8, 1, 1, 1, 0, 0}, {10, 1, 1, 1, 0, 0}});
    // The spare 40 x 576 is given out whole, halved or not at all on each axis: type 2 halves both
    // for (20, 288), type 8 takes both whole, and type 9 takes the full width and half the height.
    // Types 1 and 3 and the unknown 0 and 11 stay at the origin.
    expectPlacements(kTall, {{1, 1, 1, 1, 0, 0},
                             {2, 1, 1, 1, 20, 288},
                             {3, 1, 1, 1, 0, 0},
                             {4, 1, 1, 1, 0, 576},
                             {5, 1, 1, 1, 0, 288},
                             {6, 1, 1, 1, 20, 576},
                             {7, 1, 1, 1, 40, 0},
                             {8, 1, 1, 1, 40, 576},
                             {9, 1, 1, 1, 40, 288},
                             {10, 1, 1, 1, 20, 0},
                             {0, 1, 1, 1, 0, 0},
                             {11, 1, 1, 1, 0, 0}});
    // The canvas is taller than this window, so the spare height is negative. Type 4 at -256 lines
    // up the top edges and lets the bottom hang out below; centring cuts off 128 at either end.
    expectPlacements(kWide, {{2, 1, 1, 1, 172, -128},
                             {4, 1, 1, 1, 0, -256},
                             {5, 1, 1, 1, 0, -128},
                             {6, 1, 1, 1, 172, -256},
                             {7, 1, 1, 1, 344, 0},
                             {8, 1, 1, 1, 344, -256},
                             {9, 1, 1, 1, 344, -128},
                             {10, 1, 1, 1, 172, 0}});
}

// The spare room has to be worked out after scaling. Type 2 scaled by 1.5625 is 1062.5 wide in a
// window of 720, so x is -171.25; fitted by 1.059 it is about 1084 high and y is about 257.9.
TEST(LayoutLoader, AlignmentUsesTheScaledCanvas) {
    const float tallX = 720.0f / 680, tallY = 1600.0f / 1024;
    // Stretched, the canvas fills the window and stays at the origin; covering a narrow window
    // crops equally left and right.
    expectPlacements(kTall, {{2, 4, tallX, tallY, 0, 0},
                             {2, 2, tallY, tallY, (720 - 680 * tallY) / 2, 0},
                             {2, 3, tallX, tallX, 0, (1600 - 1024 * tallX) / 2},
                             {10, 5, tallX, tallX, 0, 0}});
    // At 0.75 the canvas is 510 wide, which leaves 514: half of it when centred, all of it when
    // aligned right. The height fits exactly, so y stays 0.
    expectPlacements(kWide, {{2, 4, 1024.0f / 680, 0.75f, 0, 0},
                             {2, 3, 0.75f, 0.75f, (1024 - 510) / 2.0f, 0},
                             {8, 3, 0.75f, 0.75f, 514, 0}});
}

TEST(LayoutLoader, TimelineLoopsOrHoldsItsLastFrame) {
    auto engine = makeEngine(kDesign);
    eng::Scene* scene = engine->scene();
    eng::Node* looped =
        LumoReaderManager::getActionNodeFromStudio(kCanvas, ALIGN_CENTER, SCALE_FIT, true);
    eng::Node* once =
        LumoReaderManager::getActionNodeFromStudio(kCanvas, ALIGN_CENTER, SCALE_FIT, false);
    EXPECT_EQ(looped->getParent(), nullptr);
    scene->addChild(looped);
    scene->addChild(once);
    engine->advance(0.5f);
    // The dot is at 30 halfway and at 60 at the end. The margin of 1.5 allows for the frame on
    // which the clock stops; the held last frame needs no margin and is compared exactly below.
    EXPECT_NEAR(looped->getChildByName("dot")->getPositionX(), 30, 1.5);
    EXPECT_NEAR(once->getChildByName("dot")->getPositionX(), 30, 1.5);
    engine->advance(1.0f);
    // 1.5 s into a 1 s timeline.
    EXPECT_NEAR(looped->getChildByName("dot")->getPositionX(), 30, 1.5);
    EXPECT_FLOAT_EQ(once->getChildByName("dot")->getPositionX(), 60);
}

// Skeletal views follow other rules than layouts: they are placed by their middle, and alignments
// other than the three listed first leave them at the origin. Top middle puts the view half a
// scaled canvas, about 542, below the window's top edge, at y of about 1057.9.
TEST(SkeletalLoader, OnlyThreeAlignmentsMoveTheView) {
    auto engine = makeEngine(kTall);
    const float s = 720.0f / 680;
    struct Row {
        ALIGNTYPE align;
        float x, y;
    };
    const Row rows[] = {
        {ALIGN_CENTER, 360, 800},
        {ALIGN_TOP_MIDDLE, 360, 1600 - 512 * s},
        {ALIGN_BOTTOM_MIDDLE, 360, 512 * s},
        {ALIGN_LEFT_TOP, 0, 0},
        {ALIGN_RIGHT_MIDDLE, 0, 0},
        {ALIGN_NONE, 0, 0},
    };
    for (const Row& row : rows) {
        DragonBonesView* view = LumoDragonBonesManager::getActionNodeFromDragonBones(
            kBraidSkeleton, kBraidAtlas, row.align, SCALE_FIT, 1);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getParent(), nullptr);
        EXPECT_NEAR(view->getScaleY(), s, 1e-4) << row.align;
        EXPECT_NEAR(view->getPositionX(), row.x, 1e-2) << row.align;
        EXPECT_NEAR(view->getPositionY(), row.y, 1e-2) << row.align;
    }
    DragonBonesView* unscaled = LumoDragonBonesManager::getActionNodeFromDragonBones(
        kBraidSkeleton, kBraidAtlas, ALIGN_NONE, SCALE_NONE, 1);
    EXPECT_FLOAT_EQ(unscaled->getScaleX(), 1);
    // The view turns the touch down, and has to do so without needing the touch or the event.
    EXPECT_FALSE(unscaled->onTouchBegan(nullptr, nullptr));
}

TEST(SkeletalLoader, PlayCounts) {
    auto engine = makeEngine(kDesign);
    // The braid lasts 144 frames at 24 a second (6 s) and stores 2 plays.
    struct Row {
        int playTimes;
        float after;
        bool complete;
        int played;
    };
    // The times lie 0.1 s to either side of a loop's end. A count of -1 uses the 2 plays stored in
    // the file, so it is still running at 6.1 s and complete at 12.1 s; 0 never completes and has
    // played 5 times at 30.1 s.
    const Row rows[] = {{1, 5.9f, false, 0},  {1, 6.1f, true, 1},   {-1, 6.1f, false, 1},
                        {-1, 12.1f, true, 2}, {0, 30.1f, false, 5}, {3, 18.1f, true, 3}};
    for (const Row& row : rows) {
        eng::Scene* scene = engine->scene();
        DragonBonesView* view = LumoDragonBonesManager::getActionNodeFromDragonBones(
            kBraidSkeleton, kBraidAtlas, ALIGN_NONE, SCALE_NONE, row.playTimes);
        scene->addChild(view);
        eng::Armature* armature = view->getArmatureDisplay();
        ASSERT_NE(armature, nullptr);
        EXPECT_EQ(armature->getParent(), view);
        EXPECT_EQ(armature->getCurrentAnimation(), "braid");
        engine->advance(row.after);
        EXPECT_EQ(armature->isComplete(), row.complete) << row.playTimes << " " << row.after;
        EXPECT_EQ(armature->getPlayedTimes(), row.played) << row.playTimes << " " << row.after;
        EXPECT_EQ(armature->isPlaying(), !row.complete) << row.playTimes << " " << row.after;
        // Takes the finished view out of the shared scene before the next row adds its own.
        view->removeFromParent();
    }
}

TEST(SkeletalLoader, MissingSkeletonLeavesAnEmptyPlacedView) {
    // Built by hand because makeEngine turns asset errors into failures, and here the error is
    // what the test expects.
    eng::EngineHarness::Options options;
    options.window = {1024, 768};
    eng::EngineHarness engine(options);
    DragonBonesView* view = LumoDragonBonesManager::getActionNodeFromDragonBones(
        "dragonbone/none/none_ske.json", "dragonbone/none/none_tex.json", ALIGN_CENTER, SCALE_FIT,
        1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getArmatureDisplay(), nullptr);
    EXPECT_TRUE(view->getChildren().empty());
    // The view is still scaled and centred although it has nothing to show, so callers get a
    // usable node and not null.
    EXPECT_FLOAT_EQ(view->getScaleX(), 0.75f);
    EXPECT_FLOAT_EQ(view->getPositionX(), 512);
    // Stepping without an armature has to do nothing, both in the call and while time passes
    // afterwards.
    view->onPlayToStopIndex(36, 0);
    engine.advance(0.5f);
    EXPECT_FALSE(engine.assetErrors().empty());
}

// Gives each test a fresh braid in a scene of its own. The view and the armature are plain
// pointers to nodes in that scene, so they are good only while the engine lives.
class FrameStepping : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = makeEngine(kDesign);
        view = LumoDragonBonesManager::getActionNodeFromDragonBones(kBraidSkeleton, kBraidAtlas,
                                                                    ALIGN_NONE, SCALE_NONE, -1);
        engine->scene()->addChild(view);
        armature = view->getArmatureDisplay();
        ASSERT_NE(armature, nullptr);
    }
    // The strand bone moves one unit a frame along x, so its place shows the frame on show.
    float strandX() const { return armature->getBone("strand")->getPositionX(); }

    std::unique_ptr<eng::EngineHarness> engine;
    DragonBonesView* view = nullptr;
    eng::Armature* armature = nullptr;
};

TEST_F(FrameStepping, StepsToThirtySixThenOnToSeventyTwo) {
    view->onPlayToStopIndex(36, 0);
    EXPECT_EQ(view->getFrameIndex(), 0);
    engine->advance(0.05f);
    EXPECT_EQ(view->getFrameIndex(), 1);
    // The animation is not playing by itself: stepping poses the armature one frame at a time, at
    // 25 frames a second and not the animation's own 24.
    EXPECT_FALSE(armature->isPlaying());
    EXPECT_FLOAT_EQ(strandX(), 1);
    engine->advance(0.95f);  // 1.0 s: 25 steps of 0.04 s
    EXPECT_EQ(view->getFrameIndex(), 25);
    EXPECT_FLOAT_EQ(strandX(), 25);
    engine->advance(0.45f);  // 1.45 s
    EXPECT_EQ(view->getFrameIndex(), 36);
    // Time for 25 more steps, which must not be taken: once the stop frame is reached, the index
    // and the pose both stay there.
    engine->advance(1.0f);
    EXPECT_EQ(view->getFrameIndex(), 36);
    EXPECT_FLOAT_EQ(armature->getCurrentFrame(), 36);
    EXPECT_FLOAT_EQ(strandX(), 36);
    EXPECT_FALSE(armature->isPlaying());

    view->onPlayToStopIndex(72, 36);
    engine->advance(0.05f);
    EXPECT_FLOAT_EQ(strandX(), 37);
    // 1.5 s since the call would be enough for 37 steps, but only 36 lie between 36 and 72, so the
    // end holds here too.
    engine->advance(1.45f);
    EXPECT_EQ(view->getFrameIndex(), 72);
    EXPECT_FLOAT_EQ(strandX(), 72);
    engine->advance(1.0f);
    EXPECT_FLOAT_EQ(strandX(), 72);
}

TEST_F(FrameStepping, ALaterCallRestartsFromItsOwnStartFrame) {
    view->onPlayToStopIndex(36, 0);
    engine->advance(0.5f);
    EXPECT_EQ(view->getFrameIndex(), 12);
    // The first stepping is replaced, not run alongside.
    view->onPlayToStopIndex(72, 36);
    // Five whole steps fit into 0.21 s, so the index is 36 + 5 = 41. Had the first stepping gone
    // on as well, the index would not match this count.
    engine->advance(0.21f);
    EXPECT_EQ(view->getFrameIndex(), 41);
    engine->advance(1.3f);
    EXPECT_EQ(view->getFrameIndex(), 72);
    EXPECT_FLOAT_EQ(strandX(), 72);
}

}  // namespace
