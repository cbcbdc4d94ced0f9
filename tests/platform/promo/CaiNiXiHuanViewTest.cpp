// The you-may-also-like panel over a running screen: the freeze, its slots and buttons.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/actions/MoveBy.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "platform/bridge/LumoJavaCallbacks.h"
#include "platform/promo/AppManager.h"
#include "platform/promo/AppView.h"
#include "platform/promo/CaiNiXiHuanView.h"
#include "platform/promo/PromoViewKit.h"
#include "screens/DailyView.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PromoService.h"

namespace {

// Runs the cai_view panel inside a whole game. The tests serve the promo lists through
// promo_service, open the panel with openOnUiLayer, step time with advance, and read the outcome
// from the node tree, the log and the recorded Java calls. The lists come before the opening,
// because the slots are filled from them. Closing takes effect only after a slide-out, so a test
// must advance past it before it expects the panel gone or the screen moving again.
bool hasDailyBoard(eng::Node* screen) {
    for (eng::Node* child : screen->getChildren()) {
        if (dynamic_cast<DailyView*>(child))
            return true;
    }
    return false;
}

class CaiNiXiHuanViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Defined before launch, so that calls made from start-up on are recorded and javaCalls
        // can count them.
        game.java().defineVoidString(eng::javaHelperClassPath(), "onApp");
        game.defineJavaVoid("showBanner");
        game.defineJavaVoid("hideBanner");
        game.launch();
        game.http().failTo("http_yinsizhengce", "not here");
    }
    // Looks the panel up by name on each call: it still returns the panel during the slide-out and
    // null once it has gone. The cast is unchecked, so the name must belong to this type.
    CaiNiXiHuanView* panel() {
        return static_cast<CaiNiXiHuanView*>(
            LumoUiLayer::getInstance()->getChildByName("cai_view"));
    }
    // Needs an open panel, since it dereferences panel() without a check. The slots come in child
    // order, and the pointers are good only while the panel lives.
    std::vector<eng::Node*> shownSlots() {
        std::vector<eng::Node*> shown;
        for (eng::Node* slot : panel()->findUINode("bg/kuang_root")->getChildren()) {
            if (slot->isVisible())
                shown.push_back(slot);
        }
        return shown;
    }
    // A failed ASSERT here returns from close() alone; the calling test runs on.
    void close() { ASSERT_TRUE(game.tapNode(panel()->findUINode("bg/btn_close"))); }
    GameHarness game{GameHarness::withConsent()};
};

TEST_F(CaiNiXiHuanViewTest, TheScreenBelowStandsStillWhileItIsOpenAndGoesOnAfterTheSlideOut) {
    promo_service::loadAll(game, 1, 1, 8);
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
    game.advance(0.5f);
    // A moving node and a timer of the screen, next to its own daily-board check at 1.5 s.
    eng::Node* screen = LumoMainLayer::getInstance()->getUINode();
    ASSERT_NE(screen, nullptr);
    // The moving node sits one level below the probe, so the freeze has to reach descendants and
    // not just the screen's direct children.
    eng::Node* probe = eng::Node::create();
    eng::Node* inner = eng::Node::create();
    probe->addChild(inner);
    screen->addChild(probe);
    inner->runAction(eng::MoveBy::create(2, {200, 0}));
    int ticks = 0;
    inner->schedule([&ticks](float) { ++ticks; }, 0.1f, "probe");
    // The map is now 1 s old, which leaves its 1.5 s check 0.5 s to go, and the 2 s move is about
    // a quarter done.
    game.advance(0.5f);
    const float x = inner->getPositionX();
    const int ticked = ticks;
    EXPECT_GT(x, 0);

    ASSERT_NE(CaiNiXiHuanView::openOnUiLayer(), nullptr);
    // Longer than what is left of both the move (1.5 s) and the board's check (0.5 s), so either
    // would have finished had it not been frozen.
    game.advance(3);
    EXPECT_FLOAT_EQ(inner->getPositionX(), x);
    EXPECT_EQ(ticks, ticked);
    EXPECT_FALSE(hasDailyBoard(screen));
    // The HUD's map button under the panel is not reached.
    EXPECT_TRUE(game.tap({54, 768}));
    game.advance(1);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);

    close();
    game.advance(0.4f);
    EXPECT_FLOAT_EQ(inner->getPositionX(), x);  // still sliding out
    EXPECT_NE(panel(), nullptr);
    // 0.6 s after the press the panel must be gone. The screen resumes with its removal, not with
    // the press on close.
    game.advance(0.2f);
    EXPECT_EQ(panel(), nullptr);
    EXPECT_GT(inner->getPositionX(), x);
    EXPECT_GT(ticks, ticked);
    // With the 0.5 s before the freeze this gives the move at least 2.1 s, enough for its full 2
    // s.
    game.advance(1.6f);
    EXPECT_FLOAT_EQ(inner->getPositionX(), 200);
    // The board's check had 0.5 s left when the panel froze it.
    EXPECT_TRUE(hasDailyBoard(screen));
}

TEST_F(CaiNiXiHuanViewTest, DistinctHotAppsFillTheSlotsAndASlotOpensItsApp) {
    promo_service::loadAll(game, 1, 1, 8);
    CaiNiXiHuanView::openOnUiLayer();
    game.advance(0.6f);
    const std::vector<eng::Node*> shown = shownSlots();
    ASSERT_EQ(shown.size(), 6u);
    std::set<std::string> names;
    for (eng::Node* slot : shown)
        names.insert(slot->getName());
    // The set drops duplicates, so six names for six slots means no app was drawn twice.
    EXPECT_EQ(names.size(), 6u);
    EXPECT_FALSE(panel()->getUINode()->getChildByName("app_loading")->isVisible());

    // A press released elsewhere still opens the pressed slot's app.
    eng::EngineHarness& engine = game.engine();
    engine.touchBegin(1, eng::EngineHarness::worldCentre(shown[3]));
    engine.touchEnd(1, {5, 5});
    ASSERT_EQ(game.javaCalls("onApp"), 1u);
    // A slot carries its app's name, which is the key back to the list entry and its link.
    const APP_TYPE* app =
        PromoViewKit::findByName(AppManager::getInstance()->huobaoApps, shown[3]->getName());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(*game.java().getCallsTo("onApp")[0].argument, app->app_link);
    EXPECT_NE(panel(), nullptr);

    ASSERT_TRUE(game.tapNode(panel()->findUINode("bg/btn_more")));
    // The page is added to the scene as its last child, while the panel stays open on the UI
    // layer.
    EXPECT_NE(dynamic_cast<AppView*>(game.scene()->getChildren().back()), nullptr);
    EXPECT_NE(panel(), nullptr);
}

// Each row runs in a child process, so one row's lists and singletons can't leak into the next.
// The exit code carries the verdict, 0 for a match, and the parent does the EXPECT.
TEST(CaiNiXiHuanShortList, FewerSlotsAndAnEmptyListLeavesTheSpinnerTurning) {
    struct Row {
        int hot;
        size_t slots;
    };
    for (const Row& row : {Row{2, 2}, Row{0, 0}}) {
        const int code = runInChildProcess([&] {
            GameHarness child(GameHarness::withConsent());
            child.launch();
            LumoJavaCallbacks::setAppList("");
            promo_service::answerList(child, AppManager::kHuoBaoTag,
                                      promo_service::apps("H", row.hot));
            promo_service::answerIcons(child, 5);
            CaiNiXiHuanView* opened = CaiNiXiHuanView::openOnUiLayer();
            // Icons are answered before the opening and again after it, so the slots have had
            // their chance to fill when they are counted.
            promo_service::answerIcons(child, 60);
            size_t n = 0;
            for (eng::Node* slot : opened->findUINode("bg/kuang_root")->getChildren())
                n += slot->isVisible();
            const bool spinning = opened->getUINode()->getChildByName("app_loading")->isVisible();
            return n == row.slots && spinning == (row.hot == 0) ? 0 : 1;
        });
        EXPECT_EQ(code, 0) << row.hot;
    }
}

TEST_F(CaiNiXiHuanViewTest, ASlotWaitingForItsIconIsShownPressableAndLogsOnce) {
    LumoJavaCallbacks::setAppList("");
    promo_service::answerList(game, AppManager::kHuoBaoTag, promo_service::apps("H", 3));
    CaiNiXiHuanView::openOnUiLayer();
    game.advance(1);
    const std::vector<eng::Node*> shown = shownSlots();
    // Three apps are listed but no icon has been answered: the first slot holds up the others, so
    // only one shows.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(panel()->getUINode()->getChildByName("app_loading")->isVisible());
    size_t lines = 0;
    for (const auto& entry : eng::Engine::getInstance().getLog().getEntries())
        lines += entry.text.find("tovra_test_cainixihuan pNode name") != std::string::npos;
    // A full second of waiting leaves a single line, so the wait is not logged on each retry.
    EXPECT_EQ(lines, 1u);
    ASSERT_TRUE(game.tapNode(shown[0]));
    EXPECT_EQ(game.javaCalls("onApp"), 1u);
}

// The limit counts bytes, but a character is never split. Seven three-byte characters (21 bytes)
// are cut to six, exactly 18 bytes. With "ab" in front only five fit: 2 + 15 = 17, as a sixth
// would end at byte 20.
TEST(CaiNiXiHuanLabel, CutsAtEighteenBytesOnACharacterBoundary) {
    const std::string threeByte = "\xE5\xA5\xBD";
    std::string seven;
    for (int i = 0; i < 7; ++i)
        seven += threeByte;
    EXPECT_EQ(PromoViewKit::labelOf("exactly18bytes...."), "exactly18bytes....");
    EXPECT_EQ(PromoViewKit::labelOf("nineteen-bytes-long"), "nineteen-bytes-lon");
    EXPECT_EQ(PromoViewKit::labelOf(seven), seven.substr(0, 18));
    EXPECT_EQ(PromoViewKit::labelOf("ab" + seven), "ab" + seven.substr(0, 15));
}

// On a station the banner hides while the panel is open and comes back when it closes: the
// banner's hold must not count the panel that is leaving.
TEST_F(CaiNiXiHuanViewTest, TheBannerHidesWhileThePanelIsOpenAndComesBackAfter) {
    promo_service::loadAll(game, 1, 1, 8);
    LumoScreenManager::getInstance()->changeScene(SCENE_SAUNA, false);
    game.advance(1.5f);
    // Start-up and the scene change may already have called these, so the test compares
    // differences and not totals.
    const size_t shows = game.javaCalls("showBanner");
    const size_t hides = game.javaCalls("hideBanner");
    CaiNiXiHuanView::openOnUiLayer();
    game.advance(1);
    // Exactly one more after a whole second: an open panel must not hide the banner again and
    // again.
    EXPECT_EQ(game.javaCalls("hideBanner"), hides + 1);
    close();
    game.advance(0.6f);
    ASSERT_EQ(panel(), nullptr);
    EXPECT_EQ(game.javaCalls("showBanner"), shows + 1);
}

}  // namespace
