/*
 * Builds armatures from small skeleton and atlas files and checks their node tree, poses, play
 * counts and drawn pixels, and feeds SkeletonParser broken text directly. The strand tests go
 * through StrandAssets, which paints the atlas picture and then loads skeleton and atlas before it
 * builds. Stopping at a frame and playing to the end are held to the same kQuarters table through
 * expectPose, so a change to the "braid" animation in the fixture has to be matched there.
 */
#include "engine/skeleton/Armature.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/SkeletonParser.h"
#include "tests/engine/fixtures/LoaderAssets.h"

namespace eng {
namespace {

// The committed 144-frame fixture at 24 fps with its atlas picture: "strand/a" red, "strand/b"
// green, "strand/c" blue.
struct StrandAssets : test::LoaderAssets {
    // The colours run in full-height columns: 0 to 15 red, 16 to 31 green, 32 to 39 blue, the rest
    // clear. The texture rects expected below start at x 0, 16 and 32 to match.
    StrandAssets() {
        write("skeleton/strand_tex.png");
        test::makeImage(64, 32, [](int x, int) {
            if (x < 16)
                return Color4B(255, 0, 0, 255);
            if (x < 32)
                return Color4B(0, 255, 0, 255);
            if (x < 40)
                return Color4B(0, 0, 255, 255);
            return Color4B(0, 0, 0, 0);
        }).savePng(pictures / "skeleton/strand_tex.png");
    }

    // The checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
    // A failed build therefore still returns, and callers must test the pointer before using it.
    Armature* build() {
        EXPECT_TRUE(factory.loadSkeletonData("skeleton/strand_ske.json"));
        EXPECT_TRUE(factory.loadAtlasData("skeleton/strand_tex.json"));
        Armature* armature = factory.buildArmature();
        EXPECT_NE(armature, nullptr);
        return armature;
    }

    SkeletonFactory factory;
};

TEST(Armature, BuildsTheFirstArmatureAsANodeTree) {
    StrandAssets assets;
    Armature* armature = assets.build();
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getName(), "strand_arm");
    EXPECT_EQ(armature->getAnimationNames(), (std::vector<std::string>{"braid", "rest"}));

    Node* root = armature->getBone("root");
    Node* tip = armature->getBone("tip");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(root->getParent(), armature);
    EXPECT_EQ(tip->getParent(), root);
    // The file's y axis points down: converted once.
    EXPECT_EQ(tip->getPosition(), Vec2(10, -20));
    // These are the values at rest. "braid" turns on from 15, and expectPose wants an x scale of 2
    // where this one is 1, so a pose left at rest cannot pass there.
    EXPECT_FLOAT_EQ(tip->getRotation(), 15);
    EXPECT_FLOAT_EQ(tip->getScaleX(), 1);
    EXPECT_FLOAT_EQ(tip->getScaleY(), 2);

    Node* hair = armature->getSlot("hair");
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(hair->getParent(), tip);
    Sprite* a = armature->getSlotDisplay("hair", 0);
    Sprite* b = armature->getSlotDisplay("hair", 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both displays exist as sprites from the start; the slot shows one by hiding the other.
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(a->getTextureRect(), Rect(0, 0, 16, 16));
    EXPECT_EQ(b->getTextureRect(), Rect(16, 0, 16, 16));
    EXPECT_EQ(a->getPosition(), Vec2(1, -2));
    EXPECT_FLOAT_EQ(a->getScaleX(), 2);  // atlas scale 0.5

    Node* band = armature->getSlot("band");
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->getParent(), root);
    EXPECT_EQ(band->getOpacity(), 128);
    EXPECT_EQ(band->getColor(), Color3B(255, 0, 255));
    Sprite* c = armature->getSlotDisplay("band", 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getTextureRect(), Rect(32, 0, 8, 12));
    // Trimmed: the pivot is the centre of the untrimmed 16 x 16 picture.
    EXPECT_FLOAT_EQ(c->getAnchorPoint().x, 0.75f);
    // The region is 8 x 12, so the anchor lies 6 and 5 pixels into it. The centre of the 16 x 16
    // picture is at 8, which means 2 and 3 pixels were trimmed on the sides the anchor counts
    // from.
    EXPECT_FLOAT_EQ(c->getAnchorPoint().y, 5.0f / 12.0f);
    EXPECT_FLOAT_EQ(c->getRotation(), 90);
    EXPECT_FLOAT_EQ(c->getScaleX(), 4);
    EXPECT_FLOAT_EQ(c->getScaleY(), 2);
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

// The expected state of bone "tip" and slot "hair" at one frame of "braid".
struct Pose {
    int frame;
    Vec2 tip;
    // Degrees, not wrapped into -180 to 180. At frame 108 the turn is halfway from 170 to 190, so
    // 15 + 180 = 195; going the long way to -170 would give 15 + 0 = 15.
    float rotation;
    int display;
    // Alpha times 255, rounded to nearest: frame 36 has 0.75, so 191.25 gives 191, and frame 72
    // has 0.5, so 127.5 gives 128.
    int opacity;
};

void expectPose(Armature* armature, const Pose& p) {
    SCOPED_TRACE("frame " + std::to_string(p.frame));
    Node* tip = armature->getBone("tip");
    EXPECT_NEAR(tip->getPositionX(), p.tip.x, 1e-3);
    EXPECT_NEAR(tip->getPositionY(), p.tip.y, 1e-3);
    // The raw angle is compared, so -175 would fail where 185 is expected, although both look the
    // same on screen.
    EXPECT_NEAR(tip->getRotation(), p.rotation, 1e-3);
    EXPECT_FLOAT_EQ(tip->getScaleX(), 2);
    EXPECT_FLOAT_EQ(tip->getScaleY(), 2);
    EXPECT_EQ(armature->getSlotDisplayIndex("hair"), p.display);
    EXPECT_EQ(armature->getSlot("hair")->getOpacity(), p.opacity);
}

// Poses of "braid": x +1 and y +0.5 a frame; rotation 15 + (0 -> 170 over 72 frames, then the
// short way on to -170 = 190); display 0 then 1 from frame 72; alpha 1 -> 0.
const Pose kQuarters[] = {
    {36, Vec2(46, -2), 100, 0, 191},
    {72, Vec2(82, 16), 185, 1, 128},
    {108, Vec2(118, 34), 195, 1, 64},
    {144, Vec2(154, 52), 205, 1, 0},
};

TEST(Armature, GoesToAFrameAndStaysThere) {
    StrandAssets assets;
    Armature* armature = assets.build();
    ASSERT_NE(armature, nullptr);
    // frames() is given no armature, so it can reach this one only through the scene.
    assets.scene->addChild(armature);
    ASSERT_TRUE(armature->play("", 0));
    // Lets the animation run first, so that each jump below has to override a pose already in
    // motion.
    test::LoaderAssets::frames(10);
    for (const Pose& p : kQuarters) {
        ASSERT_TRUE(armature->gotoAndStopByFrame("", p.frame));
        EXPECT_FALSE(armature->isPlaying());
        // Time goes on after the stop, and the pose must not drift with it.
        test::LoaderAssets::frames(30);
        expectPose(armature, p);
    }
    // Past the end clamps to the last frame.
    armature->gotoAndStopByFrame("braid", 500);
    expectPose(armature, kQuarters[3]);
    EXPECT_FALSE(armature->gotoAndStopByFrame("missing", 3));
}

TEST(Armature, PlaysItsCountThenCompletesOnTheLastFrame) {
    const struct {
        int playTimes;
        // One play is 144 frames at 24 fps, 6 seconds, so -1 stands for three plays here and 0 for
        // endless looping.
        float completesAfter;  // seconds; 0 for never
    } cases[] = {{1, 6}, {2, 12}, {-1, 18}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("play times " + std::to_string(c.playTimes));
        // New assets and a new armature for each case keep the play state and the completion count
        // from carrying over.
        StrandAssets assets;
        Armature* armature = assets.build();
        ASSERT_NE(armature, nullptr);
        assets.scene->addChild(armature);
        int completions = 0;
        armature->setCompleteCallback([&](Armature* a) {
            EXPECT_EQ(a, armature);
            ++completions;
        });
        ASSERT_TRUE(armature->play("braid", c.playTimes));
        const float dt = 0.05f;
        if (c.completesAfter > 0) {
            // For one play this is 120 - 2 = 118 frames, 5.9 s, and the four frames after it reach
            // 6.1 s. The margin on both sides absorbs the cast's truncation and the rounding error
            // of the summed steps.
            test::LoaderAssets::frames(static_cast<int>(c.completesAfter / dt) - 2, dt);
            EXPECT_TRUE(armature->isPlaying());
            EXPECT_FALSE(armature->isComplete());
            test::LoaderAssets::frames(4, dt);
            EXPECT_FALSE(armature->isPlaying());
            EXPECT_TRUE(armature->isComplete());
            EXPECT_EQ(completions, 1);
            expectPose(armature, kQuarters[3]);
            // Two more seconds: completion must be reported once, not on every frame after the
            // end.
            test::LoaderAssets::frames(40, dt);
            EXPECT_EQ(completions, 1);
        } else {
            test::LoaderAssets::frames(1200, dt);  // 60 s: ten plays
            EXPECT_TRUE(armature->isPlaying());
            EXPECT_FALSE(armature->isComplete());
            // Finished loops are counted even though the armature never becomes complete.
            EXPECT_EQ(armature->getPlayedTimes(), 10);
            EXPECT_EQ(completions, 0);
        }
        // Detaches the armature while `completions`, which its callback holds by reference, is
        // still alive.
        assets.scene->removeAllChildren();
    }
}

TEST(Armature, BrokenSkeletonLeavesNoArmature) {
    test::LoaderAssets assets;
    SkeletonFactory factory;
    EXPECT_FALSE(factory.loadSkeletonData("skeleton/broken_ske.json"));
    // After a failed load the factory must hold no partial data, and building from it gives null
    // instead of an empty armature.
    EXPECT_EQ(factory.getSkeletonData(), nullptr);
    EXPECT_EQ(factory.buildArmature(), nullptr);
    EXPECT_FALSE(factory.loadSkeletonData("skeleton/missing_ske.json"));
    auto lines = test::LoaderAssets::assetLines();
    // Stops the test before lines[0] is read from an empty list. The broken file was loaded first,
    // so the first line has to name it.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("broken_ske.json"), std::string::npos) << lines[0];
}

TEST(SkeletonParser, RejectsFilesThatDoNotHoldTogether) {
    // A minimal valid skeleton with one spot to fill per case.
    auto skeleton = [](const std::string& bone, const std::string& display,
                       const std::string& animation) {
        // The arguments land inside open JSON objects: `bone` in bone "b", `display` in display
        // "p", `animation` after the duration of 10. Each must be empty or begin with a comma, or
        // the text stops being JSON and the case fails for the wrong reason.
        return R"({"name": "t", "armature": [{"name": "a", )"
               R"("bone": [{"name": "root"}, {"name": "b", "parent": "root")" +
               bone + R"(}],
               "slot": [{"name": "s", "parent": "b"}],
               "skin": [{"slot": [{"name": "s", "display": [{"name": "p")" +
               display + R"(}]}]}],
               "animation": [{"name": "x", "duration": 10)" +
               animation + "}]}]}";
    };
    SkeletonData ok;
    std::string error;
    // The control: the template parses with nothing filled in, so a rejection below is due to the
    // fragment put into it.
    ASSERT_TRUE(SkeletonParser::parseSkeleton(skeleton("", "", ""), ok, error)) << error;
    ASSERT_EQ(ok.armatures.size(), 1u);
    EXPECT_TRUE(ok.unsupported.empty());

    // Three corners, which makes six numbers in "vertices". The deform case writes three values
    // from offset 4, reaching 7 and so running past the end.
    const std::string mesh = R"(, "type": "mesh", "vertices": [0, 0, 1, 0, 1, 1],
        "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2])";
    // Each case breaks one rule. Frame durations of 6 + 5 = 11 overrun the animation's 10, and
    // triangle index 3 points past a single vertex. A timeline for an unknown bone and a deform on
    // a plain picture are refused even with no frames in them. The last two texts bypass the
    // template.
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"frames past the end",
         skeleton(
             "", "",
             R"(, "bone": [{"name": "b", "translateFrame": [{"duration": 6}, {"duration": 5}]}])")},
        {"timeline of an unknown bone",
         skeleton("", "", R"(, "bone": [{"name": "nope", "translateFrame": []}])")},
        {"bone of the wrong type", skeleton(R"(, "transform": 5)", "", "")},
        {"mesh triangle outside its vertices",
         skeleton("",
                  R"(, "type": "mesh", "vertices": [0, 0], "uvs": [0, 0], "triangles": [0, 0, 3])",
                  "")},
        {"mesh weights cut short", skeleton("", mesh + R"(, "weights": [1, 1])", "")},
        {"deform outside the mesh",
         skeleton(
             "", mesh,
             R"(, "ffd": [{"name": "p", "slot": "s", "frame": [{"offset": 4, "vertices": [1, 2, 3]}]}])")},
        {"deform of no mesh",
         skeleton("", "", R"(, "ffd": [{"name": "p", "slot": "s", "frame": []}])")},
        {"bad curve",
         skeleton(
             "", "",
             R"(, "bone": [{"name": "b", "rotateFrame": [{"duration": 10, "curve": [0, 1, 1]}]}])")},
        {"not JSON", "{\"name\": \"t\", \"armature\": ["},
        {"no armature", R"({"name": "t", "armature": []})"},
    };
    for (const auto& c : cases) {
        // Declared anew each time, so a message left by an earlier case cannot satisfy the check
        // that `why` is filled.
        SkeletonData data;
        std::string why;
        EXPECT_FALSE(SkeletonParser::parseSkeleton(c.text, data, why)) << c.why;
        EXPECT_FALSE(why.empty()) << c.why;
    }
}

// Slots draw in the file's order even when the bone tree would put them the other way round:
// "back" (red) hangs on the root bone, "front" (green) on a child bone, and the front is listed
// last, so it must cover the back.
TEST(Armature, DrawsSlotsInTheFileOrder) {
    test::LoaderAssets assets;
    assets.write("order/order_ske.json", R"({"name": "order", "armature": [{"name": "arm",
        "bone": [{"name": "root"}, {"name": "child", "parent": "root"}],
        "slot": [{"name": "back", "parent": "root"}, {"name": "front", "parent": "child"}],
        "skin": [{"slot": [{"name": "back", "display": [{"name": "r"}]},
                           {"name": "front", "display": [{"name": "g"}]}]}],
        "animation": [{"name": "still", "duration": 1}]}]})");
    assets.write("order/order_tex.json", R"({"name": "order", "imagePath": "order_tex.png",
        "width": 8, "height": 4, "SubTexture": [
        {"name": "r", "x": 0, "y": 0, "width": 4, "height": 4},
        {"name": "g", "x": 4, "y": 0, "width": 4, "height": 4}]})");
    test::makeImage(8, 4, [](int x, int) {
        return x < 4 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
    }).savePng(assets.pictures / "order/order_tex.png");

    SkeletonFactory factory;
    ASSERT_TRUE(factory.loadSkeletonData("order/order_ske.json"));
    ASSERT_TRUE(factory.loadAtlasData("order/order_tex.json"));
    Armature* armature = factory.buildArmature();
    ASSERT_NE(armature, nullptr);
    // Centres both 4 x 4 pictures on the 4 x 4 target. They overlap completely, so any pixel shows
    // whichever was drawn last.
    armature->setPosition(Vec2(2, 2));
    Renderer renderer(4, 4);
    renderer.render(armature);
    EXPECT_EQ(test::pixelAt(renderer.readPixels(), 1, 1), Color4B(0, 255, 0, 255));

    // Hiding the bone takes the front slot with it. Red must then appear, which shows that the
    // back was covered before and not missing.
    armature->getBone("child")->setVisible(false);
    // Starts from an empty target, so the red read below can only come from this second render.
    renderer.clear();
    renderer.render(armature);
    EXPECT_EQ(test::pixelAt(renderer.readPixels(), 1, 1), Color4B(255, 0, 0, 255));
}

}  // namespace
}  // namespace eng
