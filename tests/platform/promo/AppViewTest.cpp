// The more-apps page as the player meets it: opened over the game with the lists loaded, icons
// appearing, badges, taps and drags, and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"
#include "engine/ui/ScrollArea.h"
#include "framework/managers/LumoScreenManager.h"
#include "platform/promo/AppManager.h"
#include "platform/promo/AppView.h"
#include "platform/promo/TuiChuView.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PromoService.h"

namespace {

// Googletest builds a new fixture object for each test, so every test launches its own game in
// SetUp and then opens the page itself. The helpers read the node tree afresh at each call,
// because slots turn up and become visible while the tests advance time.
class AppViewTest : public ::testing::Test {
  protected:
    // Both Java methods are defined before the launch, so a call made while the game starts would
    // already find them.
    void SetUp() override {
        game.java().defineVoidString(eng::javaHelperClassPath(), "onApp");
        game.defineJavaVoid("hideBanner");
        game.launch();
        game.http().failTo("http_yinsizhengce", "not here");
    }
    // ASSERT_NE needs a function returning void, so a null page is only recorded as a failure here
    // and is still returned to the caller.
    AppView* open() {
        AppView* page = AppView::openOnRunningScene();
        EXPECT_NE(page, nullptr);
        return page;
    }
    // The index is zero-based and unchecked, so it must be below the number of children: slot 0 is
    // named X1, slot 7 belongs to the eighth icon.
    eng::Node* xinSlot(AppView* page, size_t i) {
        return page->findUINode("gundong/xin")->getChildren()[i];
    }
    // Flattens the rows in child order. With four slots to a row, index 19 is the last slot of the
    // fifth row. Before any row exists the result is empty.
    std::vector<eng::Node*> gridSlots(AppView* page) {
        std::vector<eng::Node*> slots;
        for (eng::Node* row : page->findUINode("gundong/gengduo")->getChildren()) {
            for (eng::Node* slot : row->getChildByName("gengduo")->getChildren())
                slots.push_back(slot);
        }
        return slots;
    }
    // Goes by visibility and not by the size of the list, so a slot that exists but is still
    // hidden does not count.
    size_t shown(const std::vector<eng::Node*>& slots) {
        return static_cast<size_t>(
            std::count_if(slots.begin(), slots.end(), [](eng::Node* n) { return n->isVisible(); }));
    }
    std::vector<eng::Node*> xinSlots(AppView* page) {
        return page->findUINode("gundong/xin")->getChildren();
    }
    GameHarness game{GameHarness::withConsent()};
};

TEST_F(AppViewTest, TheFirstPageFadesIconsInOneByOneAndALaterOneShowsCachedIconsAtOnce) {
    promo_service::loadAll(game, 3, 8, 20);
    AppView* page = open();
    eng::Node* spinner = page->getUINode()->getChildByName("app_loading");
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isVisible());
    game.advance(0.45f);
    EXPECT_EQ(shown(xinSlots(page)), 0u);
    // One icon a frame (the 0.01 s step), each fading in.
    size_t count = 0;
    // The limit of 60 frames, one second, ends the loop if icons stop coming; the check for 8
    // after it then fails instead of the test hanging.
    int frames = 0;
    while (count < 8 && frames < 60) {
        game.advance(1.0f / 60);
        ++frames;
        const size_t now = shown(xinSlots(page));
        // A frame may add no icon or one: after 3 shown, 4 passes and 5 fails.
        ASSERT_LE(now, count + 1);
        if (now == 1) {
            EXPECT_EQ(xinSlot(page, 0)->getName(), "X1");
            EXPECT_LT(xinSlot(page, 0)->getChildByName("name")->getOpacity(), 255);
        }
        count = now;
    }
    EXPECT_EQ(count, 8u);
    // Time for the grid to fill as well: 20 icons at four a row give the 5 rows expected next.
    game.advance(1.5f);
    EXPECT_EQ(page->getGridRows(), 5);
    EXPECT_EQ(shown(gridSlots(page)), 20u);
    EXPECT_EQ(gridSlots(page)[19]->getName(), "H20");
    EXPECT_TRUE(page->getCanScroll());

    ASSERT_TRUE(game.engine().tapNode("app_view/apps_shu_close/close"));
    game.advance(0.85f);
    EXPECT_EQ(game.scene()->getChildByName("app_view"), nullptr);
    // Closing the first visit leaves this flag false, and the second opening below therefore takes
    // the quicker path.
    EXPECT_FALSE(AppManager::getInstance()->getisFirst());

    AppView* later = open();
    game.advance(1.0f / 60);
    EXPECT_EQ(shown(xinSlots(later)), 8u);
    EXPECT_EQ(xinSlot(later, 7)->getChildByName("name")->getOpacity(), 255);
    EXPECT_TRUE(gridSlots(later).empty());
    // The top icons are there after one frame, but the grid still waits: nothing at about 0.32 s
    // after opening, the first row of four by about 0.37 s.
    game.advance(0.3f);
    EXPECT_TRUE(gridSlots(later).empty());
    game.advance(0.05f);
    EXPECT_EQ(shown(gridSlots(later)), 4u);
}

TEST_F(AppViewTest, BadgesFollowThePatternRowAndTheHotIndicesAndNeverTheFirstSlot) {
    promo_service::loadAll(game, 1, 8, 20);
    AppManager* apps = AppManager::getInstance();
    AppView* page = open();
    game.advance(4);
    // badgePattern picks one row of slot indices. Pattern 0 puts badges on slots 1, 4 and 6; its
    // 11 matches nothing, as only eight icons are loaded. No row holds 0, which keeps the first
    // slot bare.
    const int table[6][4] = {{1, 4, 6, 11}, {2, 5, 8, 12},  {3, 6, 8, 11},
                             {1, 3, 5, 10}, {2, 4, 10, 12}, {3, 5, 7, 10}};
    for (int j = 0; j < 8; ++j) {
        const bool expected = std::count(std::begin(table[apps->badgePattern]),
                                         std::end(table[apps->badgePattern]), j);
        EXPECT_EQ(xinSlot(page, static_cast<size_t>(j))->getChildByName("badge") != nullptr,
                  expected)
            << j;
    }
    const std::vector<eng::Node*> grid = gridSlots(page);
    // Asserted, not just expected, because the loop below indexes 20 slots without a check.
    ASSERT_EQ(grid.size(), 20u);
    for (int k = 0; k < 20; ++k) {
        const bool expected =
            std::count(std::begin(apps->Bottom_New), std::end(apps->Bottom_New), k);
        EXPECT_EQ(grid[static_cast<size_t>(k)]->getChildByName("badge") != nullptr, expected) << k;
    }
}

TEST_F(AppViewTest, ATapOpensTheAppAndADragScrollsAndOpensNothing) {
    promo_service::loadAll(game, 1, 8, 20);
    AppView* page = open();
    game.advance(4);
    eng::Node* slot = xinSlot(page, 2);
    const eng::Vec2 at = eng::EngineHarness::worldCentre(slot);
    eng::EngineHarness& engine = game.engine();
    engine.touchBegin(1, at);
    // The finger lifts 15 units off on both axes, about 21 in all, and this still counts as a tap.
    // Slot 2 is the third app, hence id=3.
    engine.touchEnd(1, at + eng::Vec2(15, -15));
    ASSERT_EQ(game.javaCalls("onApp"), 1u);
    EXPECT_EQ(*game.java().getCallsTo("onApp")[0].argument,
              "https://store.test/app?id=3&package=org.test.x3");

    const float before = slot->getWorldPosition().y;
    engine.drag({at, at + eng::Vec2(0, 120)}, 0.3f);
    EXPECT_EQ(game.javaCalls("onApp"), 1u);
    // The bound is 100 for a drag of 120, which leaves room for some travel that does not move the
    // list.
    EXPECT_GT(slot->getWorldPosition().y, before + 100);

    // A cancelled touch counts as a release: a press near its start is a tap on the grid.
    eng::Node* hot = gridSlots(page)[0];
    // Measured after the drag, since the list has moved and earlier positions no longer hold.
    const eng::Vec2 hotAt = eng::EngineHarness::worldCentre(hot);
    engine.touchBegin(2, hotAt);
    engine.touchCancel(2, hotAt);
    ASSERT_EQ(game.javaCalls("onApp"), 2u);
    EXPECT_NE(game.java().getCallsTo("onApp")[1].argument->find("org.test.h1"), std::string::npos);
}

// A finger on the close button and one on the list: the first finger down is the press.
TEST_F(AppViewTest, OfTwoFingersOnCloseAndOnTheListOnlyTheFirstOneActs) {
    promo_service::loadAll(game, 1, 8, 20);
    AppView* page = open();
    game.advance(4);
    eng::Node* close = game.engine().find("app_view/apps_shu_close/close");
    eng::Node* slot = xinSlot(page, 2);
    game.touchDown(1, slot);
    game.touchDown(2, close);
    game.touchUp(2);
    game.touchUp(1);
    EXPECT_EQ(game.javaCalls("onApp"), 1u);
    // Closing takes time, so the page would still be found right after the release even if it had
    // begun to close. The wait makes its presence mean something.
    game.advance(0.9f);
    ASSERT_NE(game.scene()->getChildByName("app_view"), nullptr);

    // The same two fingers in the other order: now close is pressed first, so the page goes and
    // the call count stays at 1.
    game.touchDown(3, close);
    game.touchDown(4, slot);
    game.touchUp(3);
    game.touchUp(4);
    EXPECT_EQ(game.javaCalls("onApp"), 1u);
    game.advance(0.9f);
    EXPECT_EQ(game.scene()->getChildByName("app_view"), nullptr);
}

TEST_F(AppViewTest, WithoutMoreContentThanTheScreenADragDoesNotMoveTheList) {
    promo_service::loadAll(game, 1, 4, 4);
    AppView* page = open();
    game.advance(3);
    EXPECT_FALSE(page->getCanScroll());
    eng::Node* slot = xinSlot(page, 0);
    const eng::Vec2 at = eng::EngineHarness::worldCentre(slot);
    game.engine().drag({at, at + eng::Vec2(0, 120)}, 0.3f);
    EXPECT_FLOAT_EQ(slot->getWorldPosition().y, at.y);
    // A drag is no tap even when the list cannot move, so the slot under the finger opens nothing.
    EXPECT_EQ(game.javaCalls("onApp"), 0u);
}

TEST_F(AppViewTest, ThePageWaitsForTheListsAndForAMissingIconUnderTheSpinner) {
    promo_service::loadAll(game, 1, 3, 4, false);
    // Clears the first-visit flag, so icons are not held back by the one-by-one opening and only
    // the missing images delay them.
    AppManager::getInstance()->setisFirst(false);
    AppView* page = open();
    eng::Node* spinner = page->getUINode()->getChildByName("app_loading");
    game.advance(1);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(shown(xinSlots(page)), 0u);
    // The page asked for the first icon itself; once it arrives the row goes on to the next one.
    ASSERT_NE(game.http().findOpen("xin_X1"), nullptr);
    game.http().respondTo("xin_X1", 200, promo_service::png(6, 6));
    game.advance(0.1f);
    EXPECT_EQ(shown(xinSlots(page)), 1u);
    EXPECT_TRUE(spinner->isVisible());
    promo_service::answerIcons(game);
    // No time is advanced here after answerIcons, so the icons have to be visible by the time it
    // returns.
    EXPECT_EQ(shown(xinSlots(page)), 3u);
    EXPECT_EQ(shown(gridSlots(page)), 4u);
    EXPECT_FALSE(spinner->isVisible());
}

TEST_F(AppViewTest, OverTheExitDialogThePageIsAskedFirstAndClosingItKeepsTheBannerHidden) {
    promo_service::loadAll(game, 3, 2, 2);
    game.defineJavaVoid("showBanner");
    LumoScreenManager::getInstance()->changeScene(SCENE_SAUNA, false);
    game.advance(1);
    // Without the dialog the priority is -9. Over the dialog it is -11 further down: the lower
    // number is asked first.
    EXPECT_EQ(open()->getTouchPriority(), -9);
    game.advance(1);
    game.engine().tapNode("app_view/apps_shu_close/close");
    game.advance(0.9f);
    ASSERT_EQ(game.scene()->getChildByName("app_view"), nullptr);

    game.pressBack();
    game.advance(0.6f);
    // Counted once the dialog is up, so the one extra call expected below comes from opening the
    // page.
    const size_t hides = game.javaCalls("hideBanner");
    AppView* page = open();
    EXPECT_EQ(page->getTouchPriority(), -11);
    EXPECT_EQ(page->getName(), "app_view");
    EXPECT_EQ(game.javaCalls("hideBanner"), hides + 1);
    game.advance(1);

    // A press on the dialog's close button under the page is the page's.
    game.engine().tapNode("tuichu_view/tuichu_shu/close");
    game.advance(0.6f);
    // 0.6 s is enough for the dialog to close, as the end of the test shows, so finding it here
    // means the press never reached it.
    ASSERT_NE(game.scene()->getChildByName("tuichu_view"), nullptr);

    const size_t shows = game.javaCalls("showBanner");
    game.engine().tapNode("app_view/apps_shu_close/close");
    game.advance(0.9f);
    EXPECT_EQ(game.scene()->getChildByName("app_view"), nullptr);
    EXPECT_EQ(game.javaCalls("showBanner"), shows);
    // Closing the dialog then asks for the banner again.
    game.engine().tapNode("tuichu_view/tuichu_shu/close");
    game.advance(0.6f);
    EXPECT_EQ(game.scene()->getChildByName("tuichu_view"), nullptr);
    EXPECT_EQ(game.javaCalls("showBanner"), shows + 1);
}

}  // namespace
