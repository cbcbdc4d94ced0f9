// The consent dialog as the player meets it: its opening, its buttons, the permission panel,
// and the consent gate at launch and on return to the foreground.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LogoView.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "platform/consent/YinSiView.h"
#include "platform/consent/YinSiZhengCeKuangView.h"
#include "tests/engine/TempDir.h"
#include "tests/support/GameHarness.h"

namespace {

// Null when the main layer holds another view, such as the logo, so the tests also use it to tell
// that no dialog is showing.
YinSiView* dialog() {
    return dynamic_cast<YinSiView*>(LumoMainLayer::getInstance()->getUINode());
}

// A node of the showing dialog's layout by path, "di/agree".
eng::Node* node(const std::string& path) {
    // Looks the dialog up again on each call. After a return to the foreground has replaced the
    // dialog, the same path therefore leads to the new node, while a pointer kept from before
    // would be stale.
    YinSiView* view = dialog();
    return view ? eng::EngineHarness::find(view->getUINode(), path) : nullptr;
}

size_t playsOf(GameHarness& game, const std::string& file) {
    return game.audio().countEffects(file);
}

// The viewer is added directly to the scene and not to the main layer, so the dialog remains the
// layer's view while the viewer is open.
bool viewerOpen(GameHarness& game) {
    for (eng::Node* child : game.scene()->getChildren())
        if (dynamic_cast<YinSiZhengCeKuangView*>(child))
            return true;
    return false;
}

// Has to run before launch in tests that go on to exit, ask for permissions or start the game, so
// that those Java calls find their methods and can be counted.
void defineJava(GameHarness& game) {
    for (const char* method : {"onExit", "showAuthority", "showSplash"})
        game.defineJavaVoid(method);
}

TEST(YinSiView, OpensWithItsSoundAndAPopOverTheHiddenHud) {
    GameHarness game;
    game.launch();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(playsOf(game, YinSiView::kOpenSound), 1u);
    EXPECT_FALSE(LumoButtonLayer::getInstance()->isVisible());
    eng::Node* box = node("di");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GameHarness::worldCentre(box), eng::Vec2(340, 512));
    // The box opens at scale 0 and reaches full size within the 0.5 s advanced below, the wait the
    // other tests use before touching its buttons.
    EXPECT_EQ(box->getScale(), 0);
    EXPECT_FALSE(node("quanxian_root")->isVisible());
    EXPECT_FALSE(node("quanxian_root/btn_agree")->isVisible());
    // isVisible reports a node's own flag, so this button counts as visible although its hidden
    // parent keeps it off the screen. The pair of buttons forms one toggle, with btn_disagree
    // showing at the start.
    EXPECT_TRUE(node("quanxian_root/btn_disagree")->isVisible());
    game.advance(0.5f);
    EXPECT_FLOAT_EQ(box->getScale(), 1);
}

// Each row starts a fresh game, then taps nodes of the dialog after the given waits.
TEST(YinSiView, TouchesByTimeAndState) {
    struct Tap {
        // Counted from the previous tap, or from launch for the first one. A wait of 0 taps again
        // without letting time pass.
        float wait;        // seconds before the tap
        const char* node;  // path in the dialog's layout
    };
    struct Row {
        const char* name;
        std::vector<Tap> taps;
        // In order: the agreement is saved, the first box is visible, the permission panel is
        // visible, and the toggle still shows btn_disagree instead of btn_agree.
        bool stored, boxShown, panelShown, toggleAsAtStart;
        size_t buttonSounds, exits;
        bool viewer;
    };
    // The box ignores a tap at 0.3 s but takes one at 0.5 s; the panel ignores one 0.2 s after
    // agreeing and takes one at 0.35 s. A tap that acts plays one button sound, so "toggle twice"
    // expects 3: agree and two toggles. Taps on hidden nodes have no effect, both under the box
    // and where the box used to be.
    const Row rows[] = {
        {"agree while the box grows", {{0.3f, "di/agree"}}, false, true, false, true, 0, 0, false},
        {"agree", {{0.5f, "di/agree"}}, true, false, true, true, 1, 0, false},
        {"hidden confirm under the box",
         {{0.5f, "quanxian_root/btn_ok"}},
         false,
         true,
         false,
         true,
         0,
         0,
         false},
        {"hidden toggle under the box",
         {{0.5f, "quanxian_root/btn_disagree"}},
         false,
         true,
         false,
         true,
         0,
         0,
         false},
        {"disagree", {{0.5f, "di/disagree"}}, false, true, false, true, 1, 1, false},
        {"link", {{0.5f, "di/yinsi_lianjie"}}, false, true, false, true, 1, 0, true},
        {"toggle while the panel grows",
         {{0.5f, "di/agree"}, {0.2f, "quanxian_root/btn_disagree"}},
         true,
         false,
         true,
         true,
         1,
         0,
         false},
        {"toggle once",
         {{0.5f, "di/agree"}, {0.35f, "quanxian_root/btn_disagree"}},
         true,
         false,
         true,
         false,
         2,
         0,
         false},
        {"toggle twice",
         {{0.5f, "di/agree"},
          {0.35f, "quanxian_root/btn_disagree"},
          {0.1f, "quanxian_root/btn_agree"}},
         true,
         false,
         true,
         true,
         3,
         0,
         false},
        {"where the box was, after agree",
         {{0.5f, "di/agree"}, {0.35f, "di/agree"}, {0, "di/disagree"}, {0, "di/yinsi_lianjie"}},
         true,
         false,
         true,
         true,
         1,
         0,
         false},
    };
    for (const Row& row : rows) {
        // The game lives in singletons, so each row runs in its own process and starts without the
        // saved agreement or view of the row before. The early returns avoid using a null node and
        // reach the parent as different exit codes.
        const int code = runInChildProcess([&] {
            GameHarness game;
            defineJava(game);
            game.launch();
            for (const Tap& tap : row.taps) {
                game.advance(tap.wait);
                eng::Node* target = node(tap.node);
                EXPECT_NE(target, nullptr) << tap.node;
                if (!target)
                    return 2;
                // Claimed whether it acts or not: nothing beneath gets it.
                EXPECT_TRUE(game.tap(GameHarness::worldCentre(target))) << tap.node;
            }
            EXPECT_EQ(game.settings().getBool("yinsi_agree", false), row.stored);
            EXPECT_NE(dialog(), nullptr);
            if (!dialog())
                return 3;
            EXPECT_EQ(node("di")->isVisible(), row.boxShown);
            EXPECT_EQ(node("quanxian_root")->isVisible(), row.panelShown);
            EXPECT_EQ(node("quanxian_root/btn_disagree")->isVisible(), row.toggleAsAtStart);
            EXPECT_EQ(node("quanxian_root/btn_agree")->isVisible(), !row.toggleAsAtStart);
            EXPECT_EQ(playsOf(game, YinSiView::kButtonSound), row.buttonSounds);
            EXPECT_EQ(game.javaCalls("onExit"), row.exits);
            EXPECT_EQ(viewerOpen(game), row.viewer);
            // None of these taps starts the game. Agreeing saves the choice and opens the panel;
            // it is the panel's confirm button that leads on to the logo.
            EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_NONE);
            return 0;
        });
        EXPECT_EQ(code, 0) << row.name;
    }
}

// The waits let the box and then the panel finish growing, as earlier taps are ignored. A failed
// ASSERT here leaves this helper but not the calling test.
void agreeAndOpenPanel(GameHarness& game) {
    game.advance(0.5f);
    ASSERT_TRUE(game.tapNode(node("di/agree")));
    game.advance(0.35f);
}

TEST(YinSiView, ConfirmWithTheToggleAsAtStartAsksForPermissionsThenStarts) {
    GameHarness game;
    defineJava(game);
    game.launch();
    agreeAndOpenPanel(game);
    ASSERT_TRUE(game.tapNode(node("quanxian_root/btn_ok")));
    EXPECT_FALSE(node("quanxian_root")->isVisible());
    EXPECT_FALSE(node("di")->isVisible());
    // The panel closes at once, but the permission request follows about 0.2 s later: not yet at
    // 0.18 s, made by 0.22 s. The logo is still not up then and has appeared by 0.52 s.
    game.advance(0.18f);
    EXPECT_EQ(game.javaCalls("showAuthority"), 0u);
    game.advance(0.04f);
    EXPECT_EQ(game.javaCalls("showAuthority"), 1u);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_NONE);
    game.advance(0.3f);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_LOGO);
    EXPECT_NE(dynamic_cast<LogoView*>(LumoMainLayer::getInstance()->getUINode()), nullptr);
    // Repeated after the start to show that moving on to the logo does not ask for permissions a
    // second time.
    EXPECT_EQ(game.javaCalls("showAuthority"), 1u);
}

TEST(YinSiView, ConfirmWithTheToggleFlippedStartsAtOnce) {
    GameHarness game;
    defineJava(game);
    game.launch();
    agreeAndOpenPanel(game);
    ASSERT_TRUE(game.tapNode(node("quanxian_root/btn_disagree")));
    ASSERT_TRUE(game.tapNode(node("quanxian_root/btn_ok")));
    // No time is advanced after the tap, so the game has to start within the tap itself instead of
    // after the delay of the permission path.
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_LOGO);
    EXPECT_NE(dynamic_cast<LogoView*>(LumoMainLayer::getInstance()->getUINode()), nullptr);
    // Goes well past the 0.2 s after which the other path asks, so a delayed request would be
    // caught.
    game.advance(1);
    EXPECT_EQ(game.javaCalls("showAuthority"), 0u);
}

TEST(YinSiView, ForegroundBeforeAgreeingShowsAFreshDialogAfterwardsNot) {
    GameHarness game;
    game.launch();
    game.advance(0.5f);
    // The weak pointer becomes empty when the view is destroyed, which shows that the old dialog
    // is really gone and not merely hidden behind the new one.
    eng::WeakPtr<YinSiView> first(dialog());
    game.background();
    game.foreground();
    EXPECT_FALSE(first);
    ASSERT_NE(dialog(), nullptr);
    // One child means that the new dialog replaced the old one and was not stacked on top of it.
    EXPECT_EQ(LumoMainLayer::getInstance()->getChildrenCount(), 1u);
    // Its sound and opening again: a tap at once does nothing.
    EXPECT_EQ(playsOf(game, YinSiView::kOpenSound), 2u);
    EXPECT_EQ(node("di")->getScale(), 0);
    game.tapNode(node("di/agree"));
    EXPECT_FALSE(game.settings().getBool("yinsi_agree", false));

    // Once agreed, even with the permission panel still up, the dialog stays as it is.
    agreeAndOpenPanel(game);
    ASSERT_TRUE(game.settings().getBool("yinsi_agree", false));
    // Here the weak pointer must stay set: the same dialog object survives the trip to the
    // background, with its panel open and without another opening sound.
    eng::WeakPtr<YinSiView> agreed(dialog());
    game.background();
    game.foreground();
    game.advance(0.1f);
    EXPECT_TRUE(agreed);
    EXPECT_EQ(dialog(), agreed.get());
    EXPECT_TRUE(node("quanxian_root")->isVisible());
    EXPECT_EQ(playsOf(game, YinSiView::kOpenSound), 2u);
}

TEST(YinSiView, RestartAfterAgreeingGoesStraightToTheLogo) {
    // Belongs to the parent process and outlives both children, so the settings directory is all
    // that passes from the first start to the second.
    eng::test::TempDir dir;
    const int first = runInChildProcess([&] {
        GameHarness::Options options;
        options.settingsDir = dir.path();
        GameHarness game(options);
        game.launch();
        game.advance(0.5f);
        // Agreeing saves the choice before the panel is confirmed. Ending the process here must
        // therefore not bring the dialog back at the next start.
        game.tapNode(node("di/agree"));
        // Killed during the permission step.
        return game.settings().getBool("yinsi_agree", false) ? 0 : 2;
    });
    ASSERT_EQ(first, 0);
    const int second = runInChildProcess([&] {
        GameHarness::Options options;
        options.settingsDir = dir.path();
        GameHarness game(options);
        game.launch();
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_LOGO);
        EXPECT_NE(dynamic_cast<LogoView*>(LumoMainLayer::getInstance()->getUINode()), nullptr);
        return 0;
    });
    EXPECT_EQ(second, 0);
}

// A first start whose dialog layout cannot be read used to stay on a blank screen for good.
TEST(YinSiView, AnUnreadableLayoutStillLeavesThePlayerAWayOn) {
    namespace fs = std::filesystem;
    eng::test::TempDir pack;
    const fs::path staged = eng::EngineHarness::defaultResourceRoot();
    for (const fs::directory_entry& entry : fs::directory_iterator(staged)) {
        // This folder is left out because one of its files is replaced below. With the whole
        // folder linked, that write would go through the link into the staged resources.
        if (entry.path().filename() != "yinsizhengce_res")
            fs::create_directory_symlink(entry.path(),
                                         fs::path(pack.path()) / entry.path().filename());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(staged / "yinsizhengce_res")) {
        const fs::path to = fs::path(pack.path()) / "yinsizhengce_res" / entry.path().filename();
        // The folder is created as a real directory. Repeating this for each entry does no harm,
        // since an existing directory is left alone.
        fs::create_directories(to.parent_path());
        // The replacement is JSON cut off after an opening bracket, so the file exists but cannot
        // be parsed. The other entries are linked unchanged.
        if (entry.path().filename() == "yinsi_view_shu.layout.json")
            pack.write("yinsizhengce_res/yinsi_view_shu.layout.json", "{\"nodes\": [");
        else
            fs::create_symlink(entry.path(), to);
    }
    for (const char* button : {"agree", "disagree"}) {
        SCOPED_TRACE(button);
        const int status = runInChildProcess([&] {
            GameHarness::Options options;
            options.resourceRoot = pack.path();
            GameHarness game(options);
            game.allowMissingAsset("yinsi_view_shu");
            defineJava(game);
            game.launch();
            // Even without a readable layout the dialog must offer nodes under the usual paths, so
            // the same lookups and taps work on it.
            EXPECT_NE(node("di/agree"), nullptr);
            game.advance(0.5f);
            EXPECT_TRUE(game.tapNode(node(std::string("di/") + button)));
            game.advance(0.1f);
            // Agreeing goes directly to the logo here, with no permission panel to confirm, while
            // disagreeing still calls onExit and saves nothing.
            if (std::string(button) == "agree") {
                EXPECT_TRUE(game.settings().getBool("yinsi_agree", false));
                EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_LOGO);
            } else {
                EXPECT_EQ(game.javaCalls("onExit"), 1u);
                EXPECT_FALSE(game.settings().getBool("yinsi_agree", false));
            }
            // Checks that fail in the child are recorded in that process, so the exit code carries
            // them to the parent.
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
