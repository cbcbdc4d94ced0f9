// What the Java part's callbacks do to the running game: the splash leading to the title screen,
// the installed apps, the music after an interstitial.
#include "platform/bridge/LumoJavaCallbacks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "tests/support/GameHarness.h"

namespace {

CURRENTSCENE currentScene() {
    return LumoScreenManager::getInstance()->getCurrentScene();
}

// With consent given, the launch comes to rest on the logo scene, where the splash tests begin.
GameHarness::Options withConsent() {
    GameHarness::Options options;
    options.consent = true;
    return options;
}

// Both delays are pinned from two sides. The splash is requested between 0.45 and 0.55 seconds
// after launch, and the title screen appears between 0.25 and 0.35 seconds after the callback.
TEST(SplashClose, FromTheLogoLeadsToTheTitleScreenAfter300ms) {
    GameHarness game(withConsent());
    // Defined before the launch so that the game finds the method when it asks for the splash; the
    // next test shows the logo staying without it.
    game.defineJavaVoid("showSplash");
    game.launch();
    ASSERT_EQ(currentScene(), SCENE_LOGO);
    game.advance(0.45f);
    EXPECT_EQ(game.javaCalls("showSplash"), 0u);
    game.advance(0.1f);
    EXPECT_EQ(game.javaCalls("showSplash"), 1u);

    LumoJavaCallbacks::onSplashClose();
    game.advance(0.25f);
    EXPECT_EQ(currentScene(), SCENE_LOGO);
    game.advance(0.1f);
    EXPECT_EQ(currentScene(), SCENE_HOME);
}

// Ten seconds is far beyond the half second and the 300 ms of the test above, so no timeout leads
// on from the logo by itself.
TEST(SplashClose, WithoutTheJavaSplashTheGameStaysOnTheLogo) {
    GameHarness game(withConsent());
    game.launch();
    game.advance(10);
    EXPECT_EQ(currentScene(), SCENE_LOGO);
}

struct SplashElsewhereRow {
    const char* label;
    bool consent;
    CURRENTSCENE scene;  // switched to (without the overlay) before the callback; 0: none
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it, a failing case would print the raw bytes of the struct.
void PrintTo(const SplashElsewhereRow& row, std::ostream* os) {
    *os << row.label;
}

class SplashCloseElsewhere : public ::testing::TestWithParam<SplashElsewhereRow> {};

// The callback acts on the logo scene; on the scenes listed here it must change nothing, even
// after two seconds, well past the 300 ms delay.
TEST_P(SplashCloseElsewhere, IsIgnored) {
    const SplashElsewhereRow& row = GetParam();
    GameHarness::Options options;
    options.consent = row.consent;
    GameHarness game(options);
    game.launch();
    if (row.scene != SCENE_NONE)
        LumoScreenManager::getInstance()->changeScene(row.scene, false);
    // Read back instead of taken from the row, because the consent row names no scene and stays
    // where the launch put it.
    const CURRENTSCENE before = currentScene();
    LumoJavaCallbacks::onSplashClose();
    game.advance(2);
    EXPECT_EQ(currentScene(), before);
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Bridge, SplashCloseElsewhere,
                         ::testing::Values(SplashElsewhereRow{"consentDialog", false, SCENE_NONE},
                                           SplashElsewhereRow{"titleScreen", true, SCENE_HOME},
                                           SplashElsewhereRow{"map", true, SCENE_MAP},
                                           SplashElsewhereRow{"spa", true, SCENE_SPA}),
                         [](const auto& info) { return std::string(info.param.label); });

struct AppListRow {
    const char* label;
    const char* text;
    std::vector<std::string> list;
};
void PrintTo(const AppListRow& row, std::ostream* os) {
    *os << row.label;
}

class InstalledApps : public ::testing::TestWithParam<AppListRow> {};

// Empty pieces between commas are dropped: "com.a.b,,com.c.d," gives two names and ",,," none. The
// three requests go out even when the resulting list is empty.
TEST_P(InstalledApps, SplitOnCommasReplaceTheListAndRequestTheThreeLists) {
    const AppListRow& row = GetParam();
    GameHarness game(withConsent());
    game.launch();
    eng::Engine::getInstance().getHttpClient().setServiceBaseUrl("https://service.example");
    // Longer than the list of any row, so names left over from it would show up in the comparison.
    LumoData::getInstance()->setAppList({"old.one", "old.two", "old.three"});
    // Requests sent during the launch are skipped by starting the comparison at this index.
    const size_t before = game.http().getRequests().size();

    LumoJavaCallbacks::setAppList(row.text);
    EXPECT_EQ(LumoData::getInstance()->getAppList(), row.list);
    // Then the "new", "hot" and exit-dialog lists, in this order.
    std::vector<std::string> urls;
    for (size_t i = before; i < game.http().getRequests().size(); ++i)
        urls.push_back(game.http().getRequests()[i].request.url);
    EXPECT_EQ(urls,
              (std::vector<std::string>{"/port/api/appList?type=2", "/port/api/appList?type=5",
                                        "/port/api/appList?type=1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, InstalledApps,
    ::testing::Values(AppListRow{"twoNames", "com.a.b,com.c.d", {"com.a.b", "com.c.d"}},
                      AppListRow{
                          "doubleAndTrailingCommas", "com.a.b,,com.c.d,", {"com.a.b", "com.c.d"}},
                      AppListRow{"oneName", "com.a.b", {"com.a.b"}}, AppListRow{"empty", "", {}},
                      AppListRow{"onlyCommas", ",,,", {}}),
    [](const auto& info) { return std::string(info.param.label); });

// The Java part may report the installed apps before the launch sets the handler: the lists
// are requested on the first frame after it is set, once.
TEST(InstalledAppsBeforeTheHandler, AreKeptAndTheListsRequestedOnceItIsSet) {
    GameHarness game(withConsent());
    LumoJavaCallbacks::setAppList("com.a.b,com.c.d");
    game.launch();
    // Counts by a part of the URL, so other requests of the launch don't matter.
    const auto listRequests = [&game] {
        size_t lists = 0;
        for (const auto& sent : game.http().getRequests())
            lists += sent.request.url.find("/port/api/appList?type=") != std::string::npos;
        return lists;
    };
    // The launch alone doesn't send them; the short advance that follows gives the game its first
    // frame.
    EXPECT_EQ(listRequests(), 0u);
    game.advance(0.02f);
    EXPECT_EQ(LumoData::getInstance()->getAppList(),
              (std::vector<std::string>{"com.a.b", "com.c.d"}));
    EXPECT_EQ(listRequests(), 3u);
    // A further second must add nothing: the kept report is used up by the first frame and not
    // handled again.
    game.advance(1);
    EXPECT_EQ(listRequests(), 3u);
}

// The two close callbacks differ: onATInterstitialCloseComplete leaves the volume at 0.25, while
// onInterstitialCloseComplete sets it back to 1.0, provided the sound flag is on.
TEST(InterstitialClosed, FirstSourceRestoresTheMusicOnlyWithSoundOn) {
    GameHarness game(withConsent());
    game.launch();
    LumoSoundManager* sound = LumoSoundManager::getInstance();
    ASSERT_TRUE(sound->getSoundFlag());
    game.audio().setMusicVolume(0.25f);  // as the advertisement left it
    LumoJavaCallbacks::onATInterstitialCloseComplete();
    EXPECT_FLOAT_EQ(game.audio().getMusicVolume(), 0.25f);
    LumoJavaCallbacks::onInterstitialCloseComplete();
    EXPECT_FLOAT_EQ(game.audio().getMusicVolume(), 1.0f);

    sound->onStopSound();
    // Taken from the player after the sound is stopped, so the test doesn't depend on which volume
    // stopping leaves behind.
    const float muted = game.audio().getMusicVolume();
    LumoJavaCallbacks::onInterstitialCloseComplete();
    EXPECT_FLOAT_EQ(game.audio().getMusicVolume(), muted);
    // The callback must not switch the player's sound setting back on either.
    EXPECT_FALSE(sound->getSoundFlag());
}

}  // namespace
