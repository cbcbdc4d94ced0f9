// The exit dialog from the back key: its promoted games, filled one at a time, and its buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoMainLayer.h"
#include "platform/bridge/LumoJavaCallbacks.h"
#include "platform/promo/AppManager.h"
#include "platform/promo/AppView.h"
#include "platform/promo/PromoViewKit.h"
#include "platform/promo/TuiChuView.h"
#include "tests/engine/SlowDisk.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PromoService.h"

namespace {

// Opens the exit dialog with the back key and checks how it fills its slots, launches games and
// closes. The dialog sits on the scene under a fixed name and fills its slots one after another:
// it asks for an icon, polls until it has arrived, swaps the spinner for the slot and moves on.
// Lists may be answered before or after the back key, because the dialog waits for them. Icon
// requests are answered by hand where their order matters and through promo_service elsewhere.
// Launches and the exit are read from the recorded Java calls.
class TuiChuViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game.java().defineVoidString(eng::javaHelperClassPath(), "onApp");
        game.defineJavaVoid("onExit");
        game.launch();
        game.http().failTo("http_yinsizhengce", "not here");
    }
    // Null once the dialog has slid out and left the scene. The other helpers dereference it, so
    // they need an open dialog.
    TuiChuView* dialog() {
        return static_cast<TuiChuView*>(game.scene()->getChildByName("tuichu_view"));
    }
    std::vector<eng::Node*> slots() { return dialog()->findUINode("gengduo")->getChildren(); }
    std::vector<std::string> shownNames() {
        std::vector<std::string> names;
        for (eng::Node* slot : slots()) {
            if (slot->isVisible())
                names.push_back(slot->getName());
        }
        return names;
    }
    // A filled slot's spinner is removed from this node, not hidden, so the child count is the
    // number of slots still empty.
    size_t spinners() {
        return dialog()->getUINode()->getChildByName("loading_node")->getChildrenCount();
    }
    GameHarness game{GameHarness::withConsent()};
};

TEST(ExitDialogBackKey, OpensAtMostOneDialogAlsoWhileItSlidesOut) {
    struct Step {
        const char* what;
        bool closeFirst;
        float wait;
        size_t dialogs;
    };
    const Step steps[] = {
        {"pressed again while open", false, 0.6f, 1},
        {"pressed while sliding out", true, 0.2f, 1},
        {"pressed once it is gone: a new one", true, 0.6f, 1},
    };
    for (const Step& s : steps) {
        // A process of its own for each step, so no dialog or manager state is left from the step
        // before.
        const int code = runInChildProcess([&] {
            GameHarness child(GameHarness::withConsent());
            child.launch();
            child.pressBack();
            child.advance(0.6f);
            eng::Node* first = child.scene()->getChildByName("tuichu_view");
            if (s.closeFirst)
                child.engine().tapNode("tuichu_view/tuichu_shu/close");
            // The slide-out takes about half a second: 0.2 s lands in the middle of it, 0.6 s
            // after its end.
            child.advance(s.wait);
            child.pressBack();
            size_t n = 0;
            for (eng::Node* node : child.scene()->getChildren())
                n += dynamic_cast<TuiChuView*>(node) != nullptr;
            // The lookup by name must still give the first dialog. This is decisive for the 0.2 s
            // step alone; after a finished slide-out the old pointer refers to a removed node.
            const bool sameOpen = child.scene()->getChildByName("tuichu_view") == first;
            // The first one stays the open one until it is gone.
            return n == s.dialogs && (s.wait > 0.5f || sameOpen) ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << s.what;
    }
}

// The "hot" list stays unanswered, so the icon fetcher never starts: every icon request is the
// dialog's own.
void loadExitList(GameHarness& game, int n) {
    LumoJavaCallbacks::setAppList("");
    promo_service::answerList(game, AppManager::kXinTag, promo_service::apps("X", 1));
    promo_service::answerList(game, AppManager::kTuiChuTag, promo_service::apps("T", n));
}

std::vector<std::string> openIcons(GameHarness& game) {
    std::vector<std::string> tags;
    for (const auto& record : game.http().getOpenRequests()) {
        // rfind with position 0 is a prefix test. Answered requests are no longer open, so the
        // result holds just the icons being waited for.
        if (record.request.tag.rfind("tuichu_", 0) == 0)
            tags.push_back(record.request.tag);
    }
    return tags;
}

// Counts entries, not occurrences: an entry that holds the fragment twice counts once.
size_t logLines(const std::string& fragment) {
    size_t n = 0;
    for (const auto& entry : eng::Engine::getInstance().getLog().getEntries())
        n += entry.text.find(fragment) != std::string::npos;
    return n;
}

TEST_F(TuiChuViewTest, ThreeDistinctGamesFillOneAtATimeUnderTheirSpinners) {
    loadExitList(game, 5);
    game.pressBack();
    EXPECT_EQ(spinners(), 3u);
    // The first pass finds no slot shown, three spinners and one open request; the second finds
    // one slot, two spinners and again one request. A dialog asking for all icons at once would
    // fail on the request count.
    for (size_t filled = 0; filled < 3; ++filled) {
        game.advance(0.5f);
        EXPECT_EQ(shownNames().size(), filled);
        EXPECT_EQ(spinners(), 3u - filled);
        const std::vector<std::string> asked = openIcons(game);
        ASSERT_EQ(asked.size(), 1u) << "slot " << filled;
        // The slot is not shown at once; the next poll, during the following 0.5 s, picks the icon
        // up.
        game.http().respondTo(asked[0], 200, promo_service::png(6, 6));
    }
    game.advance(0.5f);
    const std::vector<std::string> names = shownNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);
    EXPECT_EQ(spinners(), 0u);
    EXPECT_TRUE(openIcons(game).empty());
    // Each slot waited 0.5 s, polling every 0.1 s, and logged its wait once.
    EXPECT_EQ(logLines("waiting for the icon of"), 3u);
}

TEST_F(TuiChuViewTest, AnExitListOfTwoShowsTwoSlots) {
    loadExitList(game, 2);
    game.pressBack();
    promo_service::answerIcons(game, 60);
    EXPECT_EQ(shownNames().size(), 2u);
    // The third slot finds no further distinct game, so its spinner stays.
    EXPECT_EQ(spinners(), 1u);
}

TEST_F(TuiChuViewTest, TheDialogWaitsForTheListThenFills) {
    game.pressBack();
    game.advance(1);
    EXPECT_TRUE(shownNames().empty());
    // The list comes a second after the dialog, which has to notice it without being opened again.
    loadExitList(game, 3);
    promo_service::answerIcons(game, 60);
    EXPECT_EQ(shownNames().size(), 3u);
}

TEST_F(TuiChuViewTest, SlotsOpenTheirAppsAndTheButtonsActOnRelease) {
    loadExitList(game, 3);
    game.pressBack();
    promo_service::answerIcons(game, 60);
    // The slot's name leads back to its entry in the exit list, where the expected link is stored.
    eng::Node* slot = slots()[1];
    ASSERT_TRUE(game.tapNode(slot));
    ASSERT_EQ(game.javaCalls("onApp"), 1u);
    const APP_TYPE* app =
        PromoViewKit::findByName(AppManager::getInstance()->tuichuApps, slot->getName());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(*game.java().getCallsTo("onApp")[0].argument, app->app_link);
    // Its "wan" button counts as the slot; a press released elsewhere still acts.
    eng::EngineHarness& engine = game.engine();
    // Pressed on the child and released in the corner, so the launch follows the node where the
    // touch began.
    engine.touchBegin(1, eng::EngineHarness::worldCentre(slot->getChildByName("wan")));
    engine.touchEnd(1, {5, 5});
    EXPECT_EQ(game.javaCalls("onApp"), 2u);

    ASSERT_TRUE(engine.tapNode("tuichu_view/tuichu_shu/tuichu"));
    EXPECT_EQ(game.javaCalls("onExit"), 1u);
    // Exit only calls Java; the dialog itself stays until it is closed.
    EXPECT_NE(dialog(), nullptr);

    ASSERT_TRUE(engine.tapNode("tuichu_view/tuichu_shu/more_apps"));
    auto* page = dynamic_cast<AppView*>(game.scene()->getChildren().back());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getTouchPriority(), -11);
    // Removed so that the touch on the close button below reaches the dialog and not the page.
    page->removeFromParent();

    // A cancelled touch acts like a release: close slides the dialog out, and touches during the
    // slide go through to what lies below.
    engine.touchBegin(2, eng::EngineHarness::worldCentre(dialog()->findUINode("close")));
    engine.touchCancel(2, {5, 5});
    game.advance(0.2f);
    EXPECT_NE(dialog(), nullptr);
    // False means that nothing took the touch.
    EXPECT_FALSE(game.tap({5, 5}));
    // Together with the 0.2 s above this makes 0.6 s, past the end of the slide.
    game.advance(0.4f);
    EXPECT_EQ(game.scene()->getChildByName("tuichu_view"), nullptr);
}

// The Java part ends the process once told to leave: by then the file holds what the run
// stored, also on a disk that takes its time.
TEST(ExitDialogLeave, TheStoredValuesAreInTheFileWhenTheJavaPartIsTold) {
    eng::test::SlowDisk disk;
    GameHarness game{GameHarness::withConsent()};
    int storedAtExit = -1;
    game.java().defineVoid(eng::javaHelperClassPath(), "onExit", [&] {
        storedAtExit = eng::test::SlowDisk::storedInt(game.settingsDir(), "achievementNum");
    });
    game.launch();
    game.http().failTo("http_yinsizhengce", "not here");
    loadExitList(game, 3);
    disk.delayEachSync(std::chrono::milliseconds(30));
    game.settings().setInt("achievementNum", 42);
    game.pressBack();
    ASSERT_TRUE(game.engine().tapNode("tuichu_view/tuichu_shu/tuichu"));
    EXPECT_EQ(game.javaCalls("onExit"), 1u);
    EXPECT_EQ(storedAtExit, 42);
}

// A finger on "leave" and one on a game: the first finger down is the press, whichever lifts
// first.
TEST_F(TuiChuViewTest, OfTwoFingersOnLeaveAndOnAGameOnlyTheFirstOneActs) {
    loadExitList(game, 3);
    game.pressBack();
    promo_service::answerIcons(game, 60);
    eng::Node* leave = dialog()->findUINode("tuichu");
    eng::Node* slot = slots()[0];
    game.touchDown(1, leave);
    game.touchDown(2, slot);
    game.touchUp(1);
    game.touchUp(2);
    EXPECT_EQ(game.javaCalls("onExit"), 1u);
    EXPECT_EQ(game.javaCalls("onApp"), 0u);

    game.touchDown(3, slot);
    game.touchDown(4, leave);
    game.touchUp(4);
    game.touchUp(3);
    EXPECT_EQ(game.javaCalls("onExit"), 1u);
    EXPECT_EQ(game.javaCalls("onApp"), 1u);
}

// Icons that can never be had (a 404, a refused address, a body over the client's cap) end in
// the placeholder after their retries: the dialog shows its three games and drops its spinners.
TEST_F(TuiChuViewTest, IconsThatNeverDownloadTakeThePlaceholderAndTheSpinnersGo) {
    const char* failures[] = {"HTTP 404", "unsupported URL: file:///x.png",
                              "the body is larger than 524288 bytes"};
    loadExitList(game, 3);
    game.pressBack();
    for (int frame = 0; frame < 60 * 30; ++frame) {
        for (const std::string& tag : openIcons(game))
            game.http().failTo(tag, failures[(tag.back() - '1') % 3]);
        game.advance(1.0f / 60);
    }
    EXPECT_EQ(shownNames().size(), 3u);
    EXPECT_EQ(spinners(), 0u);
    for (const APP_TYPE& app : AppManager::getInstance()->tuichuApps) {
        EXPECT_EQ(app.icon, AppManager::placeholderIcon()) << app.app_name;
        size_t asked = 0;
        for (const auto& record : game.http().getRequests())
            asked += record.request.tag == "tuichu_" + app.app_name;
        EXPECT_EQ(asked, static_cast<size_t>(AppManager::kMaxIconFailures)) << app.app_name;
    }
}

// The dialog is modal: a press on it away from its buttons reaches nothing beneath it, here the
// title screen's start button.
TEST_F(TuiChuViewTest, APressAwayFromItsButtonsChangesNothingBeneath) {
    LumoScreenManager::getInstance()->changeScene(SCENE_HOME, false);
    game.advance(2);
    auto* home = dynamic_cast<LumoBaseView*>(LumoMainLayer::getInstance()->getUINode());
    ASSERT_NE(home, nullptr);
    eng::Node* start = home->getUINode()->getChildByName("start");
    ASSERT_NE(start, nullptr);
    loadExitList(game, 3);
    game.pressBack();
    promo_service::answerIcons(game, 60);
    ASSERT_EQ(shownNames().size(), 3u);
    const size_t clicks = game.audio().countEffects("click_btn.mp3");
    for (const eng::Vec2& point : {eng::EngineHarness::worldCentre(start), eng::Vec2(5, 5),
                                   eng::Vec2(675, 1019), eng::Vec2(340, 400)}) {
        game.tap(point);
        game.advance(0.1f);
    }
    game.advance(2);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_HOME);
    EXPECT_NE(dialog(), nullptr);
    EXPECT_EQ(game.audio().countEffects("click_btn.mp3"), clicks);
    EXPECT_EQ(game.javaCalls("onApp"), 0u);
    EXPECT_EQ(game.javaCalls("onExit"), 0u);
}

}  // namespace
