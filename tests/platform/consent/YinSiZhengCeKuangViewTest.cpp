// The policy text viewer and the title screen's policy button, driven by touches.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/EngineHarness.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/TextMetrics.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/consent/YinSiView.h"
#include "platform/consent/YinSiZhengCeKuangView.h"
#include "platform/consent/YinSiZhengCeManager.h"
#include "platform/consent/YinSiZhengCeShuPingView.h"
#include "platform/promo/AppView.h"
#include "platform/promo/PromoViewKit.h"
#include "screens/HomeView.h"
#include "tests/support/GameHarness.h"
#include "tests/support/PromoService.h"

namespace {

// Plays the opening, reading and closing of the policy text in a scripted game and checks nodes,
// positions, Java calls and sent requests. A test launches the game, answers the policy request
// before or after the viewer opens, and that order decides between text at once and a spinner that
// polls. The helpers look nodes up in the running scene and return borrowed pointers, which must
// not be used once the viewer has closed. The tag below picks the policy request in the transport,
// so it has to equal the one the game sends.
constexpr const char* kTag = "http_yinsizhengce";

// A policy long enough to scroll: 120 paragraphs.
std::string longPolicy() {
    // Each closing paragraph tag ends a line when the content is decoded, so this gives 120 lines.
    // The content holds no quotes or backslashes and can therefore be pasted into the JSON string
    // without escaping.
    std::string content;
    for (int i = 1; i <= 120; ++i)
        content += "<p>Paragraph " + std::to_string(i) + "</p>";
    return "{\"data\":{\"p_content\":\"" + content + "\"}}";
}

// The viewer is a direct child of the scene, so one level is searched. Null means that none is
// open, which the tests also use as proof that a close or a refused touch worked.
YinSiZhengCeKuangView* findViewer(GameHarness& game) {
    for (eng::Node* child : game.scene()->getChildren())
        if (auto* viewer = dynamic_cast<YinSiZhengCeKuangView*>(child))
            return viewer;
    return nullptr;
}

// Null until the policy text has arrived, because the scroll area is made together with the text.
eng::ScrollArea* scrollOf(YinSiZhengCeKuangView* viewer) {
    return dynamic_cast<eng::ScrollArea*>(viewer->getChildByName("scroll_view"));
}

eng::Node* closeOf(YinSiZhengCeKuangView* viewer) {
    return viewer->getCloseNode()->getChildByName("close");
}

// The consent dialog's link, once the dialog has opened.
YinSiZhengCeKuangView* openFromDialog(GameHarness& game) {
    // The dialog needs these frames to open before its link can be tapped.
    game.advance(0.5f);
    auto* dialog = dynamic_cast<YinSiView*>(LumoMainLayer::getInstance()->getUINode());
    // ASSERT macros return without a value and do not compile in a function that returns a
    // pointer, so the failure is recorded here and the null is returned by hand.
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
        return nullptr;
    game.tapNode(eng::EngineHarness::find(dialog->getUINode(), "di/yinsi_lianjie"));
    return findViewer(game);
}

// A failing ASSERT leaves only this helper, not the calling test. The frames afterwards let the
// engine hand the reply on before the caller looks at the screen.
void answerPolicy(GameHarness& game) {
    ASSERT_TRUE(game.http().respondTo(kTag, 200, longPolicy()));
    game.advance(0.05f);
}

// Walks one viewer through waiting, a failed request, a repeated request and the finished text.
// The request counts are what tell a poll that waits from a poll that sends.
TEST(YinSiZhengCeKuangView, OpenedBeforeTheReplySpinsAndPollsThenShowsTheTextFromItsTop) {
    GameHarness game;
    game.launch();
    YinSiZhengCeKuangView* viewer = openFromDialog(game);
    ASSERT_NE(viewer, nullptr);
    // Above all five root layers and the banner placeholders.
    EXPECT_EQ(game.scene()->getChildren().back(), viewer);
    eng::Node* spinner = viewer->getChildByName("video_loading");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getPosition(), eng::Vec2(340, 512));
    EXPECT_EQ(viewer->getChildByName("scroll_view"), nullptr);
    game.advance(1);
    // The spinner turns by about 45 degrees in a second; the tolerance of one degree takes up the
    // rounding to whole frames.
    EXPECT_NEAR(spinner->getRotation(), 45, 1);

    // The launch request is still on its way: the polls send nothing more.
    EXPECT_EQ(game.http().getRequests().size(), 1u);
    // It fails; the next poll asks again.
    ASSERT_TRUE(game.http().failTo(kTag, "timed out"));
    // The failure itself sends nothing. Right after it the count is still 1, and only a poll
    // within the next half second raises it to 2, which shows that polls are spaced out and not
    // run per frame.
    game.advance(0.05f);
    EXPECT_EQ(game.http().getRequests().size(), 1u);
    game.advance(0.5f);
    ASSERT_EQ(game.http().getRequests().size(), 2u);
    // A failed request leaves the viewer waiting, so the spinner has to survive it.
    EXPECT_NE(viewer->getChildByName("video_loading"), nullptr);

    answerPolicy(game);
    game.advance(0.5f);
    EXPECT_EQ(viewer->getChildByName("video_loading"), nullptr);
    eng::ScrollArea* scroll = scrollOf(viewer);
    ASSERT_NE(scroll, nullptr);
    auto* info = dynamic_cast<eng::TextBox*>(viewer->getUINode()->getChildByName("info"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getString(), YinSiZhengCeManager::getInstance()->getYinSiNeiRong());
    // The area is as high as the laid-out text plus 50 of padding, so it follows the length of the
    // policy.
    EXPECT_EQ(info->getTextAreaSize(), eng::Size(640, info->getRenderedSize().height + 50));
    // The view leaves the close bar free; the text starts at its top, just below the bar.
    EXPECT_EQ(scroll->getViewSize(), eng::Size(680, 1024 - 100));
    // The smallest offset is the one that shows the top of the text; scrolling towards the end
    // raises it to 0.
    EXPECT_EQ(scroll->getContentOffset(), scroll->getMinContainerOffset());
    // Node coordinates grow upwards, so the point at the full content height is the upper edge of
    // the text box.
    const float textTop = info->convertToWorldSpace({0, info->getContentSize().height}).y;
    // 924 is the screen height of 1024 less the 100 of the close bar. The text may start up to 50
    // below that edge but never behind the bar.
    EXPECT_LE(textTop, 924);
    EXPECT_GT(textTop, 924 - 50);
    // The polling is over.
    const size_t sent = game.http().getRequests().size();
    game.advance(2);
    EXPECT_EQ(game.http().getRequests().size(), sent);
}

// With the text already held by the manager, the viewer goes straight to the scroll area and makes
// no spinner.
TEST(YinSiZhengCeKuangView, OpenedAfterTheReplyShowsTheTextAtOnce) {
    GameHarness game;
    game.launch();
    answerPolicy(game);
    YinSiZhengCeKuangView* viewer = openFromDialog(game);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->getChildByName("video_loading"), nullptr);
    EXPECT_NE(scrollOf(viewer), nullptr);
    // A second is longer than the wait between polls, so a poll started by mistake would have had
    // time to send.
    game.advance(1);
    EXPECT_EQ(game.http().getRequests().size(), 1u);
    // The dialog stays beneath it.
    EXPECT_NE(dynamic_cast<YinSiView*>(LumoMainLayer::getInstance()->getUINode()), nullptr);
}

// Opening may hide the banner and closing may show it again, depending on the current scene. One
// game serves all the rows, so each row sets its scene, banner flag and layer position anew.
TEST(YinSiZhengCeKuangView, BannerCallsDependOnTheScene) {
    GameHarness game(GameHarness::withConsent());
    // The Java methods are defined before the launch so that calls made while the game starts
    // already find them.
    for (const char* method : {"hideBanner", "showBanner", "showSplash"})
        game.defineJavaVoid(method);
    game.launch();
    answerPolicy(game);
    struct Row {
        CURRENTSCENE scene;
        size_t hides, shows;  // Java calls while the viewer opens and closes
    };
    const Row rows[] = {
        {SCENE_NONE, 0, 0},
        {SCENE_LOGO, 0, 0},
        {SCENE_HOME, 1, 0},  // showBanner does nothing below the stations
        {SCENE_SAUNA, 1, 1},
    };
    for (const Row& row : rows) {
        LumoScreenManager::getInstance()->setCurrentScene(row.scene);
        LumoData::getInstance()->setBannerSuccess(true);
        // A start value other than 0 makes the return to 0 visible when the banner is hidden.
        LumoMainLayer::getInstance()->setPositionY(65);
        // The call counts run on over the whole game, so each row compares differences. For the
        // sauna, one hide and one show are added whatever earlier rows have left.
        const size_t hides = game.javaCalls("hideBanner");
        const size_t shows = game.javaCalls("showBanner");
        LumoSDKManager::onYinSiZhengCe();
        YinSiZhengCeKuangView* viewer = findViewer(game);
        ASSERT_NE(viewer, nullptr) << row.scene;
        EXPECT_EQ(game.javaCalls("hideBanner") - hides, row.hides) << row.scene;
        if (row.hides) {
            EXPECT_EQ(LumoMainLayer::getInstance()->getPositionY(), 0) << row.scene;
        }
        game.tapNode(closeOf(viewer));
        // The viewer has to be gone without a further frame, and before the next row, where
        // findViewer would otherwise return the old one.
        EXPECT_EQ(findViewer(game), nullptr) << row.scene;
        EXPECT_EQ(game.javaCalls("showBanner") - shows, row.shows) << row.scene;
    }
}

TEST(YinSiZhengCeKuangView, CloseBarLeavesTheStripAboveTheSafeArea) {
    struct Row {
        eng::Rect safeArea;
        float inset;
    };
    // The inset is what lies above the safe area: 34 + 946.5 = 980.5, which leaves 43.5 of 1024
    // and gives 43. The 34 below the safe area plays no part.
    const Row rows[] = {
        {{0, 0, 680, 1024}, 0}, {{0, 34, 680, 946.5f}, 43},  // cut to a whole number
    };
    for (const Row& row : rows) {
        // Every row runs a game in a process of its own, so no static state passes from one safe
        // area to the next. The returned code tells the parent where it stopped: 2 without a
        // viewer, 3 without a strip, 0 at the end.
        const int code = runInChildProcess([&] {
            GameHarness::Options options;
            options.safeArea = row.safeArea;
            GameHarness game(options);
            game.launch();
            answerPolicy(game);
            YinSiZhengCeKuangView* viewer = openFromDialog(game);
            if (!viewer)
                return 2;
            EXPECT_EQ(viewer->getCloseNode()->getPositionY(), -row.inset);
            eng::Node* strip = nullptr;
            // The strip has no name and is recognised as the unnamed sprite among the viewer's
            // direct children. Another unnamed sprite added there later would be taken instead,
            // since the last match wins.
            for (eng::Node* child : viewer->getChildren()) {
                if (dynamic_cast<eng::Sprite*>(child) && child->getName().empty())
                    strip = child;
            }
            EXPECT_NE(strip, nullptr);
            if (!strip)
                return 3;
            // For an inset of 43 the strip reaches from 981 to 1024. For an inset of 0 it still
            // exists, with no height.
            EXPECT_EQ(strip->getBoundingBox(), eng::Rect(0, 1024 - row.inset, 680, row.inset));
            // The strip and the close bar both come off the view: 1024 - 43 - 100 = 881.
            EXPECT_EQ(scrollOf(viewer)->getViewSize(), eng::Size(680, 1024 - row.inset - 100));
            return 0;
        });
        EXPECT_EQ(code, 0) << row.inset;
    }
}

TEST(YinSiZhengCeKuangView, DragsScrollWithinTheEndsAndCloseActsOnRelease) {
    GameHarness game;
    game.launch();
    answerPolicy(game);
    YinSiZhengCeKuangView* viewer = openFromDialog(game);
    ASSERT_NE(viewer, nullptr);
    eng::ScrollArea* scroll = scrollOf(viewer);
    ASSERT_NE(scroll, nullptr);
    // The offset runs from this negative value up to 0. The check below makes sure that the first
    // drag of 300 stays clear of the far end.
    const float top = scroll->getMinContainerOffset().y;
    ASSERT_LT(top, -1000);

    game.engine().drag({{340, 300}, {340, 600}}, 0.3f);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, top + 300);

    // Past either end the text stops at the end, during the drag and after it.
    auto dragAndWatch = [&](float fromY, float toY) {
        eng::EngineHarness& engine = game.engine();
        engine.touchBegin(7, {340, fromY});
        // Twenty moves of 40 units each cover the 800 of a drag, and the limits are checked after
        // every move because an overshoot during the drag could be gone by its end.
        for (int k = 1; k <= 20; ++k) {
            engine.touchMove(7, {340, fromY + (toY - fromY) * k / 20});
            EXPECT_GE(scroll->getContentOffset().y, top);
            EXPECT_LE(scroll->getContentOffset().y, 0);
        }
        engine.touchEnd(7, {340, toY});
        // Half a second of frames would reveal any movement that goes on after the release.
        game.advance(0.5f);
    };
    dragAndWatch(100, 900);
    dragAndWatch(100, 900);
    // The first drag gave 300 and these two gave 800 each, with no extra glide. The small
    // tolerance covers the sum of many float steps.
    EXPECT_NEAR(scroll->getContentOffset().y, top + 300 + 1600, 0.01);
    for (int i = 0; i < 4; ++i)
        dragAndWatch(100, 900);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, 0);
    for (int i = 0; i < 8; ++i)
        dragAndWatch(900, 100);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, top);

    // A touch that starts on "close" scrolls nothing and closes wherever it ends.
    eng::WeakPtr<eng::Node> alive(viewer);
    // The position is read before the touch because the node no longer exists after the release.
    const eng::Vec2 close = GameHarness::worldCentre(closeOf(viewer));
    game.engine().touchBegin(8, close);
    game.engine().touchMove(8, {340, 300});
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, top);
    game.engine().touchEnd(8, {340, 300});
    // The weak pointer is empty only when the viewer has been destroyed, not merely detached. From
    // here on the raw viewer and scroll pointers are dangling.
    EXPECT_FALSE(alive);
}

// A policy near the client's limit is laid out over the frames after the tap: the view stays
// where the player put it while the scroll range is corrected, the range ends up that of the
// whole text, and its last line can be scrolled into view.
TEST(YinSiZhengCeKuangView, ALongPolicyKeepsItsPlaceWhileLaidOutAndScrollsToItsEnd) {
    GameHarness game;
    game.launch();
    std::string content;
    for (int i = 1; content.size() < 900 * 1024; ++i)
        content += "<p>Paragraph " + std::to_string(i) +
                   " of the policy, long enough to wrap in the viewer's width at least once, "
                   "so its lines are many.</p>";
    ASSERT_TRUE(game.http().respondTo(kTag, 200, "{\"data\":{\"p_content\":\"" + content + "\"}}"));
    game.advance(0.05f);
    YinSiZhengCeKuangView* viewer = openFromDialog(game);
    ASSERT_NE(viewer, nullptr);
    eng::ScrollArea* scroll = scrollOf(viewer);
    ASSERT_NE(scroll, nullptr);
    auto* info = dynamic_cast<eng::TextBox*>(viewer->getUINode()->getChildByName("info"));
    ASSERT_NE(info, nullptr);
    // Decoding drops seven characters of tags per paragraph and adds one line break, so the text
    // comes out shorter than the 900 KiB sent but stays above 800.
    ASSERT_GT(info->getString().size(), 800u * 1024);
    // The text must still be unfinished here, or the frames below would test nothing.
    EXPECT_FALSE(info->isLayoutComplete());
    // The content height grows while the layout goes on, so the upper edge is worked out afresh at
    // each call.
    const auto textTop = [&] {
        return info->convertToWorldSpace({0, info->getContentSize().height}).y;
    };
    const float opened = textTop();
    EXPECT_LE(opened, 924);

    game.engine().drag({{340, 300}, {340, 600}}, 0.3f);
    const float dragged = textTop();
    EXPECT_NEAR(dragged, opened + 300, 0.5);
    // At most 200 frames are allowed, and the check after the loop tells a finished layout from a
    // used-up limit. The ASSERT stops at the first frame in which the text jumps.
    for (int i = 0; i < 200 && !info->isLayoutComplete(); ++i) {
        game.advance(1 / 60.0f);
        ASSERT_NEAR(textTop(), dragged, 0.5) << "frame " << i;
    }
    ASSERT_TRUE(info->isLayoutComplete());

    // The same text laid out in one go, at the same font size and width, is the measure for the
    // layout spread over frames.
    const eng::TextLayout whole = eng::TextMetrics::current().layout(
        info->getString(), info->getFontSize(), YinSiZhengCeKuangView::kTextWidth);
    EXPECT_EQ(info->getLayout().lines.size(), whole.lines.size());
    EXPECT_EQ(info->getTextAreaSize(),
              eng::Size(YinSiZhengCeKuangView::kTextWidth,
                        whole.size.height + YinSiZhengCeKuangView::kTextPadding));
    // The text is measured in its own units and the scroll range in those of the view, hence the
    // scale. A quarter of the screen height, 256, is added as room.
    const float scale = viewer->getUINode()->getScaleX();
    EXPECT_FLOAT_EQ(
        scroll->getContentSize().height,
        (whole.size.height + YinSiZhengCeKuangView::kTextPadding) * scale + 1024 * 0.25f);

    // At the end the last line shows inside the view.
    scroll->setContentOffset(scroll->getMaxContainerOffset());
    // Lines run down from the upper edge of the box. Going down by the whole text height reaches
    // the bottom of the last line, and one line height back up gives its top.
    const float lastTop = info->convertToWorldSpace({0, info->getContentSize().height -
                                                            whole.size.height + whole.lineHeight})
                              .y;
    EXPECT_GT(lastTop - whole.lineHeight * scale, 0);
    EXPECT_LT(lastTop, scroll->getViewSize().height);
}

// Null when the title screen is not the current UI node after the change of scene.
HomeView* openHome(GameHarness& game) {
    LumoScreenManager::getInstance()->changeScene(SCENE_HOME, false);
    game.advance(0.1f);
    return dynamic_cast<HomeView*>(LumoMainLayer::getInstance()->getUINode());
}

// The button hangs on the screen node itself, not on its UI node.
YinSiZhengCeShuPingView* policyButtonOf(HomeView* home) {
    for (eng::Node* child : home->getChildren())
        if (auto* button = dynamic_cast<YinSiZhengCeShuPingView*>(child))
            return button;
    return nullptr;
}

TEST(YinSiZhengCeShuPingView, TheTitleScreenButtonOpensTheViewer) {
    GameHarness game(GameHarness::withConsent());
    game.defineJavaVoid("hideBanner");
    game.launch();
    answerPolicy(game);
    HomeView* home = openHome(game);
    ASSERT_NE(home, nullptr);
    YinSiZhengCeShuPingView* button = policyButtonOf(home);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getLocalZOrder(), 2);
    EXPECT_EQ(button->getPositionY(), 25);
    eng::Node* variants = button->getUINode()->getChildByName("yinsizhengce");
    ASSERT_NE(variants, nullptr);
    eng::Node* shown = nullptr;
    // Of the variants only the one tagged 1 may be visible, and that one is the target of the taps
    // below.
    for (eng::Node* variant : variants->getChildren()) {
        EXPECT_EQ(variant->isVisible(), variant->getTag() == 1);
        shown = variant->getTag() == 1 ? variant : shown;
    }
    ASSERT_NE(shown, nullptr);

    // Pressed on the button and released beside it: nothing.
    const eng::Vec2 centre = GameHarness::worldCentre(shown);
    // The press starts on the button and the release lies 300 above it, so this shows that the
    // release position counts as well.
    game.engine().touchBegin(3, centre);
    game.engine().touchEnd(3, {centre.x, centre.y + 300});
    EXPECT_EQ(findViewer(game), nullptr);

    const size_t sounds = game.audio().getEffects().size();
    const size_t hides = game.javaCalls("hideBanner");
    EXPECT_TRUE(game.tapNode(shown));
    ASSERT_NE(findViewer(game), nullptr);
    // Guards the call of back() below, which is undefined on an empty list.
    ASSERT_GT(game.audio().getEffects().size(), sounds);
    EXPECT_EQ(game.audio().getEffects().back().file, "doudou.mp3");
    EXPECT_EQ(game.javaCalls("hideBanner"), hides + 1);
}

TEST(YinSiZhengCeShuPingView, ATouchBesideItReachesTheTitleScreen) {
    GameHarness game(GameHarness::withConsent());
    game.launch();
    HomeView* home = openHome(game);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(policyButtonOf(home), nullptr);
    // The button is asked first (it lies above the screen) and lets the start button's tap by.
    EXPECT_TRUE(game.tapNode(home->getUINode()->getChildByName("start")));
    // Three seconds leave time for the change from the title screen to the map.
    game.advance(3);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
    EXPECT_EQ(findViewer(game), nullptr);
}

// The title's policy button pressed by one finger while another opens the more-apps page: the
// viewer opens over the page, and the page, whose listener comes first, must not keep the
// viewer's touches.
TEST(YinSiZhengCeShuPingView, AViewerOpenedOverTheMoreAppsPageTakesItsTouchesAndCloses) {
    GameHarness game(GameHarness::withConsent());
    // With the method defined, an opened store page would show up in the call count that is
    // checked for 0 below.
    game.java().defineVoidString(eng::javaHelperClassPath(), "onApp");
    game.launch();
    answerPolicy(game);
    promo_service::loadAll(game, 3, 3, 8);
    HomeView* home = openHome(game);
    ASSERT_NE(home, nullptr);
    eng::Node* shown = nullptr;
    for (eng::Node* variant :
         policyButtonOf(home)->getUINode()->getChildByName("yinsizhengce")->getChildren())
        shown = variant->isVisible() ? variant : shown;
    ASSERT_NE(shown, nullptr);

    // The order matters: finger 1 goes down while the button is still on top, the page opens over
    // it, and only the release opens the viewer, which so ends up above the page.
    ASSERT_TRUE(game.touchDown(1, shown));
    AppView* page = AppView::openOnRunningScene();
    ASSERT_NE(page, nullptr);
    game.advance(1);
    game.touchUp(1);
    YinSiZhengCeKuangView* viewer = findViewer(game);
    ASSERT_NE(viewer, nullptr);
    game.advance(0.5f);

    // A tap on the text over one of the page's slots opens no store page; the close closes.
    game.tap(eng::Vec2(340, 500));
    EXPECT_EQ(game.javaCalls("onApp"), 0u);
    EXPECT_TRUE(game.tapNode(closeOf(viewer)));
    game.advance(0.1f);
    EXPECT_EQ(findViewer(game), nullptr);
    // Closing the viewer must leave the page beneath it open.
    EXPECT_NE(game.scene()->getChildByName(PromoViewKit::kAppViewName), nullptr);
}

}  // namespace
