// The HUD's advertising pauses on "cc_node", its Next button and its visibility per scene.
#include <gtest/gtest.h>

#include <memory>

#include "engine/particles/ParticleSystem.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "tests/support/GameHarness.h"

namespace {

class ButtonLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->launch();
        // After the launch: the HUD loads its pictures when it is first asked for.
        hud = LumoButtonLayer::getInstance();
    }
    std::unique_ptr<GameHarness> game;
    // Not owned: the layer belongs to the running game and is fetched again for each test.
    LumoButtonLayer* hud = nullptr;
};

TEST_F(ButtonLayerTest, InterstitialPermissionAtMostOncePer30Seconds) {
    // Asking is not a plain query: a granted request starts the next 30-second pause.
    EXPECT_TRUE(hud->getCanBeShowFull());
    game->advance(10);
    EXPECT_FALSE(hud->getCanBeShowFull());
    // The pause survives scene switches.
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, true);
    game->advance(19);
    EXPECT_FALSE(hud->getCanBeShowFull());
    // 31 seconds after the grant. The refusals at 10 and 29 seconds didn't extend the pause, or
    // this request would be refused too.
    game->advance(2);
    EXPECT_TRUE(hud->getCanBeShowFull());
    EXPECT_FALSE(hud->getCanBeShowFull());
}

TEST_F(ButtonLayerTest, BannerPauseEndsAfter120SecondsOfTheFirstTimer) {
    LumoData* data = LumoData::getInstance();
    // The flag is set by hand; the HUD's call below starts the timer that clears it.
    data->setBannerClose(true);
    hud->setBannerClose();
    game->advance(60);
    // A second call at 60 seconds must not restart the timer. The pause ends between 119 and 121
    // seconds, not at 180.
    hud->setBannerClose();
    game->advance(59);
    EXPECT_TRUE(data->getBannerClose());
    game->advance(2);
    EXPECT_FALSE(data->getBannerClose());
}

TEST_F(ButtonLayerTest, NextSparklesAndChimesOncePerChangeToShown) {
    LumoScreenManager::getInstance()->changeScene(SCENE_SAUNA, false);
    // Starts from hidden, so that the first showing below is a real change.
    hud->setNextVisible(false);
    game->advance(0.1f);
    auto sparkles = [] {
        size_t n = 0;
        for (eng::Node* child : LumoEffectLayer::getInstance()->getChildren())
            n += dynamic_cast<eng::ParticleSystem*>(child) != nullptr;
        return n;
    };
    auto chimes = [&] { return static_cast<size_t>(game->audio().countEffects("lingling.mp3")); };
    hud->setNextVisible(true);
    // Already shown, so neither a sparkle nor a chime is added.
    hud->setNextVisible(true);
    EXPECT_TRUE(hud->getNextButton()->isVisible());
    EXPECT_EQ(sparkles(), 1u);
    EXPECT_EQ(chimes(), 1u);
    hud->setNextVisible(false);
    hud->setNextVisible(true);
    // No time passes between the two showings, so the first particle system is still there and the
    // total is two.
    EXPECT_EQ(sparkles(), 2u);
    EXPECT_EQ(chimes(), 2u);
}

TEST_F(ButtonLayerTest, VisibilityPerScene) {
    struct Case {
        CURRENTSCENE scene;
        bool layer;
        // The button's own flag, apart from the layer's: on the logo and home scenes it is true
        // although the whole HUD is hidden.
        bool next;
    };
    // The sauna, the spa and the salon hide Next until they are done.
    const Case cases[] = {
        {SCENE_LOGO, false, true},   {SCENE_HOME, false, true},    {SCENE_MAP, true, false},
        {SCENE_SAUNA, true, false},  {SCENE_SPA, true, false},     {SCENE_MAKE_HAIR, true, false},
        {SCENE_MAKE_UP, true, true}, {SCENE_DRESS_UP, true, true}, {SCENE_SHOW, true, false},
    };
    // One HUD passes through all scenes in turn, so each switch must set both flags itself;
    // make-up, for instance, has to show the Next that the hair scene hid.
    for (const Case& c : cases) {
        LumoScreenManager::getInstance()->changeScene(c.scene, false);
        EXPECT_EQ(hud->isVisible(), c.layer) << "scene " << c.scene;
        EXPECT_EQ(hud->getNextButton()->isVisible(), c.next) << "scene " << c.scene;
        game->advance(0.1f);
    }
}

}  // namespace
