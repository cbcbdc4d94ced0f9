// The map's checks as a player meets them: the daily reward flying into the map's title bar,
// points that survive leaving the map early, and the rating prompt on every third visit.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "engine/base/Clock.h"
#include "engine/core/Engine.h"
#include "engine/ui/BitmapLabel.h"
#include "engine/ui/ImageButton.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LoadingView.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/AchievementManager.h"
#include "screens/AchievementTitleView.h"
#include "screens/DailyView.h"
#include "screens/MapView.h"
#include "screens/PingFenView.h"
#include "tests/support/GameHarness.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The overlay switch builds the new screen at 0.9 s; the map checks 1.5 s after it opens.
constexpr float kBuild = 0.9f;
constexpr float kChecks = 1.5f;

template <class T>
T* childOf(eng::Node* parent) {
    if (!parent)
        return nullptr;
    for (eng::Node* child : parent->getChildren())
        if (auto* view = dynamic_cast<T*>(child))
            return view;
    return nullptr;
}

class ProgressOnMap : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->defineJavaVoid("onCommon");
        game->launch();
        std::tm local{};
        local.tm_year = 2026 - 1900;
        local.tm_mon = 2;
        local.tm_mday = 12;
        local.tm_hour = 10;
        local.tm_isdst = -1;
        eng::Engine::getInstance().getClock().setFixed(std::mktime(&local));
    }
    void nextDay() {
        eng::Clock& clock = eng::Engine::getInstance().getClock();
        clock.setFixed(clock.now() + 24 * 60 * 60);
    }
    MapView* openMap() {
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, true);
        game->advance(kBuild + kFrame);
        return dynamic_cast<MapView*>(LumoMainLayer::getInstance()->getUINode());
    }
    std::string barText(MapView* map) {
        auto* bar = childOf<AchievementTitleView>(map);
        auto* num = bar ? dynamic_cast<eng::BitmapLabel*>(bar->findUINode("title/num")) : nullptr;
        return num ? num->getString() : "";
    }

    std::unique_ptr<GameHarness> game;
};

TEST_F(ProgressOnMap, FirstVisitAwardsDayOneIntoTheMapsBar) {
    MapView* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementTitleView(),
              childOf<AchievementTitleView>(map));
    game->advance(kChecks);
    DailyView* board = childOf<DailyView>(map);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(game->settings().getInt("achievementNum", 0), 10);
    EXPECT_EQ(game->settings().getInt("dailyTime", 0), 12);
    EXPECT_EQ(barText(map), "0/40");

    // The flag's sparkles reach the bar, which then reads the day's points.
    game->advance(1.1f + 1.1f + 2 * kFrame);
    EXPECT_EQ(barText(map), "10/40");
    ASSERT_TRUE(
        game->tapNode(board->getUINode()->getChildByName("daily")->getChildByName("close")));
    EXPECT_EQ(childOf<DailyView>(map), nullptr);

    // Back on the same day: no board.
    map = openMap();
    game->advance(kChecks + kFrame);
    EXPECT_EQ(childOf<DailyView>(map), nullptr);
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), 10);
}

TEST_F(ProgressOnMap, LeavingTheMapBeforeTheSparklesKeepsThePoints) {
    MapView* map = openMap();
    ASSERT_NE(map, nullptr);
    game->advance(kChecks + kFrame);
    ASSERT_NE(childOf<DailyView>(map), nullptr);
    // Home through the HUD's gear menu as soon as the overlay has gone (2.6 s into the switch),
    // while the board's flag is still popping in.
    game->advance(0.2f);
    ASSERT_EQ(childOf<LoadingView>(LumoEffectLayer::getInstance()), nullptr);
    LumoButtonLayer* hud = LumoButtonLayer::getInstance();
    ASSERT_TRUE(game->tapNode(hud->getSetOnButton()));
    game->advance(0.4f);
    ASSERT_TRUE(game->tapNode(hud->getHomeButton()));
    // The map goes 0.3 s later, before the flag's sparkles would leave.
    game->advance(0.3f);
    EXPECT_EQ(childOf<MapView>(LumoMainLayer::getInstance()), nullptr);
    game->advance(1.5f);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_HOME);
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), 10);
    EXPECT_EQ(game->settings().getInt("achievementNum", 0), 10);
    EXPECT_TRUE(game->settings().getBool("daily1_open", false));
}

TEST_F(ProgressOnMap, RatingPromptOnEveryThirdVisitAboveTheBoard) {
    for (int visit = 1; visit <= 6; ++visit) {
        // The third visit falls on the next day: a board and the prompt together.
        if (visit == 3)
            nextDay();
        MapView* map = openMap();
        ASSERT_NE(map, nullptr);
        game->advance(kChecks + kFrame);
        PingFenView* prompt = childOf<PingFenView>(LumoUiLayer::getInstance());
        EXPECT_EQ(prompt != nullptr, visit % 3 == 0) << visit;
        DailyView* board = childOf<DailyView>(map);
        EXPECT_EQ(board != nullptr, visit == 1 || visit == 3) << visit;
        if (!prompt)
            continue;
        if (board) {
            // Both on one visit: the prompt takes the tap meant for the board's close.
            game->tapNode(board->getUINode()->getChildByName("daily")->getChildByName("close"));
            EXPECT_EQ(childOf<DailyView>(map), board);
        }
        eng::Node* bg = prompt->getUINode()->getChildByName("bg");
        ASSERT_TRUE(game->tapNode(bg->getChildByName(visit == 3 ? "quxiao" : "queren")));
        game->advance(0.5f + 2 * kFrame);
        EXPECT_EQ(childOf<PingFenView>(LumoUiLayer::getInstance()), nullptr) << visit;
    }
    EXPECT_EQ(game->javaCalls("onCommon"), 1u);
    EXPECT_TRUE(game->settings().getBool("has_pingfen", false));
}

}  // namespace
