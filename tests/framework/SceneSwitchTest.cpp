// The scene switch as a player meets it: what each root layer holds over the overlay's 2.6 s,
// touches swallowed meanwhile, a second switch on top of the first, the face taken along from
// the make-up table, the spa's interstitial, the one-time Java initialisation and the music.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Image.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/managers/SceneTable.h"
#include "framework/views/LoadingView.h"
#include "framework/views/LogoView.h"
#include "framework/views/LumoBgLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/HomeView.h"
#include "screens/MapView.h"
#include "stations/hair/MakeHairView.h"
#include "stations/makeover/DressUpView.h"
#include "stations/makeover/MakeUpView.h"
#include "stations/makeover/ShowView.h"
#include "stations/sauna_spa/SPAView.h"
#include "stations/sauna_spa/SaunaView.h"
#include "tests/support/GameHarness.h"

namespace {

// Watches a switch from outside through two counters. The probe listener counts the touches that
// nothing in front has claimed, and the purge hook counts how often the engine drops its caches.
class SceneSwitchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        // Defined before launch so that calls are counted from the first screen on; the tests read
        // the counts through javaCalls.
        for (const char* method :
             {"showInterstitial", "onAllInit", "showSplash", "showBanner", "hideBanner"})
            game->defineJavaVoid(method);
        game->launch();
        // Every touch that gets past the layers above lands here, on the bottom layer itself.
        eng::TouchListener* probe = eng::TouchListener::create();
        // Returns true to claim the touch, so one tap raises the count once.
        probe->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++reached;
            return true;
        };
        probe->onTouchEnded = [](eng::Touch*, eng::Event*) {};
        // The listener is tied to the layer node and not to one of its children, because a switch
        // empties the layer but keeps the layer itself.
        eng::Engine::getInstance().getTouchDispatcher().addListenerWithSceneGraphPriority(
            probe, LumoBgLayer::getInstance());
        eng::Engine::getInstance().addPurgeHook([this] { ++purges; });
    }

    static eng::Node* screen() { return LumoMainLayer::getInstance()->getUINode(); }
    // Returns null once the overlay has removed itself, so callers check the result before using
    // it.
    static LoadingView* overlay() {
        for (eng::Node* child : LumoEffectLayer::getInstance()->getChildren())
            if (auto* view = dynamic_cast<LoadingView*>(child))
                return view;
        return nullptr;
    }
    static void change(CURRENTSCENE scene, bool withLoading) {
        LumoScreenManager::getInstance()->changeScene(scene, withLoading);
    }
    // Taps the middle of the window, clear of the HUD's buttons.
    bool tapReachesTheScreen() {
        // Compares the count before and after the tap, so the tests need not reset it.
        const int before = reached;
        game->tap({340, 500});
        return reached > before;
    }
    size_t interstitials() const { return game->javaCalls("showInterstitial"); }

    std::unique_ptr<GameHarness> game;
    int reached = 0;
    int purges = 0;
};

TEST_F(SceneSwitchTest, TimelineBehindTheOverlay) {
    change(SCENE_SAUNA, false);
    // Weak pointers turn null when their node is destroyed. That lets the table below ask whether
    // the old screen and the popup still exist without touching freed memory.
    eng::WeakPtr<eng::Node> sauna(screen());
    ASSERT_NE(dynamic_cast<SaunaView*>(sauna.get()), nullptr);
    eng::Node* popup = eng::Node::create();
    LumoUiLayer::getInstance()->addChild(popup);
    eng::WeakPtr<eng::Node> popupHandle(popup);
    LumoSoundManager::getInstance()->onPlayLoopEffect("lingling.mp3");
    game->advance(0.5f);  // the HUD's fold ends
    ASSERT_TRUE(tapReachesTheScreen());
    const int purgesBefore = purges;

    change(SCENE_SPA, true);
    // The current scene changes within the call itself, long before the new screen is built at 0.9
    // s.
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_SPA);

    struct Row {
        float t;
        bool oldScreen, newScreen, popup, looping, overlay, tiles;
        size_t interstitials;
        int purges;
    };
    // t: seconds since the call. The old screen goes at 0.3, the interstitial is asked at 0.5,
    // caches go at 0.6, the new screen comes at 0.9, the tiles start at 1.1 and end at 2.6.
    const Row rows[] = {
        {0.00f, true, false, true, true, true, false, 0, 0},
        {0.25f, true, false, true, true, true, false, 0, 0},
        {0.35f, false, false, false, false, true, false, 0, 0},
        {0.45f, false, false, false, false, true, false, 0, 0},
        {0.55f, false, false, false, false, true, false, 1, 0},
        {0.65f, false, false, false, false, true, false, 1, 1},
        {0.85f, false, false, false, false, true, false, 1, 1},
        {0.95f, false, true, false, false, true, false, 1, 1},
        {1.05f, false, true, false, false, true, false, 1, 1},
        {1.15f, false, true, false, false, true, true, 1, 1},
        {2.55f, false, true, false, false, true, true, 1, 1},
        {2.65f, false, true, false, false, false, false, 1, 1},
    };
    eng::EngineHarness& engine = game->engine();
    int frames = 0;
    for (const Row& row : rows) {
        // Each row's time is turned into a frame number counted from the call, and only the
        // difference is run, so rounding does not add up from row to row. If 0.25 s is frame 15
        // and 0.35 s is frame 21, six frames are run between them.
        const int target = engine.framesFor(row.t);
        engine.advanceFrames(target - frames);
        frames = target;
        SCOPED_TRACE("t = " + std::to_string(row.t));
        EXPECT_EQ(sauna.get() != nullptr, row.oldScreen);
        EXPECT_EQ(dynamic_cast<SPAView*>(screen()) != nullptr, row.newScreen);
        // Between the removal at 0.3 s and the build at 0.9 s both layers must be completely
        // empty, not merely lack the two screens.
        if (!row.oldScreen && !row.newScreen) {
            EXPECT_TRUE(LumoMainLayer::getInstance()->getChildren().empty());
            EXPECT_TRUE(LumoBgLayer::getInstance()->getChildren().empty());
        }
        EXPECT_EQ(popupHandle.get() != nullptr, row.popup);
        // Loops are checked in two places that must agree: what the audio is really playing and
        // what the sound manager still lists.
        size_t loops = 0;
        for (const auto& effect : game->audio().getPlayingEffects())
            loops += effect.loop;
        EXPECT_EQ(loops, row.looping ? 1u : 0u);
        EXPECT_EQ(LumoSoundManager::getInstance()->getLoopEffects().size(), row.looping ? 1u : 0u);
        LoadingView* loading = overlay();
        EXPECT_EQ(loading != nullptr, row.overlay);
        if (loading) {
            EXPECT_EQ(loading->isGridActive(), row.tiles);
            eng::Node* picture = loading->getChildByName("logo_cn");
            ASSERT_NE(picture, nullptr);
            // The picture has faded in by 0.5 s and stays opaque until the tiles start at 1.1 s.
            // The row at 0.45 s is left out of both checks because the fade is just ending there,
            // and the later rows because the tiles are then running.
            if (row.t >= 0.5f && row.t < 1.1f) {
                EXPECT_EQ(picture->getOpacity(), 255);
            }
            if (row.t < 0.45f) {
                EXPECT_LT(picture->getOpacity(), 255);
            }
        }
        EXPECT_EQ(interstitials(), row.interstitials);
        EXPECT_EQ(purges - purgesBefore, row.purges);
        // Swallowed until the overlay is gone; then the new screen's turn.
        EXPECT_EQ(tapReachesTheScreen(), !row.overlay);
    }
    // The music starts with the new screen.
    EXPECT_NE(game->audio().getMusic().find("sound/bg"), std::string::npos);
}

TEST_F(SceneSwitchTest, WithoutTheOverlayPopupsAndLoopsStay) {
    change(SCENE_SAUNA, false);
    eng::Node* popup = eng::Node::create();
    LumoUiLayer::getInstance()->addChild(popup);
    eng::WeakPtr<eng::Node> popupHandle(popup);
    LumoSoundManager::getInstance()->onPlayLoopEffect("lingling.mp3");
    const int purgesBefore = purges;
    change(SCENE_DRESS_UP, false);
    // Without the overlay the new screen stands as soon as the call returns.
    EXPECT_NE(dynamic_cast<DressUpView*>(screen()), nullptr);
    EXPECT_EQ(overlay(), nullptr);
    // One second is longer than the 0.3 s and 0.6 s at which a switch with the overlay clears
    // popups and loops and drops the caches, so a delayed clean-up would show here.
    game->advance(1);
    EXPECT_NE(popupHandle.get(), nullptr);
    EXPECT_EQ(LumoSoundManager::getInstance()->getLoopEffects().size(), 1u);
    EXPECT_EQ(purges, purgesBefore);
}

TEST_F(SceneSwitchTest, ASecondSwitchReplacesTheFirstOverlay) {
    change(SCENE_MAP, false);
    game->advance(0.1f);
    change(SCENE_SAUNA, true);
    // Times below count from two calls: this one at 0 s and the switch to the spa at 0.2 s.
    eng::WeakPtr<LoadingView> first(overlay());
    game->advance(0.2f);
    change(SCENE_SPA, true);
    // The first overlay is destroyed inside the second call, so two overlays are never seen
    // together here.
    EXPECT_EQ(first.get(), nullptr);
    ASSERT_NE(overlay(), nullptr);
    // The first switch's request fires at its own 0.5 s and finds the spa current; the second
    // one's, at 0.7 s, falls within the 30 s pause.
    game->advance(0.32f);
    // This is 0.52 s after the first call and 0.32 s after the second, so the one request seen
    // comes from the first switch.
    EXPECT_EQ(interstitials(), 1u);
    game->advance(0.4f);  // 0.92 s after the first call: its build never comes
    // The sauna's build would have been due at 0.9 s. The layer must stay empty until the spa's
    // build falls due, at 0.2 + 0.9 = 1.1 s.
    EXPECT_EQ(screen(), nullptr);
    game->advance(0.25f);  // 0.97 s after the second call
    EXPECT_NE(dynamic_cast<SPAView*>(screen()), nullptr);
    EXPECT_EQ(LumoMainLayer::getInstance()->getChildren().size(), 1u);
    EXPECT_EQ(interstitials(), 1u);
    // 0.97 + 1.7 = 2.67 s after the second call, just past the overlay's 2.6 s.
    game->advance(1.7f);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(tapReachesTheScreen());
}

TEST_F(SceneSwitchTest, EveryScenePutsItsScreenOnTheMainLayer) {
    struct Row {
        CURRENTSCENE scene;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        bool (*is)(eng::Node*);
    };
    const Row rows[] = {
        {SCENE_LOGO, [](eng::Node* n) { return dynamic_cast<LogoView*>(n) != nullptr; }},
        {SCENE_HOME, [](eng::Node* n) { return dynamic_cast<HomeView*>(n) != nullptr; }},
        {SCENE_MAP, [](eng::Node* n) { return dynamic_cast<MapView*>(n) != nullptr; }},
        {SCENE_SAUNA, [](eng::Node* n) { return dynamic_cast<SaunaView*>(n) != nullptr; }},
        {SCENE_SPA, [](eng::Node* n) { return dynamic_cast<SPAView*>(n) != nullptr; }},
        {SCENE_MAKE_HAIR, [](eng::Node* n) { return dynamic_cast<MakeHairView*>(n) != nullptr; }},
        {SCENE_MAKE_UP, [](eng::Node* n) { return dynamic_cast<MakeUpView*>(n) != nullptr; }},
        {SCENE_DRESS_UP, [](eng::Node* n) { return dynamic_cast<DressUpView*>(n) != nullptr; }},
        {SCENE_SHOW, [](eng::Node* n) { return dynamic_cast<ShowView*>(n) != nullptr; }},
    };
    for (const Row& row : rows) {
        change(row.scene, true);
        // Lets the whole overlay run out, 2.6 s and a little more, so that the next switch does
        // not cut this one short.
        game->advance(2.7f);
        EXPECT_TRUE(row.is(screen())) << "scene " << row.scene;
        // One child means that the screen of the row before has been removed and not just covered.
        EXPECT_EQ(LumoMainLayer::getInstance()->getChildren().size(), 1u) << "scene " << row.scene;
    }
}

TEST_F(SceneSwitchTest, LeavingTheMakeUpTableTakesTheFaceAlong) {
    change(SCENE_MAKE_UP, false);
    eng::WeakPtr<eng::Node> makeUp(screen());
    ASSERT_NE(dynamic_cast<MakeUpView*>(makeUp.get()), nullptr);
    LumoData* data = LumoData::getInstance();
    ASSERT_EQ(data->getSaveFace(), nullptr);

    change(SCENE_MAP, true);
    // Taken before anything is cleared, while the make-up screen still stands.
    eng::RenderTarget* face = data->getSaveFace();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getParent(), nullptr);  // held by the game state alone
    EXPECT_EQ(face->getPixelsWide(), 680);
    EXPECT_EQ(face->getPixelsHigh(), 1024);
    // The face sits at (300, 580) of the canvas: drawn there, nothing in the corners.
    const eng::Image pixels = face->readPixels();
    auto alpha = [&](int x, int yUp) {
        // The image is stored from the top row down while the canvas counts y upwards, so the row
        // is flipped; each pixel takes four bytes with alpha last. For (300, 580) the row is 1023
        // - 580 = 443, and the alpha byte is at (443 * 680 + 300) * 4 + 3 = 1206163.
        return pixels.pixels[((1024 - 1 - yUp) * pixels.width + x) * 4 + 3];
    };
    EXPECT_EQ(alpha(300, 580), 255);
    EXPECT_EQ(alpha(20, 20), 0);
    EXPECT_EQ(alpha(340, 300), 0);

    // Follows the first face without keeping it alive, to show further down that the game state
    // lets go of it.
    eng::WeakPtr<eng::RenderTarget> firstFace(face);
    game->advance(2.7f);
    EXPECT_EQ(makeUp.get(), nullptr);
    EXPECT_EQ(data->getSaveFace(), face);  // outlives its screen

    // A second visit replaces the face and gives up the first one.
    change(SCENE_MAKE_UP, false);
    change(SCENE_DRESS_UP, false);
    ASSERT_NE(data->getSaveFace(), nullptr);
    EXPECT_NE(data->getSaveFace(), firstFace.get());
    // The old face need not be destroyed within the call that replaces it, so a few frames pass
    // before the check.
    game->advance(0.1f);
    EXPECT_EQ(firstFace.get(), nullptr);
    EXPECT_EQ(data->getSaveFace()->getPixelsWide(), 680);
}

TEST_F(SceneSwitchTest, AMakeUpScreenAlreadyGoneIsNotCaptured) {
    change(SCENE_MAKE_UP, true);
    // Half a second falls in the gap between the removal at 0.3 s and the build at 0.9 s. The
    // make-up scene is current but has no screen, so leaving it must cope with a null screen and
    // store no face.
    game->advance(0.5f);  // the old screen is gone, the make-up one not built yet
    ASSERT_EQ(screen(), nullptr);
    change(SCENE_MAP, true);
    EXPECT_EQ(LumoData::getInstance()->getSaveFace(), nullptr);
    game->advance(2.7f);
    EXPECT_NE(dynamic_cast<MapView*>(screen()), nullptr);
}

TEST_F(SceneSwitchTest, OnlyTheScreenOfTheSceneBeingLeftIsTold) {
    change(SCENE_MAKE_UP, false);
    eng::WeakPtr<eng::Node> makeUp(screen());
    // Makes the map the current scene at once, although the make-up screen stays on the layer for
    // another 0.3 s.
    change(SCENE_MAP, true);
    eng::RenderTarget* face = LumoData::getInstance()->getSaveFace();
    ASSERT_NE(face, nullptr);
    // A second switch while the make-up screen still stands leaves the map, not the make-up
    // table: the face is not taken again.
    ASSERT_EQ(screen(), makeUp.get());
    change(SCENE_HOME, true);
    // The same pointer means no new capture. What decides is the scene being left, here the map,
    // and not which view happens to be on the layer.
    EXPECT_EQ(LumoData::getInstance()->getSaveFace(), face);
}

TEST_F(SceneSwitchTest, ASceneWithoutAFactoryBuildsNothing) {
    // With a null factory the switch still runs: the old screen goes, the current scene changes
    // and the layer stays empty.
    SceneTable::getInstance()->setScene(SCENE_SHOW, nullptr);
    change(SCENE_SHOW, false);
    game->advance(0.1f);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(LumoMainLayer::getInstance()->getChildrenCount(), 0u);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_SHOW);
    // The empty layer must not block the next switch, which has no old screen to remove.
    change(SCENE_MAP, false);
    EXPECT_NE(dynamic_cast<MapView*>(screen()), nullptr);
}

TEST_F(SceneSwitchTest, OnlyTheSpaAsksForAnInterstitial) {
    // Relies on the scene constants being consecutive from the title screen to the show. The count
    // adds up over the loop, so it is 0 before the spa and stays at 1 from the spa on. The 0.6 s
    // step passes the request at 0.5 s but not the build at 0.9 s.
    for (int scene = SCENE_HOME; scene <= SCENE_SHOW; ++scene) {
        change(static_cast<CURRENTSCENE>(scene), true);
        game->advance(0.6f);
        EXPECT_EQ(interstitials(), scene >= SCENE_SPA ? 1u : 0u) << "scene " << scene;
    }
}

TEST_F(SceneSwitchTest, TheFirstTitleScreenInitialisesJavaOnce) {
    EXPECT_EQ(game->javaCalls("onAllInit"), 0u);
    change(SCENE_HOME, true);
    // 0.85 s and 0.95 s lie on either side of the build at 0.9 s: Java is initialised when the
    // title screen is built, not when the switch is asked for.
    game->advance(0.85f);
    EXPECT_EQ(game->javaCalls("onAllInit"), 0u);
    game->advance(0.1f);
    EXPECT_EQ(game->javaCalls("onAllInit"), 1u);
    EXPECT_TRUE(LumoData::getInstance()->getFirstHome());
    game->advance(2);
    change(SCENE_MAP, true);
    game->advance(2.7f);
    change(SCENE_HOME, true);
    game->advance(2.7f);
    // Later title screens, with the overlay or without it, must find the flag set and leave Java
    // alone.
    change(SCENE_HOME, false);
    EXPECT_EQ(game->javaCalls("onAllInit"), 1u);
}

TEST_F(SceneSwitchTest, MusicIsDrawnAnewOnEveryBuildButTheLogo) {
    const unsigned seed = 20240611;
    std::srand(seed);
    // The expected names come from the same seed, drawn in advance: rand() % 2 + 1 gives bg1 or
    // bg2. The generator is then seeded again, so the eight switches must repeat the sequence.
    // This holds only while a switch to the sauna takes exactly one number from rand; another draw
    // anywhere in the build shifts the list.
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back("playMusic sound/bg" + std::to_string(std::rand() % 2 + 1) +
                           ".mp3 loop");
    auto musicCalls = [&] {
        std::vector<std::string> calls;
        // rfind with position 0 looks at the start of the string only, so it is a prefix test.
        for (const std::string& call : game->audio().getCalls())
            if (call.rfind("playMusic", 0) == 0)
                calls.push_back(call);
        return calls;
    };
    // Drops the music started during launch, which would otherwise head the list.
    game->audio().clearCalls();
    std::srand(seed);
    for (int i = 0; i < 8; ++i)
        change(SCENE_SAUNA, false);  // the same scene each time
    EXPECT_EQ(musicCalls(), expected);

    game->audio().clearCalls();
    change(SCENE_LOGO, false);
    EXPECT_TRUE(musicCalls().empty());
}

}  // namespace
