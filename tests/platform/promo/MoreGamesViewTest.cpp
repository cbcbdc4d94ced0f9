// The more-games buttons of the title screen and the HUD, and the apps popping out of the title's.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "platform/bridge/LumoJavaCallbacks.h"
#include "platform/promo/AddMoreView.h"
#include "platform/promo/AppManager.h"
#include "platform/promo/AppView.h"
#include "platform/promo/MoreGamesBtnView.h"
#include "platform/promo/MoreGamesView.h"
#include "platform/promo/PromoViewKit.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PromoService.h"

namespace {

// Covers the two buttons that lead to the app page, one on the title screen and one on the HUD,
// and the three app icons that pop out of the title's. A test that needs apps serves the lists
// first, then calls openTitle, then advances past the one-second delay before the button slides
// in. The helpers for the button, the pop-out and its slots all go through the title view that
// openTitle finds, so they can't be used before it. Presses are judged by the recorded onApp calls
// and by whether app_view is in the scene.
class MoreGamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game.java().defineVoidString(eng::javaHelperClassPath(), "onApp");
        game.launch();
        game.http().failTo("http_yinsizhengce", "not here");
    }
    void openTitle() {
        LumoScreenManager::getInstance()->changeScene(SCENE_HOME, false);
        // Long enough for the title screen to be built, yet well short of the second after which
        // its button appears, so a test can still see it hidden.
        game.advance(0.05f);
        for (eng::Node* node : LumoMainLayer::getInstance()->getUINode()->getChildren()) {
            if (auto* view = dynamic_cast<MoreGamesView*>(node))
                title = view;
        }
        ASSERT_NE(title, nullptr);
    }
    eng::Sprite* button() const {
        return static_cast<eng::Sprite*>(title->findUINode("moregames"));
    }
    // The pop-out is a child of the button picture, so an icon press also falls within the
    // button's own subtree and the two have to be told apart.
    AddMoreView* popOut() const {
        return static_cast<AddMoreView*>(button()->getChildByName("addMoreView"));
    }
    // Returned by value: the vector is a copy, but the nodes are the live ones. Index 0 is the new
    // game's slot, 1 and 2 are the hot ones.
    std::vector<eng::Node*> slots() const { return popOut()->findUINode("root")->getChildren(); }
    bool pageOpen() const { return game.scene()->getChildByName("app_view") != nullptr; }

    GameHarness game{GameHarness::withConsent()};
    // Not owned: the view belongs to the title screen and the pointer is stale once that screen
    // goes. It stays null in tests that never call openTitle.
    MoreGamesView* title = nullptr;
};

TEST_F(MoreGamesTest, TheIconCyclesThroughSevenPicturesSharedByBothButtons) {
    auto* hud =
        dynamic_cast<MoreGamesBtnView*>(LumoButtonLayer::getInstance()->getMoreGamesBtnView());
    ASSERT_NE(hud, nullptr);
    auto* hudIcon = static_cast<eng::Sprite*>(hud->findUINode("moregames/icon"));
    EXPECT_EQ(hudIcon->getFile().find("moregames/1.png") != std::string::npos, true);
    EXPECT_FLOAT_EQ(hud->findUINode("moregames")->getScale(), 0.4f);
    // The HUD's button alone: one step every 0.75 s, 7 back to 1.
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i) {
        game.advance(0.75f);
        seen.push_back(MoreGamesView::getIconNumber());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6, 7, 1, 2}));
    EXPECT_NE(hudIcon->getFile().find("moregames/2.png"), std::string::npos);

    // With the title's button too, each tick of either advances the shared number.
    openTitle();
    auto* titleIcon = static_cast<eng::Sprite*>(title->findUINode("moregames/icon"));
    // A newly opened title icon shows picture 1, although the HUD's eighth step left the shared
    // number at 2.
    EXPECT_NE(titleIcon->getFile().find("moregames/1.png"), std::string::npos);
    const int before = MoreGamesView::getIconNumber();
    game.advance(1.5f);
    // Two buttons ticking twice each in 1.5 s make four steps. The number runs from 1 to 7, so it
    // is shifted to 0-based for the modulo: 2 becomes (1 + 4) % 7 + 1 = 6, and 5 wraps to 2.
    EXPECT_EQ(MoreGamesView::getIconNumber(), (before - 1 + 4) % 7 + 1);
}

TEST_F(MoreGamesTest, TheTitleButtonComesInAfterASecondAndThreeAppsPopOutAndWobble) {
    promo_service::loadAll(game, 1, 3, 5);
    openTitle();
    EXPECT_FALSE(button()->isVisible());
    EXPECT_FALSE(game.tap(eng::EngineHarness::worldCentre(button())));  // hidden: not pressable
    game.advance(1.0f);
    ASSERT_TRUE(button()->isVisible());
    // Visible but still left of the screen's edge, so the slide-in is under way.
    EXPECT_LT(button()->getWorldPosition().x, 0);
    // Pressable while it slides in; released elsewhere it still opens the page.
    eng::EngineHarness& engine = game.engine();
    engine.touchBegin(1, eng::EngineHarness::worldCentre(button()));
    engine.touchEnd(1, {600, 900});
    EXPECT_TRUE(pageOpen());
    // Taken away by hand, so the page is not left over the title screen for the rest of the test.
    game.scene()->getChildByName("app_view")->removeFromParent();

    game.advance(0.6f);
    EXPECT_TRUE(popOut()->isVisible());
    std::set<std::string> hot;
    ASSERT_EQ(slots().size(), 3u);
    // The first letter of a name tells its list: X for new games, H for hot ones.
    EXPECT_EQ(slots()[0]->getName().substr(0, 1), "X");
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(slots()[i]->getName().substr(0, 1), "H");
        hot.insert(slots()[i]->getName());
    }
    EXPECT_EQ(hot.size(), 2u);
    for (eng::Node* slot : slots())
        EXPECT_EQ(slot->getChildByName("app_loading"), nullptr);
    // Each wobbles once every 3.5 s, one second after the one before.
    std::vector<std::vector<double>> starts(3);
    std::vector<bool> was(3, false);
    // Eight seconds hold two starts for each slot whatever its phase: with a 3.5 s period the
    // first comes by 3.5 s and the second by 7 s.
    for (int frame = 0; frame < 60 * 8; ++frame) {
        game.advance(1.0f / 60);
        for (size_t i = 0; i < 3; ++i) {
            const bool turned = slots()[i]->getRotation() != 0;
            const double now = eng::Engine::getInstance().getTotalTime();
            // The swing passes 0 on its way from 10 to -10 degrees: that is no new wobble.
            if (turned && !was[i] && (starts[i].empty() || now - starts[i].back() > 1))
                starts[i].push_back(now);
            was[i] = turned;
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_GE(starts[i].size(), 2u) << i;
        EXPECT_NEAR(starts[i][1] - starts[i][0], 3.5, 0.05) << i;
    }
    // Recording may begin in mid-cycle, so the later slot can be seen first. Adding a period
    // before the modulo handles both orders: starts at 3.2 and 0.7 give -2.5 + 3.5 = 1, and starts
    // at 0.7 and 1.7 give 4.5 % 3.5 = 1.
    EXPECT_NEAR(std::fmod(starts[1][0] - starts[0][0] + 3.5, 3.5), 1.0, 0.05);
    EXPECT_NEAR(std::fmod(starts[2][0] - starts[1][0] + 3.5, 3.5), 1.0, 0.05);
}

TEST_F(MoreGamesTest, APressWithinTheCircleOrOnThePressAreaOpensThatAppNeverThePage) {
    promo_service::loadAll(game, 1, 3, 5);
    openTitle();
    game.advance(2);
    eng::Node* slot = slots()[1];
    eng::Node* parent = slot->getParent();
    const eng::Vec2 centre = slot->getPosition();
    // The offsets are in the slot parent's space, where its position is given, while the hit test
    // takes world points.
    auto world = [parent](const eng::Vec2& local) { return parent->convertToWorldSpace(local); };
    AddMoreView* view = popOut();
    struct Row {
        float dx;
        float dy;
        bool hit;
    };
    // The 150 passed below is a diameter, so the radius is 75 and the rim itself is a miss. On the
    // diagonal 53,53 lies 74.95 away and hits, 54,54 lies 76.4 away and misses.
    for (const Row& row : {Row{0, 0, true}, Row{74.9f, 0, true}, Row{75, 0, false},
                           Row{0, -75, false}, Row{53, 53, true}, Row{54, 54, false}}) {
        EXPECT_EQ(view->getIsClickNodeCircle(slot, world(centre + eng::Vec2(row.dx, row.dy)), 150),
                  row.hit)
            << row.dx << "," << row.dy;
    }
    EXPECT_FALSE(view->getIsClickNodeCircle(nullptr, world(centre), 150));
    // A fully transparent slot must not take presses even at its centre; the opacity is put back
    // for the taps that follow.
    slot->setOpacity(0);
    EXPECT_FALSE(view->getIsClickNodeCircle(slot, world(centre), 150));
    slot->setOpacity(255);

    // A press outside the picture but inside the circle opens the app.
    ASSERT_TRUE(game.tap(world(centre + eng::Vec2(0, 70))));
    ASSERT_EQ(game.javaCalls("onApp"), 1u);
    const APP_TYPE* app =
        PromoViewKit::findByName(AppManager::getInstance()->huobaoApps, slot->getName());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(*game.java().getCallsTo("onApp")[0].argument, app->app_link);
    // So does its press area; neither opens the page.
    eng::Node* area = view->findUINode("anzhuang_root")->getChildByTag(slot->getTag());
    ASSERT_TRUE(game.tapNode(area));
    EXPECT_EQ(game.javaCalls("onApp"), 2u);
    EXPECT_FALSE(pageOpen());
    // The new-list app of slot 0 is found in the new list.
    ASSERT_TRUE(game.tapNode(slots()[0]));
    EXPECT_NE(game.java().getCallsTo("onApp")[2].argument->find("org.test.x"), std::string::npos);
    EXPECT_FALSE(pageOpen());

    // The button picture away from every icon opens the page.
    const eng::Size& box = button()->getContentSize();
    ASSERT_TRUE(game.tap(button()->convertToWorldSpace({box.width * 0.1f, box.height * 0.1f})));
    EXPECT_TRUE(pageOpen());
    EXPECT_EQ(game.javaCalls("onApp"), 3u);
}

TEST_F(MoreGamesTest, AllNewGamesInstalledLeavesTheFirstSlotHiddenAndFillsTheOtherTwo) {
    LumoJavaCallbacks::setAppList("org.test.x1,org.test.x2");
    promo_service::answerList(game, AppManager::kXinTag, promo_service::apps("X", 2));
    promo_service::answerList(game, AppManager::kHuoBaoTag, promo_service::apps("H", 4));
    promo_service::answerList(game, AppManager::kTuiChuTag, promo_service::apps("T", 1));
    // The loaded flag tells an answered list that ended up empty, both its games being installed,
    // from one that never arrived.
    ASSERT_TRUE(AppManager::getInstance()->xinLoaded);
    ASSERT_TRUE(AppManager::getInstance()->xinApps.empty());
    promo_service::answerIcons(game);
    openTitle();
    game.advance(2);
    EXPECT_FALSE(slots()[0]->isVisible());
    EXPECT_TRUE(slots()[1]->isVisible());
    EXPECT_TRUE(slots()[2]->isVisible());
    // A press on slot 0's area finds no app.
    game.tapNode(popOut()->findUINode("anzhuang_root")->getChildByTag(slots()[0]->getTag()));
    EXPECT_EQ(game.javaCalls("onApp"), 0u);
}

TEST_F(MoreGamesTest, WithoutTheListsThePopOutWaitsEmptyAndTheButtonStillOpensThePage) {
    openTitle();
    game.advance(2);
    EXPECT_TRUE(popOut()->isVisible());
    // The pop-out itself is shown without any list; it is the slots that stay hidden until they
    // have an app.
    for (eng::Node* slot : slots())
        EXPECT_FALSE(slot->isVisible());
    ASSERT_TRUE(game.tapNode(button()));
    EXPECT_TRUE(pageOpen());
}

TEST_F(MoreGamesTest, TwoFingersOnTheButtonOpenOnePage) {
    openTitle();
    game.advance(2);
    // Both fingers are down before either lifts, so each release could open a page of its own.
    game.touchDown(1, button());
    game.touchDown(2, button());
    game.touchUp(1);
    game.touchUp(2);
    // Pages are counted by type, because a lookup by name would find one and miss a second.
    size_t pages = 0;
    for (eng::Node* node : game.scene()->getChildren())
        pages += dynamic_cast<AppView*>(node) != nullptr;
    EXPECT_EQ(pages, 1u);
}

TEST_F(MoreGamesTest, TheHudButtonOpensThePageOnAStation) {
    LumoScreenManager::getInstance()->changeScene(SCENE_MAKE_HAIR, false);
    game.advance(0.5f);
    // The HUD's button belongs to the button layer and not to the title screen, so this test needs
    // no openTitle.
    LumoBaseView* hud = LumoButtonLayer::getInstance()->getMoreGamesBtnView();
    ASSERT_TRUE(game.tapNode(hud->findUINode("moregames")));
    EXPECT_TRUE(pageOpen());
}

}  // namespace
