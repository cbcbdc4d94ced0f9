// The HUD as the player uses it: which buttons each scene shows, the gear menu's fold, the Next
// button in the hair salon, the music switch across a restart, and the HUD line under a notch.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/ui/ButtonMenu.h"
#include "engine/ui/ImageButton.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoBgLayer.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "platform/promo/MoreGamesBtnView.h"
#include "screens/AchievementView.h"
#include "stations/hair/MakeHairView.h"
#include "tests/support/GameHarness.h"

namespace {

// The button pictures are 88 units wide; the margin is 10.
constexpr float kSpacing = 98;

// Runs the whole game with consent already given and counts the touches that get past the HUD. The
// probe listener is tied to the background layer, so a tap that the HUD takes for itself leaves
// the counter unchanged, while one that the HUD lets through raises it.
class HudTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->defineJavaVoid("showCommon");
        game->launch();
        hud = LumoButtonLayer::getInstance();
        eng::TouchListener* probe = eng::TouchListener::create();
        probe->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++reached;
            return true;
        };
        probe->onTouchEnded = [](eng::Touch*, eng::Event*) {};
        eng::Engine::getInstance().getTouchDispatcher().addListenerWithSceneGraphPriority(
            probe, LumoBgLayer::getInstance());
    }
    // Half a second of game time passes before anything is read, so checks made after this call
    // look at the HUD once it has settled in the new scene, not in the middle of the switch.
    void enter(CURRENTSCENE scene) {
        LumoScreenManager::getInstance()->changeScene(scene, false);
        game->advance(0.5f);
    }
    // Compares the probe's counter before and after one real tap, at a point that has to stay
    // clear of the HUD's buttons. The call is not a pure query: when the gear menu is unfolded,
    // the same tap also folds it.
    bool tapReachesTheScreen() {
        const int before = reached;
        game->tap({340, 500});
        return reached > before;
    }
    // A running total that also holds earlier clicks, so tests take a reading first and compare
    // the difference.
    size_t clicks() const { return game->audio().countEffects("click_btn.mp3"); }
    // Positions are local to the node's parent. The rotation has to be back at 0 itself, so a
    // button left at a full turn of 360 would fail although it looks the same.
    static void expectAt(eng::Node* node, float x, float y, const std::string& what) {
        EXPECT_NEAR(node->getPositionX(), x, 0.01) << what;
        EXPECT_NEAR(node->getPositionY(), y, 0.01) << what;
        EXPECT_FLOAT_EQ(node->getRotation(), 0) << what;
    }
    // The folded state in full: home and common are hidden and drawn back to the menu's origin,
    // while achievements stays one step to the right. The music buttons are checked only for being
    // hidden, since their folded place is not part of what is tested.
    void expectFolded(bool mapShown, const std::string& what) {
        EXPECT_TRUE(hud->getSetOnButton()->isVisible()) << what;
        EXPECT_FALSE(hud->getSetOffButton()->isVisible()) << what;
        EXPECT_TRUE(hud->getAchievementButton()->isVisible()) << what;
        EXPECT_FALSE(hud->getHomeButton()->isVisible()) << what;
        EXPECT_FALSE(hud->getMusicOnButton()->isVisible()) << what;
        EXPECT_FALSE(hud->getMusicOffButton()->isVisible()) << what;
        EXPECT_FALSE(hud->getCommonButton()->isVisible()) << what;
        EXPECT_EQ(hud->getMapButton()->isVisible(), mapShown) << what;
        expectAt(hud->getAchievementButton(), kSpacing, 0, what + " achievements");
        expectAt(hud->getHomeButton(), 0, 0, what + " home");
        expectAt(hud->getCommonButton(), 0, 0, what + " common");
        expectAt(hud->getMapButton(), 0, -2 * kSpacing, what + " map");
        const eng::Vec2& gear = hud->getMainMenu()->getPosition();
        // The more games button is placed against the menu's own position, not inside the menu.
        // With the map button shown the drop is 3 * 98 + 20 = 314; without it the button moves up
        // one step, to 216.
        const float drop = (mapShown ? 3 : 2) * kSpacing + 20;
        expectAt(hud->getMoreGamesBtnView(), gear.x, gear.y - drop, what + " more games");
    }

    std::unique_ptr<GameHarness> game;
    LumoButtonLayer* hud = nullptr;
    int reached = 0;
};

// On the logo and home scenes the layer is hidden while Next and map still count as visible.
// isVisible therefore tells a node's own flag, not whether the player can see it, and the layer
// has its own column for that reason.
TEST_F(HudTest, ButtonsPerScene) {
    struct Row {
        CURRENTSCENE scene;
        bool layer, next, map;
    };
    // The sauna, the spa and the salon hide Next until they are done.
    const Row rows[] = {
        {SCENE_LOGO, false, true, true},   {SCENE_HOME, false, true, true},
        {SCENE_MAP, true, false, false},   {SCENE_SAUNA, true, false, true},
        {SCENE_SPA, true, false, true},    {SCENE_MAKE_HAIR, true, false, true},
        {SCENE_MAKE_UP, true, true, true}, {SCENE_DRESS_UP, true, true, true},
        {SCENE_SHOW, true, false, true},
    };
    // The scenes follow one another in a single running game, so a row also checks that the one
    // before left nothing behind: the map button hidden on the map has to be back in the sauna.
    for (const Row& row : rows) {
        enter(row.scene);
        const std::string what = "scene " + std::to_string(row.scene);
        EXPECT_EQ(hud->isVisible(), row.layer) << what;
        EXPECT_EQ(hud->getNextButton()->isVisible(), row.next) << what;
        expectFolded(row.map, what);
    }
}

TEST_F(HudTest, GearUnfoldsAndATapElsewhereFoldsIt) {
    enter(SCENE_SAUNA);
    const size_t clicksBefore = clicks();
    ASSERT_TRUE(game->tapNode(hud->getSetOnButton()));
    EXPECT_EQ(clicks(), clicksBefore + 1);
    game->advance(0.5f);
    EXPECT_FALSE(hud->getSetOnButton()->isVisible());
    EXPECT_TRUE(hud->getSetOffButton()->isVisible());
    EXPECT_TRUE(hud->getHomeButton()->isVisible());
    EXPECT_TRUE(hud->getMusicOnButton()->isVisible());
    EXPECT_FALSE(hud->getMusicOffButton()->isVisible());
    EXPECT_TRUE(hud->getCommonButton()->isVisible());
    expectAt(hud->getAchievementButton(), kSpacing, 0, "achievements");
    expectAt(hud->getHomeButton(), 2 * kSpacing, 0, "home");
    expectAt(hud->getMusicOnButton(), 0, -kSpacing, "music");
    expectAt(hud->getCommonButton(), 0, -2 * kSpacing, "common");
    // Unfolding pushes the map button from -196 to -392, two steps down, which makes room for the
    // music and common buttons. The more games button moves by the same 196, from 314 to 510 below
    // the gear.
    expectAt(hud->getMapButton(), 0, -4 * kSpacing, "map");
    const eng::Vec2& gear = hud->getMainMenu()->getPosition();
    expectAt(hud->getMoreGamesBtnView(), gear.x, gear.y - (5 * kSpacing + 20), "more games");

    // Unfolded, a tap outside the buttons is taken and folds the menu, without a click.
    const size_t clicksUnfolded = clicks();
    // The probe must not see this tap, or closing the menu would also act on the screen beneath
    // it. The same tap after the fold does get through, which shows that the HUD takes outside
    // taps only while the menu is unfolded.
    EXPECT_FALSE(tapReachesTheScreen());
    EXPECT_EQ(clicks(), clicksUnfolded);
    game->advance(0.5f);
    expectFolded(true, "after the tap");
    EXPECT_TRUE(tapReachesTheScreen());

    // The gear close button folds with a click.
    ASSERT_TRUE(game->tapNode(hud->getSetOnButton()));
    game->advance(0.5f);
    ASSERT_TRUE(game->tapNode(hud->getSetOffButton()));
    // One click comes from opening the gear and one from closing it. The two taps on the screen in
    // between added none, so the reading taken before them still serves as the base.
    EXPECT_EQ(clicks(), clicksUnfolded + 2);
    game->advance(0.5f);
    expectFolded(true, "after the gear");
}

TEST_F(HudTest, OnTheMapTheMoreGamesButtonSitsOneStepHigher) {
    enter(SCENE_MAP);
    ASSERT_TRUE(game->tapNode(hud->getSetOnButton()));
    game->advance(0.5f);
    const eng::Vec2& gear = hud->getMainMenu()->getPosition();
    // The map scene has no map button, so the unfolded drop is 4 * 98 + 20 = 412 instead of 510.
    expectAt(hud->getMoreGamesBtnView(), gear.x, gear.y - (4 * kSpacing + 20), "more games");
    EXPECT_FALSE(hud->getMapButton()->isVisible());
}

// The current scene is read right after the tap, before any time is advanced, so the manager has
// to report the new scene at once. The 2.7 s that follow let the change run on before the test
// goes further.
TEST_F(HudTest, HomeAndMapButtonsLeaveTheShow) {
    enter(SCENE_SHOW);
    ASSERT_TRUE(game->tapNode(hud->getMapButton()));
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
    game->advance(2.7f);
    enter(SCENE_SHOW);
    ASSERT_TRUE(game->tapNode(hud->getSetOnButton()));
    game->advance(0.5f);
    ASSERT_TRUE(game->tapNode(hud->getHomeButton()));
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_HOME);
    game->advance(2.7f);
    EXPECT_FALSE(hud->isVisible());
}

TEST_F(HudTest, CommonAndAchievementsButtons) {
    enter(SCENE_SAUNA);
    ASSERT_TRUE(game->tapNode(hud->getSetOnButton()));
    game->advance(0.5f);
    ASSERT_TRUE(game->tapNode(hud->getCommonButton()));
    EXPECT_EQ(game->javaCalls("showCommon"), 1u);
    // The menu is folded again and given time to settle, so the achievements part starts from the
    // same state as a freshly entered scene.
    ASSERT_TRUE(game->tapNode(hud->getSetOffButton()));
    game->advance(0.5f);

    // The panel opens on the UI layer and the button squashes back to its scale.
    ASSERT_TRUE(game->tapNode(hud->getAchievementButton()));
    bool opened = false;
    // The panel is recognised by its type among the UI layer's children, so the check depends on
    // neither a node name nor a position in the list.
    for (eng::Node* child : LumoUiLayer::getInstance()->getChildren())
        opened = opened || dynamic_cast<AchievementView*>(child) != nullptr;
    EXPECT_TRUE(opened);
    game->advance(1);
    EXPECT_FLOAT_EQ(hud->getAchievementButton()->getScaleX(), 1);
    EXPECT_FLOAT_EQ(hud->getAchievementButton()->getScaleY(), 1);
}

TEST_F(HudTest, AFoldDuringASquashLeavesThePressedButtonAtItsScale) {
    enter(SCENE_SAUNA);
    struct Row {
        const char* what;
        eng::ImageButton* tapped;
        // The button that animates is not always the one tapped: a music tap swaps the two music
        // buttons, so the squash plays on the one that has just appeared. For the common button
        // both are the same.
        eng::ImageButton* squashed;
    };
    // In this order: the first music tap turns the sound off, the second on again.
    const Row rows[] = {
        {"common", hud->getCommonButton(), hud->getCommonButton()},
        {"music on, tapped to turn it off", hud->getMusicOnButton(), hud->getMusicOffButton()},
        {"music off, tapped to turn it on", hud->getMusicOffButton(), hud->getMusicOnButton()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(game->tapNode(hud->getSetOnButton()));
        game->advance(0.5f);
        ASSERT_TRUE(game->tapNode(row.tapped));
        // Long enough for the squash to have begun and too short for it to end. A longer wait here
        // would let the scale recover by itself, and the test would no longer cover a fold that
        // interrupts it.
        game->advance(0.1f);
        // Squashing when the tap elsewhere folds the menu.
        EXPECT_FALSE(tapReachesTheScreen());
        // Gives both the squash and the fold time to finish, so the scale read is the final one
        // and the next row finds the gear ready to be tapped.
        game->advance(1);
        EXPECT_FLOAT_EQ(row.squashed->getScaleX(), 1);
        EXPECT_FLOAT_EQ(row.squashed->getScaleY(), 1);
    }
}

TEST_F(HudTest, NextInTheHairSalonFirstBeginsTheStyling) {
    enter(SCENE_MAKE_HAIR);
    // The cast gives null if the main layer shows some other screen, and the assertion then stops
    // the test before the pointer is used.
    auto* salon = dynamic_cast<MakeHairView*>(LumoMainLayer::getInstance()->getUINode());
    ASSERT_NE(salon, nullptr);
    salon->addSelectHairAction();  // as the picker does once a style is confirmed
    // The salon starts with Next hidden, so the test shows it by hand in order to tap it.
    hud->setNextVisible(true);
    ASSERT_TRUE(game->tapNode(hud->getNextButton()));
    // The first Next stays in the salon: it marks the styling as begun, sets the cutting step and
    // hides itself. Only the second one, tapped with styling under way, leaves for the map.
    EXPECT_TRUE(salon->isMake);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_CUT);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAKE_HAIR);
    EXPECT_FALSE(hud->getNextButton()->isVisible());

    hud->setNextVisible(true);
    ASSERT_TRUE(game->tapNode(hud->getNextButton()));
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
}

TEST(Hud, MusicOffIsStoredAndRestoredAfterARestart) {
    // mkdtemp writes the finished name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/hud-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    GameHarness::Options options;
    options.consent = true;
    options.settingsDir = dir;

    // Each run is a process of its own, so the game's singletons start afresh, as after a real
    // restart, and only the settings directory carries over. The distinct return codes tell which
    // check failed.
    const int first = runInChildProcess([&] {
        GameHarness game(options);
        game.launch();
        LumoButtonLayer* hud = LumoButtonLayer::getInstance();
        LumoScreenManager::getInstance()->changeScene(SCENE_SAUNA, false);
        game.advance(0.5f);
        if (!game.tapNode(hud->getSetOnButton()))
            return 2;
        game.advance(0.5f);
        if (!game.tapNode(hud->getMusicOnButton()))
            return 3;
        if (LumoSoundManager::getInstance()->getSoundFlag())
            return 4;
        // The fallback is the opposite of the expected value, so a flag that was never written
        // fails the check too. The second run does the same with false when it expects true.
        if (game.settings().getBool("sound_flag", true))
            return 5;
        if (game.audio().getMusicVolume() != 0)
            return 6;
        if (hud->getMusicOnButton()->isVisible() || !hud->getMusicOffButton()->isVisible())
            return 7;
        return 0;
    });
    EXPECT_EQ(first, 0);

    const int second = runInChildProcess([&] {
        GameHarness game(options);
        game.launch();
        LumoButtonLayer* hud = LumoButtonLayer::getInstance();
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
        // rfind with position 0 tests for a prefix. A background track has to be set even though
        // the sound is off: it is muted, not left out.
        if (game.audio().getMusic().rfind("sound/bg", 0) != 0)
            return 2;
        if (game.audio().getMusicVolume() != 0)
            return 3;
        game.advance(0.5f);
        if (!game.tapNode(hud->getSetOnButton()))
            return 4;
        game.advance(0.5f);
        if (hud->getMusicOnButton()->isVisible() || !hud->getMusicOffButton()->isVisible())
            return 5;
        // And back on.
        if (!game.tapNode(hud->getMusicOffButton()))
            return 6;
        if (!game.settings().getBool("sound_flag", false) || game.audio().getMusicVolume() != 1)
            return 7;
        return 0;
    });
    EXPECT_EQ(second, 0);
    // Reached even when a run fails, because the checks on both runs are EXPECTs and do not leave
    // the test.
    std::filesystem::remove_all(dir);
}

TEST(Hud, TheLineSitsBelowTheSafeAreasTopEdge) {
    struct Row {
        eng::Size window;
        eng::Rect safe;
        float line;
    };
    // The line is measured from the window's bottom edge. In the second row the safe area ends at
    // 30 + 934 = 964, so the line is at 904, and the strip at the bottom does not move it. In the
    // third the offset of 60 grows with the window's height to 93.75, which gives 1426.25.
    const Row rows[] = {
        {{680, 1024}, {0, 0, 680, 1024}, 1024 - 60},
        // A notch strip of 60 at the top and a home bar of 30 at the bottom.
        {{680, 1024}, {0, 30, 680, 934}, 1024 - 60 - 60},
        {{720, 1600}, {0, 0, 720, 1520}, 1600 - 80 - 1600.0f / 1024 * 60},
    };
    for (const Row& row : rows) {
        const int code = runInChildProcess([&] {
            GameHarness::Options options;
            options.consent = true;
            options.window = row.window;
            options.safeArea = row.safe;
            GameHarness game(options);
            game.launch();
            LumoButtonLayer* hud = LumoButtonLayer::getInstance();
            // Sideways the smaller of the two ratios counts, unlike the line's offset, which
            // follows the height. At 720 x 1600 it is about 1.059, so the menu sits at 57.2 and
            // Next at 720 - 90 = 630.
            const float s = std::min(row.window.width / 680, row.window.height / 1024);
            EXPECT_NEAR(hud->getMainMenu()->getPositionY(), row.line, 0.01);
            EXPECT_NEAR(hud->getNextButton()->getPositionY(), row.line, 0.01);
            EXPECT_NEAR(hud->getMainMenu()->getPositionX(), (44 + 10) * s, 0.01);
            EXPECT_NEAR(hud->getNextButton()->getPositionX(), row.window.width - (75 + 10) * s,
                        0.01);
            return 0;
        });
        EXPECT_EQ(code, 0) << row.line;
    }
}

}  // namespace
