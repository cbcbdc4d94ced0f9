// The stage-complete pop-up as a station opens it (StationEnd): it takes every touch for 3 s,
// awards its points 0.2 s in, shrinks its bar away and hands the level-up badge its start point.
#include <gtest/gtest.h>

#include <memory>

#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/AchievementManager.h"
#include "screens/AchievementOpenView.h"
#include "screens/AchievementSocreView.h"
#include "screens/AchievementTitleView.h"
#include "screens/StationEnd.h"
#include "tests/support/GameHarness.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A station screen that counts the presses reaching it.
class ProbeStation : public LumoBaseView {
  public:
    bool onTouchBegan(eng::Touch*, eng::Event*) override {
        ++presses;
        return true;
    }
    int presses = 0;
};

class StageComplete : public ::testing::Test {
  protected:
    // What a station does at its last step.
    void finish(int points) {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->launch();
        AchievementManager::getInstance()->setAchievementNum(points);
        station = eng::createView<ProbeStation>();
        // Stations sit above the banner strip: the pop-up's bar is not at its layout's place.
        station->setPosition(40, 90);
        LumoMainLayer::getInstance()->addUINode(station);
        StationEnd::show(station, StationEnd::kPoints);
        for (eng::Node* child : station->getChildren())
            popUp = popUp ? popUp : dynamic_cast<AchievementSocreView*>(child);
        ASSERT_NE(popUp, nullptr);
        ASSERT_TRUE(LumoButtonLayer::getInstance()->getNextButton()->isVisible());
    }
    bool popUpOnScreen() const {
        for (eng::Node* child : station->getChildren())
            if (dynamic_cast<AchievementSocreView*>(child))
                return true;
        return false;
    }

    std::unique_ptr<GameHarness> game;
    ProbeStation* station = nullptr;
    AchievementSocreView* popUp = nullptr;
};

TEST_F(StageComplete, SwallowsEveryTouchFor3s) {
    finish(0);
    auto* bar = dynamic_cast<AchievementTitleView*>(popUp->getChildByName("title"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementTitleView(), bar);

    game->advance(1.0f);
    EXPECT_TRUE(game->tap({340, 300}));
    game->advance(1.9f);
    // Next is already shown but cannot be pressed yet.
    eng::Node* next = LumoButtonLayer::getInstance()->getNextButton();
    ASSERT_TRUE(next->isVisible());
    EXPECT_TRUE(game->tapNode(next));
    game->advance(kFrame);
    EXPECT_EQ(station->presses, 0);
    EXPECT_EQ(LumoMainLayer::getInstance()->getUINode(), station);

    game->advance(0.1f);
    EXPECT_FALSE(popUpOnScreen());
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementTitleView(), nullptr);
    game->tap({340, 300});
    EXPECT_EQ(station->presses, 1);
}

TEST_F(StageComplete, PointsAreStoredAt0_2sEvenWhenTheStationIsLeft) {
    finish(0);
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, true);
    game->advance(0.2f - kFrame);
    EXPECT_FALSE(game->settings().has("achievementNum"));
    game->advance(2 * kFrame);
    EXPECT_EQ(game->settings().getInt("achievementNum", -1), 10);
    game->advance(2.0f);
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), 10);
    EXPECT_EQ(game->settings().getInt("achievementNum", -1), 10);
}

TEST_F(StageComplete, BarShrinksAndTheLevelUpBadgeStartsFromItsEndStar) {
    finish(30);
    auto* bar = dynamic_cast<AchievementTitleView*>(popUp->getChildByName("title"));
    eng::Node* end = bar->findUINode("title/end");
    const eng::Vec2 star = end->getParent()->convertToWorldSpace(end->getPosition());

    game->advance(2.2f + kFrame);
    eng::Node* title = bar->getUINode()->getChildByName("title");
    EXPECT_GT(title->getScale(), 0);
    game->advance(0.2f);
    // 2.2 s after the award at 0.2 s: the pop-up for level 1.
    AchievementOpenView* open = nullptr;
    for (eng::Node* child : LumoUiLayer::getInstance()->getChildren())
        open = open ? open : dynamic_cast<AchievementOpenView*>(child);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isVisible());
    eng::Node* badge = open->getUINode()->getChildByTag(1);
    const eng::Vec2 start = badge->getParent()->convertToWorldSpace(badge->getPosition());
    EXPECT_NEAR(start.x, star.x, 20);
    EXPECT_NEAR(start.y, star.y, 20);

    game->advance(0.3f + kFrame);
    EXPECT_FLOAT_EQ(title->getScale(), 0);
    EXPECT_EQ(popUp->getChildByName("grayLayer")->getOpacity(), 0);
    // The level-up pop-up outlives the stage-complete one.
    game->advance(0.3f);
    EXPECT_FALSE(popUpOnScreen());
    EXPECT_EQ(open->getParent(), LumoUiLayer::getInstance());
}

}  // namespace
