// The hint hand: the tapping hand on a node's box and the gliding hand between two places.
#include <gtest/gtest.h>

#include "engine/scene/Sprite.h"
#include "framework/managers/LumoHeadManager.h"
#include "framework/views/LumoEffectLayer.h"
#include "tests/framework/toolkit/ToolkitFixture.h"

namespace {

// Puts hint hands on the shared effect layer and reads them back by name, place, picture and
// count. The targets are children of a parent standing at (100, 200), so their places on screen
// are their own positions plus that offset. A new hand replaces the one shown before, whether
// tapping or gliding, which is why both kinds are counted together.
class HeadManagerTest : public toolkit_test::ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        parent = eng::Node::create();
        parent->setPosition(100, 200);
        LumoMainLayer::getInstance()->addChild(parent);
    }
    // A missing hand comes back as null, since the cast keeps a null pointer null.
    eng::Sprite* hand(const char* name) const {
        return static_cast<eng::Sprite*>(effects->getChildByName(name));
    }
    // Lookup by name yields one node, so a leftover second hand of the same name shows up only in
    // this count.
    size_t hands() const {
        size_t n = 0;
        for (eng::Node* child : effects->getChildren())
            n += child->getName() == "click_head" || child->getName() == "move_head";
        return n;
    }
    eng::Sprite* tool(const eng::Vec2& at) const {
        eng::Sprite* sprite = eng::Sprite::create("tool.png");  // 80 x 80
        sprite->setPosition(at);
        parent->addChild(sprite);
        return sprite;
    }

    LumoHeadManager* heads = LumoHeadManager::getInstance();
    LumoEffectLayer* effects = LumoEffectLayer::getInstance();
    eng::Node* parent = nullptr;
};

TEST_F(HeadManagerTest, TheTapHandPointsAtTheCentreOfTheDrawnBoxAndTaps) {
    eng::Sprite* first = tool({0, 0});
    eng::Sprite* target = tool({50, 60});
    // With the anchor in the corner and a scale of 2, position and centre differ: the bare
    // position would give (150, 260) on screen, and half the unscaled size (190, 300).
    target->setAnchorPoint(eng::Vec2(0, 0));
    target->setScale(2);

    heads->addClickHead(first, HEAD_CENTER);
    heads->addClickHead(target, HEAD_CENTER);
    ASSERT_EQ(hands(), 1u);
    eng::Sprite* tap = hand("click_head");
    ASSERT_NE(tap, nullptr);
    // (50 + 80, 60 + 80) in the parent, which stands at (100, 200).
    EXPECT_EQ(tap->getPosition(), eng::Vec2(230, 340));
    EXPECT_EQ(tap->getAnchorPoint(), eng::Vec2(0.25f, 0.7f));
    EXPECT_EQ(tap->getLocalZOrder(), 101);
    EXPECT_FLOAT_EQ(tap->getScale(), 1);
    EXPECT_EQ(tap->getFile(), "head_click1.png");
    game->advance(0.3f);
    EXPECT_EQ(tap->getFile(), "head_click2.png");
    game->advance(0.3f);
    EXPECT_EQ(tap->getFile(), "head_click1.png");

    // The target moving afterwards is not followed.
    target->setPosition(400, 400);
    game->advance(1);
    EXPECT_EQ(tap->getPosition(), eng::Vec2(230, 340));

    heads->addMoveHead(first, target);
    // Replacement works in both directions: the gliding hand removes the tapping one here, and the
    // next tapping hand removes the gliding one.
    EXPECT_EQ(hand("click_head"), nullptr);
    ASSERT_NE(hand("move_head"), nullptr);
    heads->addClickHead(first, HEAD_CENTER);
    EXPECT_EQ(hand("move_head"), nullptr);
    EXPECT_EQ(hands(), 1u);

    heads->removeClickHead();
    EXPECT_EQ(hands(), 0u);
    // Removing a hand that is not there must leave the layer's other children alone, so the whole
    // count is compared.
    const size_t children = effects->getChildrenCount();
    heads->removeClickHead();
    heads->removeMoveHead(MOVEHEAD_REMOVE);
    EXPECT_EQ(effects->getChildrenCount(), children);
}

TEST_F(HeadManagerTest, TheMovingHandGlidesInThreeSecondsAndStartsOver) {
    eng::Sprite* from = tool({0, -100});  // (100, 100) on screen
    eng::Sprite* to = tool({300, 500});   // (400, 700) on screen
    heads->addMoveHead(from, to);
    to->setPosition(0, 0);  // taken at the call: not followed
    eng::Sprite* glide = hand("move_head");
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(glide->getPosition(), eng::Vec2(100, 100));
    EXPECT_EQ(glide->getAnchorPoint(), eng::Vec2(0, 1));
    EXPECT_EQ(glide->getLocalZOrder(), 101);

    // Fast at first, slowing into the target.
    game->advance(0.5f);
    // An even glide would have covered a sixth of the way, to x 150; the bound here is 280.
    EXPECT_GT(glide->getPositionX(), 100 + 0.6f * 300);
    // The 0.5 s above took 30 frames, so this stops at frame 179, one short of the 180 that make 3
    // s. On frame 180 the hand is already back at the start.
    engine().advanceFrames(179 - 30);
    EXPECT_NEAR(glide->getPositionX(), 400, 1);
    // Twice the tolerance of x, because y travels 600 while x travels 300.
    EXPECT_NEAR(glide->getPositionY(), 700, 2);
    // At 3 s it jumps back and starts over, reaching the target again 3 s later.
    engine().advanceFrames(1);
    EXPECT_NEAR(glide->getPositionX(), 100, 0.01);
    EXPECT_NEAR(glide->getPositionY(), 100, 0.01);
    engine().advanceFrames(179);
    EXPECT_NEAR(glide->getPositionX(), 400, 1);

    // The overload for plain points replaces the running hand as well.
    heads->addMoveHead(eng::Vec2(10, 20), eng::Vec2(30, 40));
    EXPECT_EQ(hands(), 1u);
    heads->removeMoveHead(MOVEHEAD_REMOVE);
    EXPECT_EQ(hands(), 0u);
}

}  // namespace
