// Node effects: the squash and release, and the sparkles with their chime.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/actions/JumpBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/particles/ParticleSystem.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/views/LumoEffectLayer.h"
#include "tests/framework/toolkit/ToolkitFixture.h"

namespace {

// Runs node effects on the toolkit fixture's game clock and checks what they leave behind. The
// squash is judged by scales read at fixed times and by the count of running actions, so calls and
// clock steps must keep their order. The sparkles are judged as children of the effect layer,
// which holds them apart from the node they start on.
class EffectManagerTest : public toolkit_test::ToolkitTest {};

TEST_F(EffectManagerTest, ASquashRestartedWithinItsTimeStillEndsAtTheExactScale) {
    eng::Node* button = eng::Node::create();
    button->setScale(2, 3);
    LumoMainLayer::getInstance()->addChild(button);
    // A bouncing loop of the screen's own: the squash cuts it off.
    button->runAction(eng::RepeatForever::create(eng::JumpBy::create(0.5f, {0, 0}, 20, 1)));

    LumoEffectManager* effects = LumoEffectManager::getInstance();
    effects->playToFlatToInit(button, 2, 3);
    EXPECT_EQ(button->getNumberOfRunningActions(), 1u);
    game->advance(0.1f);
    // At 0.1 s the button is flattest: 2 * 1.1 wide and 3 * 0.7 high.
    EXPECT_NEAR(button->getScaleX(), 2.2f, 1e-3);
    EXPECT_NEAR(button->getScaleY(), 2.1f, 1e-3);
    game->advance(0.05f);
    // Restarting at 0.15 s, between two poses, must not take the current scale as the base; the
    // rest scale is passed in again for that reason.
    effects->playToFlatToInit(button, 2, 3);
    game->advance(0.2f);
    // 0.2 s after the restart comes the stretched pose: 2 * 0.9 and 3 * 1.1. A timeline still
    // counting from the first call would be over by now.
    EXPECT_NEAR(button->getScaleX(), 1.8f, 1e-3);
    EXPECT_NEAR(button->getScaleY(), 3.3f, 1e-3);
    game->advance(0.1f);
    EXPECT_EQ(button->getScaleX(), 2.0f);
    EXPECT_EQ(button->getScaleY(), 3.0f);
    EXPECT_EQ(button->getNumberOfRunningActions(), 0u);
    // The bounce was cut before the clock moved, so no part of a jump is left in the position.
    EXPECT_EQ(button->getPosition(), eng::Vec2(0, 0));
}

TEST_F(EffectManagerTest, SparklesAtTheNodesPlaceOnScreenFromAllThreeFiles) {
    eng::Node* parent = eng::Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    LumoMainLayer::getInstance()->addChild(parent);
    eng::Node* dress = eng::Node::create();
    dress->setPosition(30, 40);
    parent->addChild(dress);

    srand(7);
    std::set<std::string> files;
    for (int i = 0; i < 30; ++i) {
        LumoEffectManager::getInstance()->addDressUpPar(dress);
        auto* sparkle = dynamic_cast<eng::ParticleSystem*>(
            LumoEffectLayer::getInstance()->getChildren().back());
        ASSERT_NE(sparkle, nullptr);
        // The parent's scale counts too: 100 + 2 * 30 and 200 + 2 * 40.
        EXPECT_EQ(sparkle->getPosition(), eng::Vec2(160, 280));
        EXPECT_TRUE(sparkle->isActive());
        files.insert(sparkle->getFile());
    }
    EXPECT_EQ(files, (std::set<std::string>{"sanhua1.plist", "sanhua2.plist", "sanhua3.plist"}));
    EXPECT_EQ(game->audio().countEffects("dress.mp3"), 30);

    // With the screen and the effect layer raised as a shown banner raises them, the sparkles
    // still start on the node.
    LumoMainLayer::getInstance()->setPositionY(115);
    LumoEffectLayer::getInstance()->setPositionY(115);
    LumoEffectManager::getInstance()->addDressUpPar(dress);
    const eng::Node* raised = LumoEffectLayer::getInstance()->getChildren().back();
    // The node now stands at y 395 on screen. Using that as the place within the raised layer
    // would add the 115 twice and give 510.
    EXPECT_EQ(raised->getWorldPosition(), dress->getWorldPosition());
}

}  // namespace
