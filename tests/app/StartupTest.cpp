// Start-up as the platform drives it: the entry point, the four hooks and the consent gate.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/NativeEntryPoint.h"
#include "engine/app/Application.h"
#include "engine/app/NativeEntry.h"
#include "engine/base/Log.h"
#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileLocator.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LogoView.h"
#include "framework/views/LumoBgLayer.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "platform/consent/YinSiView.h"
#include "tests/support/GameHarness.h"

namespace {

// Both tag and text must match in full, and the entries are counted rather than just looked for.
// An expected count of 1 therefore fails on a repeated line as well as on a missing one.
size_t countLog(const std::string& tag, const std::string& text) {
    size_t n = 0;
    for (const auto& entry : eng::Engine::getInstance().getLog().getEntries())
        if (entry.tag == tag && entry.text == text)
            ++n;
    return n;
}

CURRENTSCENE currentScene() {
    return LumoScreenManager::getInstance()->getCurrentScene();
}

TEST(Startup, FirstStartWithoutConsentShowsTheConsentDialog) {
    GameHarness game;
    game.launch();
    eng::Engine& engine = eng::Engine::getInstance();

    EXPECT_EQ(countLog("main", "tovra_android_app_init"), 1u);
    EXPECT_TRUE(engine.getWindow().exists());
    EXPECT_EQ(engine.getWindow().getTitle(), "velmora");
    EXPECT_FALSE(engine.getWindow().isShowingStats());
    // 1/60 of a second as a float, so the launch has to leave the engine at 60 frames a second.
    EXPECT_FLOAT_EQ(engine.getFrameInterval(), 0.016666668f);
    const eng::ContextAttributes& attrs = engine.getWindow().getContextAttributes();
    // Gathered into one list so that a mismatch prints all seven values side by side; both lists
    // must keep the same order: red, green, blue, alpha, depth, stencil, samples.
    EXPECT_EQ(std::vector<int>({attrs.red, attrs.green, attrs.blue, attrs.alpha, attrs.depth,
                                attrs.stencil, attrs.samples}),
              std::vector<int>({8, 8, 8, 8, 24, 8, 0}));

    const std::vector<std::string>& paths = engine.getFileLocator().getSearchPaths();
    // Stops the test before end() - 3 could point ahead of the first element. Only the last three
    // paths are compared, so further paths may stand in front of them, but nothing may be added
    // after "particle".
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(paths.end() - 3, paths.end()),
              std::vector<std::string>({"common", "sound", "particle"}));

    // The dialog sits in the main layer without being a scene: the screen manager still reports
    // none, and that is how the tests tell waiting for consent from a started game.
    EXPECT_EQ(currentScene(), SCENE_NONE);
    EXPECT_NE(dynamic_cast<YinSiView*>(LumoMainLayer::getInstance()->getUINode()), nullptr);
    EXPECT_FALSE(LumoButtonLayer::getInstance()->isVisible());
    // Time alone must not get past the dialog: after two more seconds there is still no scene and
    // no music.
    game.advance(2);
    EXPECT_EQ(currentScene(), SCENE_NONE);
    EXPECT_TRUE(game.audio().getMusic().empty());
}

TEST(Startup, RootSceneHoldsTheLayersThenTheHiddenPlaceholders) {
    GameHarness game;
    game.launch();
    eng::Scene* scene = game.scene();
    ASSERT_NE(scene, nullptr);
    // The vectors are compared element by element, so the order of the children counts too. All of
    // them have z order 0, which means z cannot make up for a layer added in the wrong place.
    const std::vector<eng::Node*> expected = {
        LumoBgLayer::getInstance(),     LumoMainLayer::getInstance(),
        LumoButtonLayer::getInstance(), LumoUiLayer::getInstance(),
        LumoEffectLayer::getInstance(), scene->getChildByName("banner_bg"),
        scene->getChildByName("__ads")};
    EXPECT_EQ(scene->getChildren(), expected);
    for (eng::Node* child : scene->getChildren())
        EXPECT_EQ(child->getLocalZOrder(), 0);

    // Without a Java banner height the banner is 15 high.
    eng::Node* strip = scene->getChildByName("banner_bg");
    eng::Node* cover = scene->getChildByName("__ads");
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_FALSE(cover->isVisible());
    EXPECT_EQ(strip->getAnchorPoint(), eng::Vec2(0.5f, 0));
    // 340 is the middle of the 680 wide window. With the anchor at the bottom centre the strip
    // spans 0 to 680, and the scales follow from a picture 10 by 10: 10 * 68 = 680 and 10 * 1.5 =
    // 15.
    EXPECT_EQ(strip->getPosition(), eng::Vec2(340, 0));
    EXPECT_FLOAT_EQ(strip->getScaleX(), 68);
    EXPECT_FLOAT_EQ(strip->getScaleY(), 1.5f);
    EXPECT_EQ(cover->getAnchorPoint(), eng::Vec2(0.5f, 1));
    // Anchored at its top centre, the cover hangs down from the banner's upper edge, so its y is
    // the banner height itself.
    EXPECT_EQ(cover->getPosition(), eng::Vec2(340, 15));
    // The strip covers the bottom edge, as wide as the window and as high as the banner.
    EXPECT_EQ(strip->getBoundingBox(), eng::Rect(0, 0, 680, 15));
}

TEST(Startup, AWindowTheHostMadeIsKept) {
    GameHarness game;
    // The window has to be made before the launch: the launch must find it and leave it as it is,
    // where otherwise the title would be "velmora".
    eng::Engine::getInstance().getWindow().create("host window");
    game.launch();
    EXPECT_EQ(eng::Engine::getInstance().getWindow().getTitle(), "host window");
}

TEST(Startup, PlaceholdersTakeTheJavaBannerHeight) {
    GameHarness game;
    game.defineJavaString("getBannerHeight", "85");
    game.launch();
    // Java's answer comes on top of the fixed 15: 85 + 15 = 100, the height of the strip and the y
    // of the cover. The call count is exact, so a launch that asks more or less often fails here.
    EXPECT_EQ(game.javaCalls("getBannerHeight"), 2u);
    EXPECT_EQ(game.scene()->getChildByName("banner_bg")->getBoundingBox(),
              eng::Rect(0, 0, 680, 100));
    EXPECT_EQ(game.scene()->getChildByName("__ads")->getPosition(), eng::Vec2(340, 100));
}

TEST(Startup, StoredConsentShowsTheLogoWithoutOverlay) {
    GameHarness game(GameHarness::withConsent());
    // Defined ahead of the launch so that the call is answered and counted; it must have come
    // exactly once by half a second into the logo.
    game.defineJavaVoid("showSplash");
    game.launch();

    EXPECT_EQ(currentScene(), SCENE_LOGO);
    EXPECT_NE(dynamic_cast<LogoView*>(LumoMainLayer::getInstance()->getUINode()), nullptr);
    EXPECT_EQ(LumoMainLayer::getInstance()->getChildrenCount(), 1u);
    EXPECT_FALSE(LumoButtonLayer::getInstance()->isVisible());
    EXPECT_EQ(LumoEffectLayer::getInstance()->getChildrenCount(), 0u);
    EXPECT_TRUE(game.audio().getMusic().empty());
    game.advance(0.5f);
    EXPECT_EQ(game.javaCalls("showSplash"), 1u);
}

TEST(Startup, AgreeingInTheDialogStoresConsentAndShowsTheLogo) {
    GameHarness game;
    game.launch();
    eng::Node* dialog = LumoMainLayer::getInstance()->getUINode();
    ASSERT_NE(dialog, nullptr);
    // The cast is unchecked and relies on the dialog being a YinSiView, which the first test
    // establishes. The paths given to find() below start at this inner node, not at the dialog.
    eng::Node* ui = static_cast<YinSiView*>(dialog)->getUINode();
    ASSERT_NE(ui, nullptr);
    game.advance(0.5f);
    // A tap beside the button does nothing.
    game.tap({10, 10});
    EXPECT_EQ(currentScene(), SCENE_NONE);
    ASSERT_TRUE(game.tapNode(eng::EngineHarness::find(ui, "di/agree")));
    EXPECT_TRUE(game.settings().getBool("yinsi_agree", false));
    // The permission panel comes next; its confirm starts the game.
    game.advance(0.35f);
    // Tapping this button must neither take the panel away nor block the start, since btn_ok is
    // tapped straight after it and has to lead to the logo.
    ASSERT_TRUE(game.tapNode(eng::EngineHarness::find(ui, "quanxian_root/btn_disagree")));
    ASSERT_TRUE(game.tapNode(eng::EngineHarness::find(ui, "quanxian_root/btn_ok")));
    EXPECT_EQ(currentScene(), SCENE_LOGO);
    EXPECT_NE(dynamic_cast<LogoView*>(LumoMainLayer::getInstance()->getUINode()), nullptr);
}

// A settings file that may not grow (the process's file-size limit): the consent stored on the
// way is kept for the run, and the game goes on instead of dying of SIGXFSZ.
TEST(Startup, AgreeingWhenTheStoreMayNotGrowGoesOnWithTheConsent) {
    // The file-size limit holds for a whole process and its signal kills by default, so the
    // scenario runs in a child: the other tests keep their own limit and a death shows up as an
    // exit code.
    const int code = runInChildProcess([] {
        GameHarness game;
        game.launch();
        game.settings().flush();  // the launch's own writes in the file before it may not grow
        const std::string file = game.settingsDir() + "/settings.db";
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered; the hard one stays as getrlimit gave it, because
        // setrlimit sets both and refuses a soft limit above the hard one. With a file of 8192
        // bytes, writes inside those bytes still succeed, and the first one beyond them raises
        // SIGXFSZ or, with that signal ignored, fails.
        limit.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(file));
        setrlimit(RLIMIT_FSIZE, &limit);
        eng::Node* ui =
            static_cast<YinSiView*>(LumoMainLayer::getInstance()->getUINode())->getUINode();
        game.advance(0.5f);
        EXPECT_TRUE(game.tapNode(eng::EngineHarness::find(ui, "di/agree")));
        EXPECT_TRUE(game.settings().getBool("yinsi_agree", false));
        game.advance(0.35f);
        EXPECT_TRUE(game.tapNode(eng::EngineHarness::find(ui, "quanxian_root/btn_disagree")));
        EXPECT_TRUE(game.tapNode(eng::EngineHarness::find(ui, "quanxian_root/btn_ok")));
        EXPECT_EQ(currentScene(), SCENE_LOGO);
        game.settings().flush();                         // the writes tried
        EXPECT_TRUE(game.settings().getPath().empty());  // the run goes on in memory
        return 0;
    });
    EXPECT_EQ(code, 0) << "-1: the game died (SIGXFSZ)";
}

TEST(Startup, ForegroundWithoutConsentShowsOneFreshDialog) {
    GameHarness game;
    game.launch();
    // Held weakly, so it turns false once the first dialog is destroyed. That shows the dialog was
    // replaced, which a plain pointer could not tell.
    eng::WeakPtr<eng::Node> first(LumoMainLayer::getInstance()->getUINode());
    ASSERT_TRUE(first);

    game.background();
    // Engine time stands still in the background, so the two readings are compared exactly,
    // without a tolerance.
    const double frozen = eng::Engine::getInstance().getTotalTime();
    game.advance(1);
    EXPECT_EQ(eng::Engine::getInstance().getTotalTime(), frozen);
    game.foreground();
    game.advance(0.1f);

    EXPECT_FALSE(first);
    // The new dialog must take the old one's place; two children would mean that they are stacked.
    EXPECT_EQ(LumoMainLayer::getInstance()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<YinSiView*>(LumoMainLayer::getInstance()->getUINode()), nullptr);
    EXPECT_EQ(currentScene(), SCENE_NONE);
}

TEST(Startup, ForegroundWithoutAScreenOnlyAddsTheDialog) {
    GameHarness game;
    game.launch();
    LumoMainLayer::getInstance()->removeAllChildren();
    // Frames pass with the layer empty to show that nothing brings the dialog back by itself; only
    // the return to the foreground does.
    game.advance(0.05f);
    EXPECT_EQ(LumoMainLayer::getInstance()->getUINode(), nullptr);
    game.background();
    game.foreground();
    // No frame runs between the hook and this check, so the dialog has to be added within the
    // foreground call itself.
    EXPECT_EQ(LumoMainLayer::getInstance()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<YinSiView*>(LumoMainLayer::getInstance()->getUINode()), nullptr);
}

TEST(Startup, ForegroundAfterConsentLeavesTheGameAlone) {
    GameHarness game(GameHarness::withConsent());
    game.launch();
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
    game.advance(1);
    eng::Node* screen = LumoMainLayer::getInstance()->getUINode();
    const std::string music = game.audio().getMusic();
    // Without this the later comparison of the music would also hold for a game that plays
    // nothing, "" before and "" after.
    ASSERT_FALSE(music.empty());
    // The number of recorded audio calls is taken just before the round trip. Its being unchanged
    // afterwards shows that the music was not started anew, which the name and volume alone would
    // not reveal.
    const size_t calls = game.audio().getCalls().size();

    game.background();
    game.foreground();
    game.advance(0.5f);
    EXPECT_EQ(currentScene(), SCENE_MAP);
    EXPECT_EQ(LumoMainLayer::getInstance()->getUINode(), screen);
    EXPECT_EQ(game.audio().getMusic(), music);
    EXPECT_EQ(game.audio().getMusicVolume(), 1);
    EXPECT_EQ(game.audio().getCalls().size(), calls);
}

TEST(Startup, SecondEntryPointCallLeavesTheNewApplicationRegistered) {
    // Checked before any launch in this test: the entry point is registered without the harness
    // having to do it.
    EXPECT_EQ(eng::getNativeEntryPoint(), &velmoraNativeEntryPoint);
    GameHarness game;
    game.launch();
    eng::Application* first = eng::Application::getInstance();
    ASSERT_NE(first, nullptr);

    // Calls the entry point again while the game is running. The launch made the first log line,
    // so the count below must reach 2, and the registered application must be a different object.
    ASSERT_TRUE(eng::runNativeEntryPoint(nullptr));
    eng::Application* second = eng::Application::getInstance();
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(countLog("main", "tovra_android_app_init"), 2u);
    // The game goes on under the new object's hooks.
    second->onBackground();
    EXPECT_TRUE(eng::Engine::getInstance().isStopped());
    second->onForeground();
    EXPECT_FALSE(eng::Engine::getInstance().isStopped());
}

}  // namespace
