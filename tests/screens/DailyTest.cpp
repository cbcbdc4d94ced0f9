// The seven-day reward: which visit awards which day, the board with its flags, and points that
// are never lost to an early close.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <set>
#include <string>

#include "engine/base/Clock.h"
#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/EngineHarness.h"
#include "engine/ui/BitmapLabel.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/AchievementManager.h"
#include "screens/AchievementOpenView.h"
#include "screens/AchievementTitleView.h"
#include "screens/DailyManager.h"
#include "screens/DailyView.h"
#include "tests/support/GameHarness.h"

namespace {

using eng::EngineHarness;

// One rendered frame; tests add or take away frames to look just before and just after a timed
// moment, because an animation ends on a whole frame.
constexpr float kFrame = 1.0f / 60.0f;

// Day 3 gives "daily3_open". start() seeds the store under these keys and the tests read them
// back, so the format must match what DailyManager stores.
std::string dailyKey(int day) {
    return "daily" + std::to_string(day) + "_open";
}

// Pins the engine clock to a local time, so a test decides which day a visit falls on. The tests
// call it after start(). std::tm counts years from 1900 and months from 0, so 2026 and 3 become
// 126 and 2.
void setDate(int year, int month, int day, int hour = 12, int minute = 0) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    // A negative value lets mktime work out daylight saving itself; a fixed 0 could shift the
    // hour, which matters for times close to midnight.
    local.tm_isdst = -1;
    eng::Engine::getInstance().getClock().setFixed(std::mktime(&local));
}

int countSparkles() {
    int count = 0;
    for (eng::Node* child : LumoEffectLayer::getInstance()->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        // The null check comes first because the layer can hold nodes that are not sprites. The
        // whole expression is a bool, so it adds 0 or 1.
        count += sprite && sprite->getFile() == "jiangbei/lizi.png";
    }
    return count;
}

// Reads the days from the manager's memory, not from the store. Being a set, the result compares
// equal whatever the order of the list.
std::set<int> openDays() {
    std::set<int> days;
    for (const DAILY_TYPE& entry : DailyManager::getInstance()->getDailyList())
        if (entry.open)
            days.insert(entry.id);
    return days;
}

// A launched game with a stored daily state and a map-like screen holding the title bar.
class DailyReward : public ::testing::Test {
  protected:
    // Writes the stored state before launch(), so the game starts up with it already in place.
    // Must run first in a test, since it creates the game, the screen and the bar that the other
    // helpers use.
    void start(int points, int dailyTime, const std::set<int>& open) {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        // Zero leaves the key absent, as on a first run, instead of storing a 0.
        if (points)
            game->settings().setInt("achievementNum", points);
        if (dailyTime)
            game->settings().setInt("dailyTime", dailyTime);
        for (int day : open)
            game->settings().setBool(dailyKey(day), true);
        game->launch();
        // The HUD folds its gear menu in its first 0.3 s.
        game->advance(0.5f);
        screen = eng::createView<LumoBaseView>();
        LumoMainLayer::getInstance()->addUINode(screen);
        bar = eng::createView<AchievementTitleView>();
        screen->addChild(bar, 100);
    }
    // The map's check; the board is added when a day was awarded.
    DailyView* visit() {
        // This call both decides and awards. The board is therefore built after the new day is
        // open, and a visit without an award returns null and builds nothing.
        if (!DailyManager::getInstance()->onOpenDailyView())
            return nullptr;
        DailyView* board = eng::createView<DailyView>();
        screen->addChild(board);
        return board;
    }
    // The tiles share one name, as do the flags, so the tag, which is the day from 1 to 7, tells
    // them apart. Returns null when nothing matches.
    eng::Node* boardNode(DailyView* board, const std::string& name, int tag) {
        // The container is called "daily" and so are the tiles inside it: the name lookup finds
        // the container, the loop its children.
        for (eng::Node* child : board->getUINode()->getChildByName("daily")->getChildren())
            if (child->getName() == name && child->getTag() == tag)
                return child;
        return nullptr;
    }
    // The text is progress within the level, not the total: 50 points read "10/60", because level
    // 1 used up 40 of them.
    std::string barText() {
        return dynamic_cast<eng::BitmapLabel*>(bar->findUINode("title/num"))->getString();
    }

    std::unique_ptr<GameHarness> game;
    // Set by start(); plain pointers into the scene of the running game, so they are of use only
    // while game exists.
    LumoBaseView* screen = nullptr;
    AchievementTitleView* bar = nullptr;
};

// A day is awarded when the day of the month differs from the stored one. It is the day after the
// last open one and brings ten points times its number, so day 4 brings 40. With seven days open,
// the flags are cleared and day 1 opens again.
TEST_F(DailyReward, VisitsAwardTheNextDayByDayOfTheMonth) {
    struct Case {
        const char* what;
        int dailyTime;
        std::set<int> open;
        int month, day;
        bool awarded;
        std::set<int> openAfter;
        int points;
    } cases[] = {
        {"first visit", 0, {}, 3, 12, true, {1}, 10},
        {"same day", 12, {1}, 3, 12, false, {1}, 0},
        {"a later day", 12, {1, 2, 3}, 3, 20, true, {1, 2, 3, 4}, 40},
        {"5 March after 5 February", 5, {1, 2}, 3, 5, false, {1, 2}, 0},
        {"after day 7", 12, {1, 2, 3, 4, 5, 6, 7}, 3, 13, true, {1}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case launches a game of its own in a child process, so the singletons carry nothing
        // over from the case before.
        const int code = runInChildProcess([&] {
            start(100, c.dailyTime, c.open);
            setDate(2026, c.month, c.day);
            const bool awarded = DailyManager::getInstance()->onOpenDailyView();
            EXPECT_EQ(awarded, c.awarded);
            EXPECT_EQ(openDays(), c.openAfter);
            EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), 100 + c.points);
            // A new award is stored at once, with the day of the month and its points.
            const eng::Settings& store = game->settings();
            EXPECT_EQ(store.getInt("dailyTime", 0), c.awarded ? c.day : c.dailyTime);
            // Checks closed days as well as open ones: after day 7 the stored flags of days 2 to 7
            // must be gone, not just day 1 set.
            for (int day = 1; day <= 7; ++day)
                EXPECT_EQ(store.getBool(dailyKey(day), false), c.openAfter.count(day) == 1) << day;
            EXPECT_EQ(store.getInt("achievementNum", 0), 100 + c.points);
            game.reset();
            return 0;
        });
        EXPECT_EQ(code, 0);
    }
}

// Two minutes apart is enough, since the date counts and not the hours passed. Days 1 and 2 bring
// 10 + 20 = 30 points.
TEST_F(DailyReward, VisitsAt23_59And00_01AwardTwoDays) {
    start(0, 0, {});
    setDate(2026, 3, 12, 23, 59);
    EXPECT_TRUE(DailyManager::getInstance()->onOpenDailyView());
    setDate(2026, 3, 13, 0, 1);
    EXPECT_TRUE(DailyManager::getInstance()->onOpenDailyView());
    EXPECT_EQ(openDays(), (std::set<int>{1, 2}));
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), 30);
}

TEST_F(DailyReward, BoardPopsInTheNewestFlagAndItsSparklesFlyFromIt) {
    start(20, 10, {1, 2});
    setDate(2026, 3, 11);
    DailyView* board = visit();
    ASSERT_NE(board, nullptr);
    // Day 3 is already added and stored; the bar shows it once the sparkles fly.
    EXPECT_EQ(game->settings().getInt("achievementNum", 0), 50);
    EXPECT_EQ(barText(), "20/40");
    for (int day = 1; day <= 7; ++day) {
        eng::Node* tile = boardNode(board, "daily", day);
        // A tile holds two pictures and shows one of them: "today" on the day just awarded, "day"
        // on the others.
        EXPECT_EQ(tile->getChildByName("today")->isVisible(), day == 3) << day;
        EXPECT_EQ(tile->getChildByName("day")->isVisible(), day != 3) << day;
        EXPECT_EQ(boardNode(board, "flag", day)->isVisible(), day <= 3) << day;
    }
    eng::Node* flag = boardNode(board, "flag", 3);
    // The newest flag counts as visible above, yet cannot be seen until its pop-in raises scale
    // and opacity from 0.
    EXPECT_FLOAT_EQ(flag->getScale(), 0);
    EXPECT_EQ(flag->getOpacity(), 0);

    // In at 0.5 s to 0.8 s, held 0.3 s, then the sparkles leave the flag.
    game->advance(0.8f + kFrame);
    EXPECT_FLOAT_EQ(flag->getScale(), 1);
    EXPECT_EQ(flag->getOpacity(), 255);
    // The clock stands at 0.8 s plus one frame, so this stops one frame short of 1.1 s, and the
    // next step ends one frame past it.
    game->advance(0.3f - 2 * kFrame);
    EXPECT_EQ(countSparkles(), 0);
    game->advance(2 * kFrame);
    EXPECT_EQ(countSparkles(), AchievementManager::kSparkles);
    // The last sparkle still waits for its turn in the 200 x 100 box round the flag.
    const eng::Vec2 from = flag->getParent()->convertToWorldSpace(flag->getPosition());
    eng::Node* last = LumoEffectLayer::getInstance()->getChildren().back();
    EXPECT_LE(std::abs(last->getPositionX() - from.x), 100);
    EXPECT_LE(std::abs(last->getPositionY() - from.y), 50);
    // The award completed level 1: its pop-up comes 2.2 s later; the points are not added again.
    game->advance(3.0f);
    EXPECT_EQ(barText(), "10/60");
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), 50);
    EXPECT_EQ(game->settings().getInt("achievementNum", 0), 50);
}

TEST_F(DailyReward, ClosingTheBoardEarlyKeepsTheDayAndItsPoints) {
    start(0, 0, {});
    setDate(2026, 3, 12);
    DailyView* board = visit();
    ASSERT_NE(board, nullptr);
    // It claims every touch that reaches it.
    EXPECT_TRUE(game->tap({20, 20}));
    EXPECT_EQ(board->getParent(), screen);

    // At 0.3 s the flag has not begun to pop in, so closing now comes before any sparkle.
    game->advance(0.3f);
    EXPECT_TRUE(
        game->tapNode(board->getUINode()->getChildByName("daily")->getChildByName("close")));
    // Searches the screen for any board instead of using the pointer, which may no longer be valid
    // after the close.
    for (eng::Node* child : screen->getChildren())
        EXPECT_EQ(dynamic_cast<DailyView*>(child), nullptr);
    // Runs to 1.3 s, past the 1.1 s at which the sparkles would have left, to show that closing
    // cancelled them.
    game->advance(1.0f);
    EXPECT_EQ(countSparkles(), 0);
    EXPECT_EQ(game->settings().getInt("achievementNum", 0), 10);
    EXPECT_EQ(game->settings().getInt("dailyTime", 0), 12);
    EXPECT_TRUE(game->settings().getBool(dailyKey(1), false));
    EXPECT_EQ(barText(), "10/40");
}

TEST_F(DailyReward, ALevelUpWaitsHiddenWithoutTouchesAndAnEarlyCloseStillRaisesIt) {
    struct Case {
        const char* what;
        float closeAt;  // seconds after the board was built
        int sparkles;
    };
    const Case cases[] = {
        // The sparkles leave at 1.1 s; the pop-up that follows waits hidden for 2.2 s.
        {"closed while the pop-up waits hidden", 1.2f, AchievementManager::kSparkles},
        {"closed before the sparkles", 0.3f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int code = runInChildProcess([&] {
            // Day 1 brings 30 points to 40: level 1.
            start(30, 0, {});
            setDate(2026, 3, 12);
            // Turns null when the board is destroyed, which is how the test sees that the close
            // worked.
            eng::WeakPtr<DailyView> board(visit());
            EXPECT_NE(board.get(), nullptr);
            game->advance(c.closeAt);
            EXPECT_EQ(countSparkles(), c.sparkles);
            // In the first case the pop-up already exists but is hidden; if it took touches, this
            // tap would not reach the close button.
            EXPECT_TRUE(game->tapNode(
                board->getUINode()->getChildByName("daily")->getChildByName("close")));
            EXPECT_EQ(board.get(), nullptr);
            EXPECT_EQ(barText(), "0/60");

            // The pop-up lives on the UI layer, outside the board's screen, so it outlasts the
            // board. The cast on the last return gives both returns the same type, which the
            // lambda's deduced result needs.
            auto levelUp = [] {
                for (eng::Node* child : LumoUiLayer::getInstance()->getChildren())
                    if (auto* open = dynamic_cast<AchievementOpenView*>(child))
                        return open;
                return static_cast<AchievementOpenView*>(nullptr);
            };
            // The 2.2 s wait runs from the sparkles at 1.1 s, or from the close if that came
            // first: shown at 3.3 s in one case and at 2.5 s in the other.
            const float shownAt = (c.sparkles ? 1.1f : c.closeAt) + 2.2f;
            game->advance(shownAt - c.closeAt + 0.1f);
            AchievementOpenView* open = levelUp();
            EXPECT_NE(open, nullptr);
            // EXPECT_NE does not stop the test, so the pointer is tested again before use.
            EXPECT_TRUE(open && open->isVisible());
            // Shown, it takes every touch.
            EXPECT_TRUE(game->tap({20, 20}));
            game.reset();
            return 0;
        });
        EXPECT_EQ(code, 0);
    }
}

TEST_F(DailyReward, AWholeCycleGives280Points) {
    start(0, 0, {});
    // Starting on the 1st makes the date equal to the reward day up to 7. The totals run 10, 30,
    // 60, 100, 150, 210, 280, and the eighth visit adds 10 for day 1.
    for (int day = 1; day <= 8; ++day) {
        setDate(2026, 3, day);
        DailyView* board = visit();
        ASSERT_NE(board, nullptr) << day;
        eng::WeakPtr<DailyView> alive(board);
        // Past a level-up pop-up, which takes the touches while it lasts.
        game->advance(8.5f);
        EXPECT_TRUE(
            game->tapNode(board->getUINode()->getChildByName("daily")->getChildByName("close")));
        EXPECT_EQ(alive.get(), nullptr) << day;
        if (day == 7) {
            EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), 280);
            EXPECT_EQ(game->settings().getInt("achievementNum", 0), 280);
        }
    }
    // Day 8 of the month starts the cycle again with day 1.
    EXPECT_EQ(openDays(), (std::set<int>{1}));
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), 290);
}

}  // namespace
