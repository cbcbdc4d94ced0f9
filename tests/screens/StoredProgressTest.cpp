// The stored progress as a restart sees it: the launch read, the owners' values and the group
// writers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/base/Clock.h"
#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"
#include "framework/managers/LanguageManager.h"
#include "framework/managers/LumoLocalManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "screens/AchievementManager.h"
#include "screens/DailyManager.h"
#include "screens/MapManager.h"
#include "tests/engine/TempDir.h"
#include "tests/support/GameHarness.h"

namespace {

using eng::test::TempDir;

std::string dailyKey(int day) {
    return "daily" + std::to_string(day) + "_open";
}

TEST(StoredProgress, EmptyStoreGivesTheFirstStartValues) {
    GameHarness game;
    game.defineJavaString("getLanguage", "2");
    game.launch();

    EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), 0);
    EXPECT_EQ(game.javaCalls("getLanguage"), 1u);
    EXPECT_EQ(LanguageManager::getInstance()->getCurrentLanguage(), LANGUAGE_YINGYU);
    EXPECT_EQ(game.settings().getInt("language", -1), 2);
    for (const MAP_TYPE& stop : MapManager::getInstance()->getMapList())
        EXPECT_TRUE(stop.open) << "stop " << stop.id;
    EXPECT_EQ(MapManager::getInstance()->getMapList().size(), 6u);
    EXPECT_EQ(DailyManager::getInstance()->getDailyTime(), 0);
    ASSERT_EQ(DailyManager::getInstance()->getDailyList().size(), 7u);
    for (const DAILY_TYPE& day : DailyManager::getInstance()->getDailyList())
        EXPECT_FALSE(day.open) << "day " << day.id;
    EXPECT_TRUE(LumoSoundManager::getInstance()->getSoundFlag());
    EXPECT_FALSE(game.settings().getBool("yinsi_agree", false));
    EXPECT_FALSE(game.settings().getBool("has_pingfen", false));
    // The launch read writes nothing but the language it was given.
    EXPECT_FALSE(game.settings().has("achievementNum"));
    EXPECT_FALSE(game.settings().has("map1_open"));
    EXPECT_FALSE(game.settings().has("dailyTime"));
}

// The launch's own writes go as one batch: on disk, for any other reader, once it returns and
// the store's writer is done with them (the launch does not wait for the disk).
TEST(StoredProgress, AFirstLaunchHasStoredItsWritesWhenItReturns) {
    TempDir dir;
    const int status = runInChildProcess([&] {
        GameHarness::Options options;
        options.settingsDir = dir.path();
        GameHarness game(options);
        game.defineJavaString("getLanguage", "2");
        game.launch();
        if (!game.settings().flush())
            return 4;
        eng::Settings reader(dir.path());
        if (reader.getInt("language", -1) != 2)
            return 2;
        if (!reader.has("sound_flag") || !reader.getBool("sound_flag", false))
            return 3;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST(StoredProgress, StoredValuesReachTheirOwners) {
    GameHarness game;
    eng::Settings& store = game.settings();
    store.setInt("achievementNum", 130);
    store.setInt("language", 1);
    store.setBool("map4_open", false);
    store.setInt("dailyTime", 17);
    store.setBool(dailyKey(1), true);
    store.setBool(dailyKey(2), true);
    store.setBool("sound_flag", false);
    game.defineJavaString("getLanguage", "5");
    game.launch();

    EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), 130);
    // A stored language is not asked again; it is written back as it stands.
    EXPECT_EQ(game.javaCalls("getLanguage"), 0u);
    EXPECT_EQ(LanguageManager::getInstance()->getCurrentLanguage(), LANGUAGE_ZHONGWEN);
    EXPECT_EQ(store.getInt("language", -1), 1);
    // A stop stored closed is open all the same.
    EXPECT_TRUE(MapManager::getInstance()->getMap(4).open);
    EXPECT_EQ(DailyManager::getInstance()->getDailyTime(), 17);
    const auto& days = DailyManager::getInstance()->getDailyList();
    EXPECT_TRUE(days[0].open);
    EXPECT_TRUE(days[1].open);
    EXPECT_FALSE(days[2].open);
    EXPECT_FALSE(LumoSoundManager::getInstance()->getSoundFlag());
}

TEST(StoredProgress, SoundSwitchSurvivesARestart) {
    TempDir dir;
    const int first = runInChildProcess([&] {
        GameHarness::Options options;
        options.settingsDir = dir.path();
        GameHarness game(options);
        game.launch();
        if (!LumoSoundManager::getInstance()->getSoundFlag())
            return 2;
        LumoSoundManager::getInstance()->onStopSound();
        // Stored at once, not at exit.
        return game.settings().getBool("sound_flag", true) ? 3 : 0;
    });
    ASSERT_EQ(first, 0);

    const int second = runInChildProcess([&] {
        GameHarness::Options options;
        options.settingsDir = dir.path();
        options.consent = true;
        GameHarness game(options);
        game.launch();
        if (LumoSoundManager::getInstance()->getSoundFlag())
            return 4;
        // The music still starts, muted.
        LumoSoundManager::getInstance()->onPlayBgSound("sound/bg1.mp3");
        if (game.audio().getMusic() != "sound/bg1.mp3")
            return 5;
        return game.audio().getMusicVolume() == 0 ? 0 : 6;
    });
    EXPECT_EQ(second, 0);
}

TEST(StoredProgress, DailyAwardStoresTheWholeGroup) {
    GameHarness game;
    game.launch();
    eng::Engine::getInstance().getClock().setFixed(std::time(nullptr));
    const int today = eng::Engine::getInstance().getClock().dayOfMonth();

    DailyManager* daily = DailyManager::getInstance();
    ASSERT_TRUE(daily->onOpenDailyView());
    EXPECT_EQ(game.settings().getInt("dailyTime", 0), today);
    EXPECT_TRUE(game.settings().getBool(dailyKey(1), false));
    for (int day = 2; day <= 7; ++day) {
        EXPECT_TRUE(game.settings().has(dailyKey(day))) << day;
        EXPECT_FALSE(game.settings().getBool(dailyKey(day), true)) << day;
    }
    // Same day of the month: nothing more.
    EXPECT_FALSE(daily->onOpenDailyView());
}

// The daily group must never be found half written: a writer killed at a random moment leaves
// a store whose day of the month and seven flags come from one and the same write.
TEST(StoredProgress, DailyGroupIsNeverHalfWritten) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        GameHarness::Options options;
        options.settingsDir = dir.path();
        GameHarness game(options);
        game.launch();
        DailyManager* daily = DailyManager::getInstance();
        for (unsigned round = 0;; ++round) {
            // Day of the month k carries the flags of k's seven low bits.
            const int k = static_cast<int>(round % 31) + 1;
            daily->setDailyTime(k);
            for (DAILY_TYPE& day : daily->getDailyList())
                day.open = (k >> (day.id - 1)) & 1;
            LumoLocalManager::getInstance()->onWriteLocal_Daily();
            if (round == 40) {
                game.settings().flush();  // the file holds a group before the kill can come
                char byte = 1;
                (void)!write(ready[1], &byte, 1);
            }
        }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // A random moment of the writer's loop.
    srand(static_cast<unsigned>(time(nullptr)));
    usleep(static_cast<useconds_t>(rand() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);

    eng::Settings store(dir.path());
    const int k = store.getInt("dailyTime", 0);
    ASSERT_GE(k, 1);
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(store.getBool(dailyKey(day), false), ((k >> (day - 1)) & 1) != 0)
            << "day " << day << " of the group written for " << k;
}

}  // namespace
