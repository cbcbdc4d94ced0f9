// Skeleton files as the editor exports them, one small fixture a feature, checked against poses
// worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/SkeletonMesh.h"
#include "engine/skeleton/SkeletonParser.h"
#include "tests/engine/fixtures/ExpectMap.h"
#include "tests/engine/fixtures/LoaderAssets.h"

namespace eng {
namespace {

constexpr float kRad = 3.14159265358979f / 180.0f;

// The shared atlas: "pics/r" red (left half), "pics/g" green (right half), "pics/rg" both.
struct PicsAssets : test::LoaderAssets {
    PicsAssets() {
        write("skeleton/pics_tex.png");
        test::makeImage(8, 4, [](int x, int) {
            return x < 4 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
        }).savePng(pictures / "skeleton/pics_tex.png");
    }

    Armature* build(const std::string& skeleton, const std::string& armature = "") {
        EXPECT_TRUE(factory.loadSkeletonData("skeleton/" + skeleton));
        EXPECT_TRUE(factory.loadAtlasData("skeleton/pics_tex.json"));
        Armature* built = factory.buildArmature(armature, "", "pics");
        EXPECT_NE(built, nullptr);
        return built;
    }

    SkeletonFactory factory;
};

using test::expectMap;

// Clockwise `degrees` with y up, x axis scaled by sx, then moved to (x, y).
AffineTransform turned(float degrees, float x, float y, float sx = 1) {
    float c = std::cos(degrees * kRad), s = std::sin(degrees * kRad);
    return AffineTransform{c * sx, -s * sx, s, c, x, y};
}

void expectNear(const Vec2& v, const Vec2& expected, float slack = 1e-3f) {
    EXPECT_NEAR(v.x, expected.x, slack);
    EXPECT_NEAR(v.y, expected.y, slack);
}

// "swing" turns the arm 0 -> 90 degrees along the curve (0.5, 0), (0.5, 1) and doubles its x
// scale; the hand's y axis is skewed 30 degrees further; the badge takes neither turn nor scale.
TEST(ArmatureFormat, BoneWorldTransformsAtAKeyAndAlongACurve) {
    PicsAssets assets;
    Armature* armature = assets.build("pose_ske.json");
    ASSERT_NE(armature, nullptr);
    ASSERT_TRUE(armature->play("swing"));
    armature->advance(19.0f / 64);  // frame 2.96875: curve parameter 1/4, x 0.296875, y 0.15625
    const float r = 90 * 0.15625f;
    const float c = std::cos(r * kRad), s = std::sin(r * kRad);
    expectMap(armature->getBoneTransform("arm"), turned(r, 10, 0, 2));
    // The hand sits 20 along the arm's doubled x axis; its own y axis leans 30 degrees on.
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2;
    expectMap(armature->getBoneTransform("hand"),
              AffineTransform{2 * c, -2 * s, 2 * c * s30 + s * c30, -2 * s * s30 + c * c30,
                              10 + 40 * c, -40 * s});
    expectMap(armature->getBoneTransform("badge"),
              AffineTransform{1, 0, 0, 1, 10 + 10 * c, -10 * s});

    // The nodes draw the same maps.
    AffineTransform handNode = armature->getBone("hand")->getNodeToWorldTransform();
    expectMap(handNode, armature->getBoneTransform("hand"));
    AffineTransform badgeNode = armature->getBone("badge")->getNodeToWorldTransform();
    expectMap(badgeNode, armature->getBoneTransform("badge"));

    // At the key: 90 degrees.
    ASSERT_TRUE(armature->gotoAndStopByFrame("swing", 10));
    expectMap(armature->getBoneTransform("arm"), turned(90, 10, 0, 2));
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

// "clockwise": -1 turns counter-clockwise to the next key: 0 to 90 the long way, through -135.
TEST(ArmatureFormat, ClockwiseTurnsTakeTheGivenWay) {
    PicsAssets assets;
    Armature* armature = assets.build("pose_ske.json");
    ASSERT_NE(armature, nullptr);
    ASSERT_TRUE(armature->gotoAndStopByFrame("spin", 5));
    expectMap(armature->getBoneTransform("arm"), turned(-135, 10, 0));
}

// A display's `path` names its picture; its skew leans the picture's y axis.
TEST(ArmatureFormat, DisplayPathAndSkew) {
    PicsAssets assets;
    Armature* armature = assets.build("pose_ske.json");
    ASSERT_NE(armature, nullptr);
    Sprite* glove = armature->getSlotDisplay("hand", 0);
    ASSERT_NE(glove, nullptr);
    EXPECT_EQ(glove->getName(), "pics/glove");
    EXPECT_EQ(glove->getTextureRect(), Rect(0, 0, 4, 4));
    AffineTransform m = glove->getNodeToParentTransform();
    EXPECT_NEAR(m.a, 1, 1e-5);
    EXPECT_NEAR(m.b, 0, 1e-5);
    EXPECT_NEAR(m.c, 1, 1e-5);  // the y axis turned a quarter clockwise
    EXPECT_NEAR(m.d, 0, 1e-5);
}

// Two bones of 30 reaching for a target at (30, 30): with the joint bent counter-clockwise the
// upper bone lies along x and the lower one points straight up; bent clockwise, the other way
// round. A target out of reach gets the chain pointed straight at it.
TEST(ArmatureFormat, IkChainReachesItsTarget) {
    for (bool bendPositive : {false, true}) {
        SCOPED_TRACE(bendPositive);
        PicsAssets assets;
        std::string text = test::LoaderAssets::fixtureText("skeleton/ik_ske.json");
        if (bendPositive)
            text.replace(text.find("\"bendPositive\": false"), 21, "\"bendPositive\": true");
        assets.write("skeleton/bent_ske.json", text);
        Armature* armature = assets.build("bent_ske.json");
        ASSERT_NE(armature, nullptr);
        AffineTransform upper = armature->getBoneTransform("upper");
        AffineTransform lower = armature->getBoneTransform("lower");
        expectMap(upper, turned(bendPositive ? -90 : 0, 0, 0));
        expectMap(lower, bendPositive ? turned(0, 0, 30) : turned(-90, 30, 0));
        expectNear(lower.apply(Vec2(30, 0)), Vec2(30, 30));

        ASSERT_TRUE(armature->gotoAndStopByFrame("lift", 10));  // the target at (60, 30)
        float angle = std::atan2(30.0f, 60.0f);
        expectNear(armature->getBoneTransform("lower").apply(Vec2(30, 0)),
                   Vec2(60 * std::cos(angle), 60 * std::sin(angle)));
    }
}

// The patch is an 8 x 8 square of the red and green picture; its deform moves corner 2 by
// (4, 4) at frame 10. The cape's middle corner is bound half to the body, half to the tail,
// which turns a quarter clockwise about (20, 0).
TEST(ArmatureFormat, MeshFollowsItsDeformAndWeights) {
    PicsAssets assets;
    Armature* armature = assets.build("mesh_ske.json");
    ASSERT_NE(armature, nullptr);
    auto* patch = dynamic_cast<SkeletonMesh*>(armature->getSlotDisplayNode("patch", 0));
    auto* cape = dynamic_cast<SkeletonMesh*>(armature->getSlotDisplayNode("cape", 0));
    ASSERT_NE(patch, nullptr);
    ASSERT_NE(cape, nullptr);
    expectNear(patch->getVertices()[2], Vec2(8, 8));
    expectNear(cape->getVertices()[1], Vec2(10, 0));

    ASSERT_TRUE(armature->gotoAndStopByFrame("flap", 5));
    expectNear(patch->getVertices()[2], Vec2(10, 10));
    ASSERT_TRUE(armature->gotoAndStopByFrame("flap", 10));
    expectNear(patch->getVertices()[2], Vec2(12, 12));
    expectNear(patch->getVertices()[0], Vec2(0, 0));
    expectNear(cape->getVertices()[0], Vec2(20, 0));
    expectNear(cape->getVertices()[1], Vec2(15, 5));  // (10, 0) and (20, 10), half each
    expectNear(cape->getVertices()[2], Vec2(10, 10));

    // Drawn as textured triangles: the picture's left half red, right half green.
    ASSERT_TRUE(armature->gotoAndStopByFrame("flap", 0));
    armature->getSlot("cape")->setVisible(false);
    Renderer renderer(8, 8);
    renderer.render(armature);
    Image pixels = renderer.readPixels();
    EXPECT_EQ(test::pixelAt(pixels, 1, 4), Color4B(255, 0, 0, 255));
    EXPECT_EQ(test::pixelAt(pixels, 6, 4), Color4B(0, 255, 0, 255));
    EXPECT_EQ(test::pixelAt(pixels, 3, 1), Color4B(255, 0, 0, 255));
    EXPECT_EQ(test::pixelAt(pixels, 4, 6), Color4B(0, 255, 0, 255));
}

// "dance": an event with a sound at frame 3, an action at frame 7; the z-order key at frame 5
// moves "back" one up. Skins, bounding boxes, additive slots and nested armatures.
TEST(ArmatureFormat, EventsDrawOrderSkinsAndNestedDisplays) {
    PicsAssets assets;
    Armature* armature = assets.build("dress_ske.json", "dress");
    ASSERT_NE(armature, nullptr);
    std::vector<std::string> heard;
    armature->setEventCallback([&](Armature*, const SkeletonEvent& e) {
        static const char* kinds[] = {"action", "event", "sound"};
        heard.push_back(std::string(kinds[static_cast<int>(e.type)]) + " " + e.name);
        if (e.type == SkeletonEvent::Type::Event) {
            EXPECT_EQ(e.ints, std::vector<int>{2});
        }
    });
    ASSERT_TRUE(armature->play("dance"));
    EXPECT_EQ(armature->getDrawOrder(),
              (std::vector<std::string>{"back", "front", "hitbox", "sparkle"}));
    for (int i = 0; i < 6; ++i)
        armature->advance(0.1f);
    EXPECT_EQ(heard, (std::vector<std::string>{"event step", "sound swish"}));
    EXPECT_EQ(armature->getDrawOrder(),
              (std::vector<std::string>{"front", "back", "hitbox", "sparkle"}));
    // The action at frame 7 plays "dance" again from its start, so the next five steps reach
    // frame 5 of the new play (not frame 2 of the next loop), passing the event again.
    for (int i = 0; i < 6; ++i)
        armature->advance(0.1f);
    EXPECT_EQ(heard, (std::vector<std::string>{"event step", "sound swish", "action dance",
                                               "event step", "sound swish"}));
    EXPECT_NEAR(armature->getCurrentFrame(), 5, 1e-3);

    Sprite* front = armature->getSlotDisplay("front", 0);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->getBlendMode(), BlendMode::Additive);
    EXPECT_EQ(front->getTextureRect(), Rect(4, 0, 4, 4));
    EXPECT_EQ(armature->getSlotDisplayNode("hitbox", 0), nullptr);
    auto* spark = dynamic_cast<Armature*>(armature->getSlotDisplayNode("sparkle", 0));
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->getCurrentAnimation(), "twinkle");
    EXPECT_TRUE(spark->isPlaying());

    EXPECT_EQ(armature->getSlotDisplay("back", 0)->getTextureRect(), Rect(0, 0, 4, 4));
    ASSERT_TRUE(armature->setSkin("night"));
    EXPECT_EQ(armature->getSlotDisplay("back", 0)->getTextureRect(), Rect(4, 0, 4, 4));
    EXPECT_NE(armature->getSlotDisplay("front", 0), nullptr);  // not in the skin: kept
    ASSERT_TRUE(armature->setSkin(""));
    EXPECT_EQ(armature->getSlotDisplay("back", 0)->getTextureRect(), Rect(0, 0, 4, 4));
    EXPECT_FALSE(armature->setSkin("noon"));
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

// The 4.5 names: combined bone frames with "transform" and "tweenRotate", slot frames with
// "displayIndex" and "color", "event" keys.
TEST(ArmatureFormat, ReadsTheOlderKeyNames) {
    PicsAssets assets;
    Armature* armature = assets.build("old_ske.json");
    ASSERT_NE(armature, nullptr);
    std::vector<std::string> heard;
    armature->setEventCallback([&](Armature*, const SkeletonEvent& e) { heard.push_back(e.name); });
    ASSERT_TRUE(armature->play("wave"));
    armature->advance(0.25f);  // frame 2.5
    EXPECT_EQ(armature->getSlot("s")->getOpacity(), 128);
    armature->advance(0.25f);  // frame 5: half of the clockwise turn to -90, i.e. 135
    expectMap(armature->getBoneTransform("arm"),
              AffineTransform{1.5f * std::cos(135 * kRad), -1.5f * std::sin(135 * kRad),
                              1.5f * std::sin(135 * kRad), 1.5f * std::cos(135 * kRad), 15, 5});
    EXPECT_EQ(armature->getSlotDisplayIndex("s"), 1);
    EXPECT_EQ(heard, std::vector<std::string>{"half"});
}

// What is not read loads anyway, with one line a feature naming it.
TEST(ArmatureFormat, OutsideFeaturesAreNamedOnceAndTheRestLoads) {
    PicsAssets assets;
    assets.write("skeleton/extra_ske.json", R"({"name": "extra", "armature": [{"name": "a",
        "bone": [{"name": "root"}, {"name": "b", "parent": "root", "inheritTranslation": false}],
        "slot": [{"name": "s", "parent": "b", "blendMode": "subtract"}],
        "skin": [{"slot": [{"name": "s", "display": [{"name": "pics/r"},
          {"type": "mesh", "name": "m", "share": "other"}]}]}],
        "animation": [{"name": "x", "duration": 4, "ik": [{"name": "k", "frame": []}]}]}]})");
    ASSERT_TRUE(assets.factory.loadSkeletonData("skeleton/extra_ske.json"));
    std::vector<std::string> lines = test::LoaderAssets::assetLines();
    ASSERT_EQ(lines.size(), 4u);
    for (const char* feature : {"bones not inheriting translation", "linked meshes",
                                "\"subtract\" blend mode", "IK timelines"}) {
        bool named = false;
        for (const std::string& line : lines)
            named = named || line.find(feature) != std::string::npos;
        EXPECT_TRUE(named) << feature;
    }
}

// An armature nested in itself twelve times a level stops at 256 nested armatures below the
// top one, four levels deep at most.
TEST(ArmatureFormat, SelfNestingIsBounded) {
    PicsAssets assets;
    std::string slots, skin;
    for (int i = 0; i < 12; ++i) {
        std::string n = "s" + std::to_string(i);
        slots += std::string(i ? ", " : "") + R"({"name": ")" + n + R"(", "parent": "root"})";
        skin += std::string(i ? ", " : "") + R"({"name": ")" + n +
                R"(", "display": [{"type": "armature", "name": "loop"}]})";
    }
    assets.write("skeleton/loop_ske.json", R"({"name": "loop", "armature": [{"name": "loop",
        "bone": [{"name": "root"}], "slot": [)" +
                                               slots + R"(], "skin": [{"slot": [)" + skin +
                                               "]}]}]}");
    Armature* armature = assets.build("loop_ske.json");
    ASSERT_NE(armature, nullptr);
    std::function<int(Armature*)> count = [&](Armature* a) {
        int n = 1;
        for (int i = 0; i < 12; ++i) {
            if (auto* child =
                    dynamic_cast<Armature*>(a->getSlotDisplayNode("s" + std::to_string(i), 0)))
                n += count(child);
        }
        return n;
    };
    EXPECT_EQ(count(armature), 1 + 256);
    EXPECT_FALSE(test::LoaderAssets::assetLines().empty());
}

// A slot's colour transform: red halved, blue offset by 100, on the red picture.
TEST(ArmatureFormat, ColourOffsetsAddToTheDrawnColour) {
    PicsAssets assets;
    assets.write("skeleton/tint_ske.json", R"({"name": "tint", "armature": [{"name": "a",
        "bone": [{"name": "root"}],
        "slot": [{"name": "s", "parent": "root", "color": {"rM": 50, "bO": 100}}],
        "skin": [{"slot": [{"name": "s", "display": [{"name": "pics/r"}]}]}]}]})");
    Armature* armature = assets.build("tint_ske.json");
    ASSERT_NE(armature, nullptr);
    armature->setPosition(Vec2(2, 2));
    Renderer renderer(4, 4);
    renderer.render(armature);
    EXPECT_EQ(test::pixelAt(renderer.readPixels(), 1, 1), Color4B(128, 0, 100, 255));
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

}  // namespace
}  // namespace eng
