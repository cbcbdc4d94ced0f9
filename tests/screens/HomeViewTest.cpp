// The title screen as a player meets it: the start button, the customer-service panel, the rate
// button and the customer-service button below a notch.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

#include "engine/base/WeakPtr.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/HomeView.h"
#include "screens/KeFuBtnView.h"
#include "screens/KeFuView.h"
#include "screens/MapView.h"
#include "screens/RateUsView.h"
#include "tests/support/GameHarness.h"

namespace {

class HomeViewTest : public ::testing::Test {
  protected:
    // Launches a game and goes straight to the title screen, whatever options the caller gives;
    // consent is forced on. The short advance lets the switch take place before the screen is
    // looked up.
    void open(GameHarness::Options options = {}) {
        options.consent = true;
        game = std::make_unique<GameHarness>(options);
        game->launch();
        LumoScreenManager::getInstance()->changeScene(SCENE_HOME, false);
        game->advance(0.05f);
        home = dynamic_cast<HomeView*>(LumoMainLayer::getInstance()->getUINode());
        ASSERT_NE(home, nullptr);
        // Taken last, so that click sounds from before this point do not count in clicks().
        clicksBefore = allClicks();
    }
    // googletest calls this after the constructors, so a derived fixture can still set deferOpen
    // in its own constructor and call open() later with its options.
    void SetUp() override {
        if (!deferOpen)
            open();
    }
    eng::Node* ui() const { return home->getUINode(); }
    eng::Node* start() const { return ui()->getChildByName("start"); }
    // The title screen's own child views of one type.
    template <class T>
    T* child() const {
        for (eng::Node* node : home->getChildren())
            if (auto* view = dynamic_cast<T*>(node))
                return view;
        return nullptr;
    }
    // The panel hangs on the UI layer and not under the title screen, so child() would not find
    // it. Null means that no panel is open.
    KeFuView* panel() const {
        for (eng::Node* node : LumoUiLayer::getInstance()->getChildren())
            if (auto* view = dynamic_cast<KeFuView*>(node))
                return view;
        return nullptr;
    }
    size_t allClicks() const { return game->audio().countEffects("click_btn.mp3"); }
    // Since the screen was opened.
    size_t clicks() const { return allClicks() - clicksBefore; }
    CURRENTSCENE scene() const { return LumoScreenManager::getInstance()->getCurrentScene(); }

    // Set by a fixture that has to choose the window before the game is created.
    bool deferOpen = false;
    std::unique_ptr<GameHarness> game;
    size_t clicksBefore = 0;
    HomeView* home = nullptr;
};

TEST_F(HomeViewTest, ButtonAnimationsHandOverFromIntroToIdleLoop) {
    // The start node itself is almost transparent, 1 of 255. The intro and the idle loop are
    // separate nodes beside it, and the loop takes over at the same position.
    EXPECT_EQ(start()->getOpacity(), 1);
    EXPECT_NE(ui()->getChildByName("kc_ren"), nullptr);
    EXPECT_NE(ui()->getChildByName("start_intro"), nullptr);
    EXPECT_EQ(ui()->getChildByName("start_animate"), nullptr);
    // Together with the 0.05 s in open() this is 1.65 s, just past the hand-over at 1.6 s.
    game->advance(1.6f);
    eng::Node* idle = ui()->getChildByName("start_animate");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->getPosition(), start()->getPosition());
    EXPECT_EQ(ui()->getChildByName("start_intro"), nullptr);
}

TEST_F(HomeViewTest, StartReleasedAnywhereSwitchesToTheMapOnce1_2sLater) {
    game->advance(2);
    // A touch that begins off the button is not taken.
    EXPECT_FALSE(game->tap(eng::Vec2(340, 700)));
    EXPECT_EQ(clicks(), 0u);

    // Counts particle systems on the effect layer. The test compares with an earlier count, so
    // bursts that are already there do not matter.
    auto bursts = [] {
        size_t n = 0;
        for (eng::Node* node : LumoEffectLayer::getInstance()->getChildren())
            n += dynamic_cast<eng::ParticleSystem*>(node) != nullptr;
        return n;
    };
    const size_t burstsBefore = bursts();
    const eng::Vec2 onStart = GameHarness::worldCentre(start());
    ASSERT_TRUE(game->engine().touchBegin(1, onStart));
    // The release lands far from the button and the press still counts, unlike a stop on the map,
    // which has to be released on itself.
    game->engine().touchEnd(1, eng::Vec2(20, 900));
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(bursts(), burstsBefore + 1);
    EXPECT_EQ(ui()->getChildByName("start_animate"), nullptr);
    EXPECT_NE(ui()->getChildByName("start_press"), nullptr);

    // Further presses on start are not taken.
    for (int i = 0; i < 3; ++i) {
        // Three steps of 0.2 s and the 0.55 s below make 1.15 s, still short of the 1.2 s delay;
        // the 0.1 s after that crosses it.
        game->advance(0.2f);
        EXPECT_FALSE(game->tap(onStart));
    }
    EXPECT_EQ(clicks(), 1u);
    game->advance(0.55f);  // 1.15 s after the press
    EXPECT_EQ(scene(), SCENE_HOME);
    game->advance(0.1f);
    EXPECT_EQ(scene(), SCENE_MAP);

    game->advance(1);
    // A second switch would replace the map with a new one. The weak pointer turns null if this
    // map goes, so a new map at the same address cannot pass for it.
    eng::WeakPtr<eng::Node> map(dynamic_cast<MapView*>(LumoMainLayer::getInstance()->getUINode()));
    ASSERT_NE(map.get(), nullptr);
    game->advance(2);
    EXPECT_EQ(LumoMainLayer::getInstance()->getUINode(), map.get());
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(HomeViewTest, StartDuringTheIntroKeepsTheIdleLoopAway) {
    // The press at 0.5 s comes while the intro still plays. The hand-over must then not bring the
    // idle loop in on top of the press animation.
    game->advance(0.5f);
    ASSERT_TRUE(game->tapNode(start()));
    // Past the intro's hand-over at 1.6 s, before the switch at 1.7 s.
    game->advance(1.15f);
    EXPECT_EQ(ui()->getChildByName("start_animate"), nullptr);
    EXPECT_EQ(ui()->getChildByName("start_intro"), nullptr);
    EXPECT_NE(ui()->getChildByName("start_press"), nullptr);
}

TEST_F(HomeViewTest, CustomerServicePanelOpensSwallowsAndClosesOnlyFromClose) {
    game->advance(2);
    KeFuBtnView* button = child<KeFuBtnView>();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(game->tapNode(button->getUINode()->getChildByName("kefu")));
    KeFuView* open = panel();
    ASSERT_NE(open, nullptr);
    game->advance(0.6f);

    // Start lies under the dimmer: the panel takes the press and nothing else happens.
    EXPECT_TRUE(game->tapNode(start()));
    EXPECT_TRUE(game->tap(eng::Vec2(20, 20)));
    // Longer than the 1.2 s from a press on start to the map, so a press that had leaked through
    // would have changed the scene by now.
    game->advance(2);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(scene(), SCENE_HOME);
    EXPECT_EQ(panel(), open);

    // A press on close released elsewhere still closes it.
    eng::Node* close = open->getUINode()->getChildByName("close");
    ASSERT_TRUE(game->engine().touchBegin(7, GameHarness::worldCentre(close)));
    game->engine().touchEnd(7, eng::Vec2(340, 512));
    game->advance(0.6f);
    EXPECT_EQ(panel(), nullptr);

    // With the panel gone, the same tap reaches start again, which plays its click.
    ASSERT_TRUE(game->tapNode(start()));
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(HomeViewTest, RateButtonShowsItsPictureAndCallsTheJavaPart) {
    // Defined before the taps, so that the calls to it can be counted.
    game->defineJavaVoid("onCommon");
    RateUsView* rate = child<RateUsView>();
    ASSERT_NE(rate, nullptr);
    auto* common = dynamic_cast<eng::Sprite*>(rate->getUINode()->getChildByName("common"));
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->getFile(), "rateus/pingjia_zhongwen.png");
    EXPECT_EQ(rate->getPositionY(), 25);

    EXPECT_FALSE(game->tap(eng::Vec2(340, 700)));
    EXPECT_EQ(game->javaCalls("onCommon"), 0u);
    ASSERT_TRUE(game->tapNode(common));
    // The button stays active after a press, so two taps make two calls, and neither plays the
    // click sound.
    ASSERT_TRUE(game->tapNode(common));
    EXPECT_EQ(game->javaCalls("onCommon"), 2u);
    EXPECT_EQ(clicks(), 0u);
}

// One window shape. An empty safeArea stands for the whole window, and inset is how far the button
// must move down.
struct InsetCase {
    const char* name;
    eng::Size window;
    std::optional<eng::Rect> safeArea;
    float inset;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const InsetCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the helpers from HomeViewTest and GetParam() from the parameter interface.
class HomeViewInsetTest : public HomeViewTest, public ::testing::WithParamInterface<InsetCase> {
  protected:
    HomeViewInsetTest() { deferOpen = true; }
};

TEST_P(HomeViewInsetTest, CustomerServiceButtonMovesBelowTheTopInset) {
    GameHarness::Options options;
    options.window = GetParam().window;
    options.safeArea = GetParam().safeArea;
    open(options);
    KeFuBtnView* button = child<KeFuBtnView>();
    ASSERT_NE(button, nullptr);
    // Y grows upwards, so moving down by the inset gives a negative position.
    EXPECT_FLOAT_EQ(button->getPositionY(), -GetParam().inset);

    eng::Node* kefu = button->getUINode()->getChildByName("kefu");
    const eng::Rect safe = GetParam().safeArea.value_or(
        eng::Rect(0, 0, GetParam().window.width, GetParam().window.height));
    // The bounding box is in the coordinates of the parent, so the parent does the conversion. The
    // middle of the upper edge stands for the top of the button.
    const eng::Vec2 top = kefu->getParent()->convertToWorldSpace(
        eng::Vec2(kefu->getBoundingBox().getMidX(), kefu->getBoundingBox().getMaxY()));
    EXPECT_LE(top.y, safe.getMaxY());
    EXPECT_TRUE(game->tapNode(kefu));
    EXPECT_NE(panel(), nullptr);
}

// In the notch case the safe area ends at 34 + 1446 = 1480 of 1560, which leaves the inset of 80.
// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Windows, HomeViewInsetTest,
    ::testing::Values(InsetCase{"Plain", {680, 1024}, std::nullopt, 0},
                      InsetCase{"Notch", {720, 1560}, eng::Rect(0, 34, 720, 1446), 80}),
    [](const ::testing::TestParamInfo<InsetCase>& info) { return info.param.name; });

}  // namespace
