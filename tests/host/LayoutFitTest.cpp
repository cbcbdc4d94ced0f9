// Every station played on the lift the desktop host gives it (its banner height of 100) at three
// window shapes: every finger the steps need lands inside the window and off the banner's strip,
// and what the steps ask the player to touch or show them lies there too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "framework/managers/LumoData.h"
#include "framework/toolkit/LumoListIconView.h"
#include "framework/toolkit/LumoMoveToolView.h"
#include "framework/toolkit/ToolTable.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "host/DesktopJava.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/promo/AddMoreView.h"
#include "platform/promo/MoreGamesView.h"
#include "screens/AchievementSocreView.h"
#include "stations/makeover/DressUpListView.h"
#include "stations/makeover/DressUpToolView.h"
#include "stations/makeover/DressUpView.h"
#include "stations/makeover/MakeUpListView.h"
#include "stations/makeover/MakeUpToolView.h"
#include "stations/makeover/ShowView.h"
#include "tests/stations/hair/StyleBarFixture.h"
#include "tests/stations/makeover/MakeoverFixture.h"
#include "tests/stations/sauna_spa/SaunaFixture.h"
#include "tests/stations/sauna_spa/SpaFixture.h"
#include "tests/support/PromoService.h"
#include "tests/support/VisibleArea.h"

namespace {

// The name becomes the end of a test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct Shape {
    const char* name;
    eng::Size window;
};
// Width over height is about 0.66 for the design, 0.46 for the tall window and 0.75 for the wide
// one, so the design's shape is tried with a narrower and a broader one.
const Shape kShapes[] = {
    {"design", {680, 1024}},
    {"tall", {720, 1560}},
    {"wide", {1536, 2048}},
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Shape. A
// failure then prints "tall 720 x 1560" instead of raw bytes.
void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.name << " " << shape.window.width << " x " << shape.window.height;
}
std::string shapeName(const ::testing::TestParamInfo<Shape>& info) {
    return info.param.name;
}

// The host's banner answer and the lift it gives.
const float kLift =
    std::stof(host::DesktopJava::kBannerHeight) + LumoSDKManager::kBannerHeightOffset;

// Window and banner height go in with the options, before a harness exists, so that the game is
// laid out with them from its start.
GameHarness::Options liftedOn(const Shape& shape) {
    GameHarness::Options options = GameHarness::withConsent();
    options.window = shape.window;
    options.bannerHeight = host::DesktopJava::kBannerHeight;
    return options;
}

// The station is lifted as on the host and every touch from here on is checked.
void expectLiftedAndGuard(GameHarness& game) {
    EXPECT_FLOAT_EQ(LumoMainLayer::getInstance()->getPositionY(), kLift);
    // The visible area must begin exactly where the lifted layer does; otherwise every later sight
    // check would measure against the wrong strip.
    EXPECT_FLOAT_EQ(VisibleArea::current().getMinY(), kLift);
    VisibleArea::guardTouches(game);
}

// The stage-complete pop-up a station ends with: its title bar and stars are in sight.
void expectStageCompleteShown(eng::Node* station) {
    AchievementSocreView* popUp = nullptr;
    // Keeps the first child of the right type; later ones do not replace it.
    for (eng::Node* child : station->getChildren())
        popUp = popUp ? popUp : dynamic_cast<AchievementSocreView*>(child);
    // A failed ASSERT leaves only this helper, not the test that called it. It stands here because
    // the next line uses the pointer.
    ASSERT_NE(popUp, nullptr);
    auto* bar = dynamic_cast<LumoBaseView*>(popUp->getChildByName("title"));
    ASSERT_NE(bar, nullptr);
    for (const char* part : {"title/di", "title/progress", "title/num", "title/end"})
        EXPECT_TRUE(VisibleArea::shows(bar->findUINode(part)));
}

// The shape comes from the parameter interface and the playing from the sauna fixture, which is
// why both are bases.
class SaunaFit : public sauna_test::SaunaFixture, public ::testing::WithParamInterface<Shape> {
  protected:
    GameHarness::Options harnessOptions() const override { return liftedOn(GetParam()); }
    // The fixture sets up first, because the check reads the live main layer and needs the game to
    // exist.
    void SetUp() override {
        SaunaFixture::SetUp();
        expectLiftedAndGuard(*game);
    }
};

TEST_P(SaunaFit, EveryStepInSight) {
    // Nothing is asserted about single touches here: the guard set in SetUp watches each one while
    // the fixture plays the steps.
    playTo(SAUNA_STEP_DONE);
    expectStageCompleteShown(sauna);
}
INSTANTIATE_TEST_SUITE_P(Shapes, SaunaFit, ::testing::ValuesIn(kShapes), shapeName);

// The spa from the shower to the stones taken off, every tool's targets in sight.
class SpaFit : public spa_test::SpaTest, public ::testing::WithParamInterface<Shape> {
  protected:
    // Here the options are handed straight to open(), where the sauna and hair tests override
    // harnessOptions().
    void SetUp() override {
        open(liftedOn(GetParam()));
        expectLiftedAndGuard(*game);
    }
    // EXPECT lets one run report every target of a group that is out of sight; the label says
    // which group it was.
    void expectHeld(const std::vector<eng::Node*>& targets, const char* what) {
        for (eng::Node* target : targets)
            EXPECT_TRUE(VisibleArea::holds(target)) << what;
    }
};

// The tools are used in the order of the spa's steps. Each ASSERT on the step stops the test at
// the first step not reached, since the drags after it would act on the wrong one.
TEST_P(SpaFit, EveryStepInSight) {
    // 0.05 s beyond the delay, so that frame rounding cannot leave the first step just short of
    // starting.
    game->advance(SPAView::kFirstStepDelay + 0.05f);
    ASSERT_EQ(step(), SPA_STEP_SHOWER);
    expectHeld(children("shui"), "water");
    // Four passes lead to the big towel: shower and small towel over the water marks, then scrub
    // and small towel over the scrub marks.
    drag(tool("pentou"), children("shui"));
    game->advance(0.6f);
    drag(tool("maojin"), children("shui"));
    expectHeld(children("flag"), "scrub mark");
    drag(tool("songzhi"), children("flag"));
    drag(tool("maojin"), children("flag"));
    ASSERT_EQ(step(), SPA_STEP_BIG_TOWEL);
    expectHeld({bed("maojin"), bed("bei"), bed("jianbang")}, "bed");
    drag(tool("damaojin"), {bed("maojin")});
    EXPECT_TRUE(VisibleArea::shows(bed("maojin")));
    tap(bed("maojin"));
    // The finger stays down from here to lift(): the hand is carried to its place and held there
    // for 2.1 s.
    press(tool("shou"));
    glideTipTo(GameHarness::worldCentre(bed("bei")));
    game->advance(2.1f);
    lift();
    ASSERT_EQ(step(), SPA_STEP_SWIPE_TOWEL);
    // Read before the touch begins, so both ends of the swipe are measured from the same point,
    // 150 units apart.
    const eng::Vec2 towel = GameHarness::worldCentre(bed("maojin"));
    engine().touchBegin(kFinger, towel);
    engine().touchEnd(kFinger, towel + eng::Vec2(150, 0));
    game->advance(0.55f);
    ASSERT_EQ(step(), SPA_STEP_TAP_SHOULDER);

    tap(bed("jianbang"));
    SPAChuiJianView* tapping = spa_test::childOfType<SPAChuiJianView>(spa);
    ASSERT_NE(tapping, nullptr);
    game->advance(0.5f);
    // Each spot is tapped once and given 2.05 s before the next one is looked at.
    for (eng::Node* spot : tapping->getUINode()->getChildByName("tishi")->getChildren()) {
        EXPECT_TRUE(VisibleArea::holds(spot)) << "shoulder spot";
        tap(spot);
        game->advance(2.05f);
    }
    game->advance(0.5f);
    ASSERT_EQ(step(), SPA_STEP_STONES);
    SPAShiTouView* picker = spa_test::childOfType<SPAShiTouView>(spa);
    ASSERT_NE(picker, nullptr);
    game->advance(0.5f);
    for (eng::Node* stone : picker->getUINode()->getChildren()) {
        // The picker holds other nodes beside the stones, so they are told apart by name.
        if (stone->getName() == "shitou") {
            EXPECT_TRUE(VisibleArea::shows(stone)) << "stone to pick";
            tap(stone);
        }
    }
    game->advance(1.8f);
    const std::vector<eng::Node*> slots = children("shitou");
    // A copy and not a reference, so that drags which change the tray's children cannot shift the
    // indices used below.
    const std::vector<eng::Node*> tray = bar->getGroup("tool2")->getChildren();
    expectHeld(slots, "stone place");
    // Stone i goes to place i, from the last to the first. The test comes before the decrement, so
    // three stones give 2, 1, 0 and an empty tray gives no pass. There must be at least as many
    // places as stones.
    for (size_t i = tray.size(); i-- > 0;)
        drag(tray[i], {slots[i]});
    ASSERT_EQ(step(), SPA_STEP_TIMER);
    for (eng::Node* stone : slots)
        EXPECT_TRUE(VisibleArea::shows(stone)) << "stone laid";
    game->advance(2.95f);
    // Once the timer has run, a tap on each laid stone takes it off, and with the last one the spa
    // is done.
    for (eng::Node* stone : slots)
        tap(stone);
    ASSERT_EQ(step(), SPA_STEP_DONE);
    expectStageCompleteShown(spa);
}
INSTANTIATE_TEST_SUITE_P(Shapes, SpaFit, ::testing::ValuesIn(kShapes), shapeName);

// The hair salon, each style on each shape: the choice, the washing with its four tools, Next,
// the cut and every step of the style to the stage-complete pop-up.
class HairFit : public hair_test::StyleBarTest,
                public ::testing::WithParamInterface<std::tuple<Shape, int>> {
  protected:
    // An up-and-down path climbs over its first marks.
    static constexpr size_t kClimbingMarks = 4;
    // The parameter is a pair of shape and style; only the shape matters to the harness, the style
    // is read in the test itself.
    GameHarness::Options harnessOptions() const override {
        return liftedOn(std::get<0>(GetParam()));
    }
    void SetUp() override {
        StyleBarTest::SetUp();
        expectLiftedAndGuard(*game);
    }
    // The start and end of each guide path lie in sight, then the tool goes along them.
    void along(const std::string& name, const std::vector<std::string>& paths,
               hair_test::Tip tip = hair_test::kStyleCombTip) {
        for (const std::string& path : paths) {
            // All paths are looked at before the tool is picked up, because holding a tool can
            // zoom the view and move them.
            const std::vector<eng::Node*>& marks = hair(path)->getChildren();
            ASSERT_FALSE(marks.empty()) << path;
            EXPECT_TRUE(VisibleArea::holds(marks.front())) << path << " start";
            EXPECT_TRUE(VisibleArea::holds(marks.back())) << path << " end";
        }
        // The tool is held across all the paths given and let go after the last. Paths that need a
        // release between them must come in separate calls.
        pick(styleBar(), name);
        for (const std::string& path : paths)
            passMarks(hair(path), tip);
        release();
    }
    // Puts the tool's tip a unit past each marker of a guide path in the path's direction, the
    // way a hand overshoots (exactly on a marker, a scaled window's rounding may fall short).
    void passMarks(eng::Node* path, hair_test::Tip tip) {
        const std::vector<eng::Node*>& marks = path->getChildren();
        for (size_t i = 0; i < marks.size(); ++i) {
            eng::Vec2 past;
            // The path's tag tells which way it runs: 1 and 2 to the left, 3 up and then down, any
            // other value down.
            switch (path->getTag()) {
                case 1:
                case 2:
                    past = {-1, 0};
                    break;
                case 3:
                    // The comparison includes the limit: marks 0 to 4 are passed one unit above,
                    // mark 5 and those after it one unit below.
                    past = {0, i <= kClimbingMarks ? 1.0f : -1.0f};  // up, then down
                    break;
                default:
                    past = {0, -1};
                    break;
            }
            // The unit is added in the path's own space and converted afterwards, so it grows or
            // shrinks with the window's scale.
            const eng::Vec2 world = path->convertToWorldSpace(marks[i]->getPosition() + past);
            aim(styleBar(), world, tip.x, tip.y);
        }
    }
    // Ornaments onto places that lie in sight.
    void placeAll(const std::string& name, const std::vector<eng::Node*>& spots) {
        // The places are checked before place() puts anything on them.
        for (eng::Node* spot : spots)
            EXPECT_TRUE(VisibleArea::holds(spot)) << name;
        place(name, spots);
    }
    // For tools that act without being led to a target: picked up and let go, with no aiming
    // between.
    void useOnce(const std::string& name) {
        pick(styleBar(), name);
        release();
    }
    // The order is that of a real wash: shampoo on the foam, the shower over foam and drops, the
    // dryer over the drops, the comb on the tangled hair. Each tool is released before the next is
    // picked.
    void wash() {
        using namespace hair_test;
        const std::vector<eng::Node*>& foam = ui("paopao")->getChildren();
        const std::vector<eng::Node*>& drops = ui("shui")->getChildren();
        pick(washBar(), "xifaye");
        for (eng::Node* piece : foam)
            aimAt(washBar(), piece, kShampooTip.x, kShampooTip.y);
        release();
        game->advance(0.5f);
        pick(washBar(), "pentou");
        for (eng::Node* piece : foam)
            aimAt(washBar(), piece, kShowerTip.x, kShowerTip.y);
        for (eng::Node* drop : drops)
            aimAt(washBar(), drop, kShowerTip.x, kShowerTip.y);
        release();
        game->advance(0.6f);
        pick(washBar(), "chuifengji");
        for (eng::Node* drop : drops)
            aimAt(washBar(), drop, kDryerTip.x, kDryerTip.y);
        release();
        pick(washBar(), "shuzi");
        aimAt(washBar(), ui("ren/luanfa"), kCombTip.x, kCombTip.y);
        release();
        // Looked at after the last release, so the places are judged with no tool in hand.
        for (eng::Node* target : foam)
            EXPECT_TRUE(VisibleArea::holds(target)) << "foam";
        for (eng::Node* target : drops)
            EXPECT_TRUE(VisibleArea::holds(target)) << "drop";
    }
    void style1() {
        // The small curler takes tishi1, the large one tishi2 to tishi4, each with its own pick
        // and release.
        for (int n = 1; n <= 4; ++n)
            along(n == 1 ? "juanfaqi" : "juanfaqi_da", {"tishi" + std::to_string(n)},
                  hair_test::kCurlerTip);
        useOnce("chuifengji");
        useOnce("dingxingji");
    }
    void style2() {
        along("shuzi", {"tishi1"});
        game->advance(3.0f);
        along("shuzi_da", {"tishi2"});
        placeAll("xiaozhuangshi", hairAll("fashi"));
        placeAll("dazhuangshi", {hair("dafashi")});
    }
    void style3() {
        along("shuzi", {"tishi1"});
        game->advance(1.0f);
        for (int stage = 2; stage <= 6; ++stage) {
            // Stage 1 used one path and each later stage uses two, so stage 2 starts at tishi2
            // with tishi3, and stage 6 takes tishi10 and tishi11.
            const int first = 2 * (stage - 1);
            along("shuzi_da",
                  {"tishi" + std::to_string(first), "tishi" + std::to_string(first + 1)});
        }
        game->advance(0.4f);
        placeAll("fajia", hairAll("fajia"));
    }
    void style4() {
        // Stages 1 to 5 take two paths each, from tishi1 and tishi2 up to tishi9 and tishi10.
        // Stage 6 has only tishi11, the list's starting value.
        for (int stage = 1; stage <= 6; ++stage) {
            std::vector<std::string> paths = {"tishi11"};
            if (stage < 6)
                paths = {"tishi" + std::to_string(2 * stage - 1),
                         "tishi" + std::to_string(2 * stage)};
            along(stage == 1 ? "shuzi" : "shuzi_da", paths);
        }
    }
    void style5() {
        constexpr hair_test::Tip kSprayTip{-0.3f, 0.8f};
        pick(styleBar(), "ranfaji");
        bool jitter = false;
        for (eng::Node* strand : hairAll("ranfa")) {
            EXPECT_TRUE(VisibleArea::holds(strand)) << "strand";
            // Each strand gets 52 aims that switch between its centre and one unit to the right,
            // so that no two aims in a row on a strand share a point and each one is a real
            // movement.
            for (int i = 0; i < 52; ++i) {
                jitter = !jitter;
                aim(styleBar(),
                    GameHarness::worldCentre(strand) + eng::Vec2(jitter ? 1.0f : 0.0f, 0),
                    kSprayTip.x, kSprayTip.y);
            }
        }
        release();
        along("shuzi", {"tishi1", "tishi2"});
        // Pass 1 takes tishi3 and tishi4, pass 5 takes tishi11 and tishi12, which leaves tishi13
        // to the small curler.
        for (int pass = 1; pass <= 5; ++pass)
            along("shuzi_da",
                  {"tishi" + std::to_string(2 * pass + 1), "tishi" + std::to_string(2 * pass + 2)});
        game->advance(3.5f);
        along("juanfaqi", {"tishi13"}, hair_test::kCurlerTip);
        for (const char* path : {"tishi14", "tishi15", "tishi16", "tishi17"}) {
            EXPECT_TRUE(VisibleArea::holds(hair(path)->getChildren().front())) << path;
            EXPECT_TRUE(VisibleArea::holds(hair(path)->getChildren().back())) << path;
            // The large curler is picked up anew for each path, and the path's ends are checked
            // just before that.
            pick(styleBar(), "juanfaqi_da");
            passMarks(hair(path), hair_test::kCurlerTip);
            release();
        }
        game->advance(1.3f);
        for (eng::Node* curl : hair("toufa_animate3")->getChildren())
            EXPECT_TRUE(VisibleArea::shows(curl)) << "curl";
    }
    void style6() {
        along("shuzi", {"tishi1"});
        for (const char* path : {"tishi2", "tishi3", "tishi4"}) {
            // The wait comes before each of the three paths, so tishi2 also gets its pause after
            // the first comb.
            game->advance(1.5f);
            along("shuzi_da", {path});
        }
        game->advance(1.6f);
        EXPECT_TRUE(VisibleArea::shows(hair("bianzi4")));
        // The places as the zoom shows them while the flowers are held.
        pick(styleBar(), "huazhuangshi");
        // Gives the zoom time to settle before the places are measured.
        game->advance(0.5f);
        for (eng::Node* spot : hairAll("fashi"))
            EXPECT_TRUE(VisibleArea::holds(spot)) << "flower place";
        // This first pick only serves the look at the places. The flowers are let go unused, and
        // place() then starts from an empty hand.
        release();
        place("huazhuangshi", hairAll("fashi"));
        for (eng::Node* spot : hairAll("fashi"))
            EXPECT_TRUE(VisibleArea::shows(spot)) << "flower";
    }
};

// Runs once for each pair of shape and style. The styles share the choice, the wash and the cut,
// and part at the switch.
TEST_P(HairFit, EveryStepInSight) {
    const int style = std::get<1>(GetParam());
    choose(style);
    wash();
    // The washing makes no check of its steps; that the Next button is on show is the sign that it
    // was completed.
    ASSERT_TRUE(nextShown());
    ASSERT_TRUE(game->tapNode(LumoButtonLayer::getInstance()->getNextButton()));
    game->advance(0.6f);
    ASSERT_NE(styleBar(), nullptr);
    // Confirms that the style chosen at the start reached the new bar; with another one, the wrong
    // tools would be asked for below.
    ASSERT_EQ(styleBar()->getStyle(), style);
    EXPECT_TRUE(VisibleArea::holds(ui("tishi")->getChildren().front())) << "cut start";
    EXPECT_TRUE(VisibleArea::holds(ui("tishi")->getChildren().back())) << "cut end";
    pick(styleBar(), "jiandao");
    // The cut's marks belong to the station's own UI and not to the hair, so along() does not fit;
    // the scissors' tip is passed directly.
    passMarks(ui("tishi"), {-0.8f, 0.3f});
    release();
    game->advance(1.0f);
    // The styles begin at different steps, so the expected one is asked for by style.
    ASSERT_EQ(salon->getMakeStep(), MakeHairMakeToolView::getFirstStep(style));
    switch (style) {
        case 1:
            style1();
            break;
        case 2:
            style2();
            break;
        case 3:
            style3();
            break;
        case 4:
            style4();
            break;
        case 5:
            style5();
            break;
        default:
            style6();
            break;
    }
    // An ASSERT that fails inside along() ends only that call and the style plays on, so this step
    // is what shows whether the whole style was played.
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
    expectStageCompleteShown(salon);
}
// Range leaves out its end, so the styles are 1 to 6, and three shapes make 18 tests.
INSTANTIATE_TEST_SUITE_P(Styles, HairFit,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::Range(1, 7)),
                         [](const ::testing::TestParamInfo<std::tuple<Shape, int>>& info) {
                             // Gives names such as "tall_style3"; the shape's name alone would
                             // repeat for six styles, and test names must be unique.
                             return std::string(std::get<0>(info.param).name) + "_style" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The make-up table and the dressing room: every item of every page of the bar, its list's
// first items, and what the item paints or dresses.
class MakeoverFit : public makeover_test::MakeoverTest,
                    public ::testing::WithParamInterface<Shape> {
  protected:
    // The options must be given at start, before the scene is entered; the guard is set last, once
    // the bar stands still.
    void open(CURRENTSCENE scene) {
        start(liftedOn(GetParam()));
        enter(scene);
        game->advance(1);  // the bar's pages slide into place
        expectLiftedAndGuard(*game);
    }
    // Swipes the bar's background a page at a time until `page` shows.
    void turnTo(LumoMoveToolView* bar, int page) {
        const eng::Rect bg = VisibleArea::worldBox(bar->getUINode()->getChildByName("bg"));
        const float y = bg.getMidY();
        // A swipe covers twice this, at most 300 units. On a bar 400 wide it is 120, so the swipe
        // is 240 long and stays on the background.
        const float half = std::min(150.0f, bg.size.width * 0.3f);
        // The loop ends only when the page shows, so the page must be one the bar has, from 1 to
        // its kPages.
        while (bar->getCurrentPage() != page) {
            // For a later page dx is negative, so the drag starts right of the middle and ends
            // left of it; for an earlier page it runs the other way.
            const float dx = bar->getCurrentPage() < page ? -half : half;
            engine().drag({{bg.getMidX() - dx, y}, {bg.getMidX() + dx, y}}, 0.2f);
            game->advance(0.3f);
        }
    }
    // The items of a page of the bar, in sight once the page shows.
    std::vector<eng::Node*> pageItems(LumoMoveToolView* bar, int page) {
        // The page is turned first, since items of a hidden page would fail the sight check. The
        // list is returned by value and holds the items without their shadows.
        turnTo(bar, page);
        std::vector<eng::Node*> items;
        eng::Node* group = bar->getUINode()->findByPath("tool/tool" + std::to_string(page));
        for (eng::Node* item : group->getChildren()) {
            if (item->getName() == "yingzi")
                continue;  // the item's shadow
            EXPECT_TRUE(VisibleArea::shows(item)) << item->getName();
            items.push_back(item);
        }
        return items;
    }
    // The list's second icon (the first after the clear item) once the list has slid in.
    LumoListIconView* firstItem(const std::vector<LumoListIconView*>& icons) {
        if (icons.size() < 2) {
            // ASSERT cannot be used in a function that returns a value, so the failure is recorded
            // by hand and null tells the caller to skip its tap.
            ADD_FAILURE() << "a list without items";
            return nullptr;
        }
        EXPECT_TRUE(VisibleArea::shows(icons[1])) << "list icon";
        return icons[1];
    }
};

TEST_P(MakeoverFit, TheMakeUpTablesToolsListsAndFaceInSight) {
    open(SCENE_MAKE_UP);
    MakeUpToolView* bar = makeUp()->getToolView();
    for (int page = 1; page <= MakeUpToolView::kPages; ++page) {
        for (eng::Node* item : pageItems(bar, page)) {
            const std::string name = item->getName();
            SCOPED_TRACE(name);
            ASSERT_TRUE(game->tapNode(item));
            game->advance(0.7f);
            if (LumoListIconView* icon = firstItem(makeUp()->getListView()->getIcons())) {
                ASSERT_TRUE(game->tapNode(icon));
            }
            game->advance(0.7f);
            // An item without a paint tool is finished once its list has been tried; only the
            // others are carried to the face below.
            const MakeUpPaintTool* paint = MakeUpToolView::findPaintTool(name);
            if (!paint)
                continue;
            eng::Node* part = makeUp()->getFacePart(paint->facePart);
            ASSERT_TRUE(VisibleArea::shows(part)) << paint->facePart;
            // Up from the bar until the copy's tip is on the part, then let go.
            turnTo(bar, page);
            // Taken after the page is turned back, so it is where the item stands now.
            eng::Vec2 finger = GameHarness::worldCentre(item);
            engine().touchBegin(1, finger);
            // The drag starts once the finger has gone up its threshold, which scales.
            for (int i = 0; i < 20 && !bar->getDropingView(); ++i) {
                engine().touchMove(1, finger += eng::Vec2(0, 20));
                engine().advanceFrames(1);
            }
            game->advance(0.6f);
            eng::Sprite* copy = bar->getDropingView();
            ASSERT_NE(copy, nullptr);
            // The finger must stop short of the part by the tip's offset. With the part at (300,
            // 700) and the tip at (30, 40) from the finger, the target is (270, 660). The copy has
            // to exist first, because the offset is worked out from it.
            const eng::Vec2 target =
                part->getWorldPosition() - ToolTable::tip(paint->row, eng::Vec2(), copy);
            // Ten equal parts of the way, a frame for each; finger itself stays unchanged, so the
            // last move lands on the target.
            for (int i = 1; i <= 10; ++i) {
                engine().touchMove(1, finger + (target - finger) * (i / 10.0f));
                engine().advanceFrames(1);
            }
            engine().touchEnd(1, target);
            game->advance(0.4f);
        }
    }
}

TEST_P(MakeoverFit, TheDressingRoomsButtonsListsAndLookInSight) {
    open(SCENE_DRESS_UP);
    // The cast gives null if another scene is showing, and everything below depends on the room.
    auto* room = dynamic_cast<DressUpView*>(LumoMainLayer::getInstance()->getUINode());
    ASSERT_NE(room, nullptr);
    DressUpToolView* bar = room->getToolView();
    eng::Node* girl = room->getUINode()->getChildByName("girl");
    for (int page = 1; page <= DressUpToolView::kPages; ++page) {
        for (eng::Node* item : pageItems(bar, page)) {
            const std::string name = item->getName();
            SCOPED_TRACE(name);
            ASSERT_TRUE(game->tapNode(item));
            game->advance(0.7f);
            if (LumoListIconView* icon = firstItem(room->getListView()->getIcons())) {
                ASSERT_TRUE(game->tapNode(icon));
            }
            game->advance(0.7f);
            // The part put on: each container named after the button, front or back.
            for (eng::Node* container : girl->getChildren()) {
                // A test for the start of the name: "toufa" would match "toufa_qian" but not a
                // name that has it further on.
                if (container->getName().rfind(name, 0) != 0)
                    continue;
                for (eng::Node* worn : container->getChildren())
                    EXPECT_TRUE(VisibleArea::shows(worn)) << container->getName();
            }
            // The items were gathered once for the page, so it must be showing again before the
            // next one is tapped.
            turnTo(bar, page);
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Shapes, MakeoverFit, ::testing::ValuesIn(kShapes), shapeName);

// The show with a look worn from the head ornament to the shoes: the stage, the panel's close,
// the drum-roll and the grade with its turning rays, then the girl dragged and tapped.
class ShowFit : public makeover_test::MakeoverTest, public ::testing::WithParamInterface<Shape> {
  protected:
    // Gives the first thing worn in the named container, or null if the show is not up, a node is
    // missing or the container is empty. It is looked up anew at each call, so it follows changes
    // to the look.
    static eng::Node* part(const char* name) {
        auto* show = dynamic_cast<LumoBaseView*>(LumoMainLayer::getInstance()->getUINode());
        eng::Node* girl = show ? show->getUINode()->getChildByName("girl") : nullptr;
        eng::Node* container = girl ? girl->getChildByName(name) : nullptr;
        return container && container->getChildrenCount() > 0 ? container->getChildren().front()
                                                              : nullptr;
    }
};

TEST_P(ShowFit, TheLookTheGradeAndItsRaysInSight) {
    start(liftedOn(GetParam()));
    LumoData* data = LumoData::getInstance();
    // The look is stored before the scene is entered, so that the show finds it when it is built.
    data->setDressTouFa(3);
    data->setDressTouShi(3);
    data->setDressXiangLian(2);
    data->setDressXieZi(1);
    data->setDressYanShi(2);
    enter(SCENE_SHOW);
    auto* show = dynamic_cast<ShowView*>(LumoMainLayer::getInstance()->getUINode());
    ASSERT_NE(show, nullptr);
    expectLiftedAndGuard(*game);
    for (const char* name : {"toushi", "toufa_qian", "yanshi", "xianglian", "xie"})
        EXPECT_TRUE(VisibleArea::shows(part(name))) << name;

    game->advance(ShowView::kPanelDelay + 0.6f);
    auto* panel =
        dynamic_cast<LumoBaseView*>(LumoUiLayer::getInstance()->getChildByName("cai_view"));
    ASSERT_NE(panel, nullptr);
    eng::Node* close = panel->findUINode("bg/btn_close");
    ASSERT_TRUE(VisibleArea::shows(close));
    ASSERT_TRUE(game->tapNode(close));
    // The panel must be closed first; these 4 s then cover the drum-roll up to the grade.
    game->advance(4);

    eng::Node* group = show->getUINode()->getChildByName("pingfen");
    ASSERT_TRUE(group->isVisible());
    for (eng::Node* grade : group->getChildren()) {
        // The grades carry the same name as their group. Hidden ones are passed over, and the tag
        // says which one failed.
        if (grade->getName() == "pingfen" && grade->isVisible()) {
            EXPECT_TRUE(VisibleArea::shows(grade)) << "grade " << grade->getTag();
        }
    }
    // The rays turn: the box of every turn they take.
    eng::Node* rays = group->getChildByName("guang");
    // Turning about its middle does not move the box's centre, so the centre holds for every
    // angle.
    const eng::Rect box = VisibleArea::worldBox(rays);
    const eng::Vec2 centre(box.getMidX(), box.getMidY());
    // Half the diagonal of a square, in window units: a side of 400 reaches 282.8 at scale 1. Only
    // the width is used, so the rays are taken as square.
    const float reach = rays->getContentSize().width * 0.5f * std::sqrt(2.0f) *
                        LumoScreenManager::getScreenNodeScaleX(rays);
    const eng::Rect area = VisibleArea::current();
    // Two opposite corners are enough, because an upright box lies inside the area when both of
    // them do.
    EXPECT_TRUE(area.containsPoint(centre - eng::Vec2(reach, reach)) &&
                area.containsPoint(centre + eng::Vec2(reach, reach)))
        << "rays about (" << centre.x << ", " << centre.y << ") reach " << reach;

    eng::Node* girl = show->getUINode()->getChildByName("girl");
    const eng::Vec2 from = GameHarness::worldCentre(girl);
    game->engine().drag({from, from - eng::Vec2(40, 20)}, 0.3f, 5);
    // The centre is asked for again, since the drag may have moved her.
    game->engine().tap(GameHarness::worldCentre(girl), 6);
    game->advance(0.2f);
    EXPECT_TRUE(VisibleArea::shows(part("toushi")));
}
INSTANTIATE_TEST_SUITE_P(Shapes, ShowFit, ::testing::ValuesIn(kShapes), shapeName);

// The title screen (no banner there) once the three promoted apps have popped out: each app's
// press circle and press area lie inside the window and clear of the start button, so every
// press on the start button starts the game.
class TitleFit : public ::testing::TestWithParam<Shape> {};

TEST_P(TitleFit, ThePopOutAppsPressAreasLieInsideTheWindowAndOffTheStartButton) {
    GameHarness game(liftedOn(GetParam()));
    // Declared before the launch, so that javaCalls can count each app opened from the first frame
    // on.
    game.defineJavaVoid("onApp");
    game.launch();
    game.http().failTo("http_yinsizhengce", "not here");
    promo_service::loadAll(game, 1, 3, 5);
    LumoScreenManager::getInstance()->changeScene(SCENE_HOME, false);
    game.advance(2.05f);
    // Set only now, so the guard applies to the presses on the title and not to the start-up.
    VisibleArea::guardTouches(game);
    auto* home = dynamic_cast<LumoBaseView*>(LumoMainLayer::getInstance()->getUINode());
    ASSERT_NE(home, nullptr);
    MoreGamesView* button = nullptr;
    // The more-games button is a child of the title view itself and is known by its type; the
    // first match is kept.
    for (eng::Node* node : home->getChildren())
        button = button ? button : dynamic_cast<MoreGamesView*>(node);
    ASSERT_NE(button, nullptr);
    auto* popOut =
        dynamic_cast<AddMoreView*>(button->findUINode("moregames")->getChildByName("addMoreView"));
    ASSERT_NE(popOut, nullptr);
    eng::Node* start = home->getUINode()->getChildByName("start");
    ASSERT_TRUE(VisibleArea::shows(start));
    const eng::Rect startBox = VisibleArea::worldBox(start);

    const eng::Rect window = VisibleArea::current();
    for (eng::Node* slot : popOut->findUINode("root")->getChildren()) {
        SCOPED_TRACE("app " + std::to_string(slot->getTag()));
        const eng::Vec2 centre = slot->getParent()->convertToWorldSpace(slot->getPosition());
        // The radius is measured in window units by converting a point half a diameter to the
        // right of the centre. With a diameter of 100 and a scale of 1.5 it comes to 75.
        const float radius =
            (slot->getParent()->convertToWorldSpace(slot->getPosition() +
                                                    eng::Vec2(AddMoreView::kHitDiameter / 2, 0)) -
             centre)
                .x;
        // The corners of the square around the circle stand in for the circle: if both are inside,
        // so is all of it.
        EXPECT_TRUE(window.containsPoint(centre - eng::Vec2(radius, radius)) &&
                    window.containsPoint(centre + eng::Vec2(radius, radius)))
            << "press circle at (" << centre.x << ", " << centre.y << ") r " << radius;
        // Clamping the centre to the button's box gives the box's nearest point. For a box from
        // (200, 100) to (480, 180) and a centre at (520, 210) that is (480, 180), 50 away, so a
        // radius up to 50 passes.
        const eng::Vec2 nearest(std::clamp(centre.x, startBox.getMinX(), startBox.getMaxX()),
                                std::clamp(centre.y, startBox.getMinY(), startBox.getMaxY()));
        EXPECT_GE((nearest - centre).length(), radius)
            << "the press circle reaches the start button";
        // An app's press circle and its press area sit under different parents and are paired by
        // their tag.
        eng::Node* area = popOut->findUINode("anzhuang_root")->getChildByTag(slot->getTag());
        EXPECT_TRUE(VisibleArea::shows(area));
        EXPECT_FALSE(VisibleArea::worldBox(area).intersectsRect(startBox));
    }

    // A press anywhere on the start button, its corners too, opens no app and starts the game;
    // first the one a player made at (260, 230) of the design window.
    const eng::Vec2 presses[] = {{0.19f, 0.32f}, {0.05f, 0.05f}, {0.95f, 0.05f},
                                 {0.05f, 0.95f}, {0.95f, 0.95f}, {0.5f, 0.5f}};
    // The points are fractions of the box, counted from its lower left corner. They use the box
    // measured earlier, so a scene change begun by the first press cannot move the later ones.
    for (const eng::Vec2& f : presses) {
        const eng::Vec2 at(startBox.getMinX() + f.x * startBox.size.width,
                           startBox.getMinY() + f.y * startBox.size.height);
        game.engine().touchBegin(1, at);
        game.engine().touchEnd(1, at);
        // The count runs over all presses so far, so the first failure shows which point opened an
        // app.
        EXPECT_EQ(game.javaCalls("onApp"), 0u) << at.x << ", " << at.y;
    }
    game.advance(1.5f);
    // Checked once, after all six presses and the time the change of scene takes.
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
}
INSTANTIATE_TEST_SUITE_P(Shapes, TitleFit, ::testing::ValuesIn(kShapes), shapeName);

}  // namespace
