// The spa as a player meets it: every step played with touches and engine time, the tool bar's
// grab and tip, the swipe, the painted back, the shoulder tapping and the stone picker.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoDrawManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/LumoDropView.h"
#include "framework/toolkit/Marker.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "screens/AchievementManager.h"
#include "screens/AchievementSocreView.h"
#include "stations/sauna_spa/SPAChuiJianView.h"
#include "stations/sauna_spa/SPAShiTouView.h"
#include "stations/sauna_spa/SPAToolView.h"
#include "stations/sauna_spa/SPAView.h"
#include "tests/stations/sauna_spa/SpaFixture.h"
#include "tests/support/GameHarness.h"
#include "tests/support/StationDriver.h"

namespace {

using spa_test::childOfType;
using spa_test::kClean;
using spa_test::kFrame;
using spa_test::kScrubbed;
using spa_test::Pixel;
using spa_test::SpaTest;

// Counts the direct children of `parent` that are a `View` or derive from it; grandchildren are
// not searched. Each comparison with nullptr yields a bool that adds 0 or 1. `childOfType` hands
// back a single view and so cannot tell one pop-up from two, which is what the two-finger test
// needs to know.
template <class View>
int countOfType(eng::Node* parent) {
    int n = 0;
    for (eng::Node* child : parent->getChildren())
        n += dynamic_cast<View*>(child) != nullptr;
    return n;
}

// Each gesture relies on the step the one before it reached, so the steps are mostly checked with
// ASSERT_EQ: once one is missed, the later drags would act on the wrong tools and report
// misleading failures.
TEST_F(SpaTest, PlaythroughFromTheShowerToTheStageCompletePopUpAndTheMap) {
    open();
    const int pointsBefore = AchievementManager::getInstance()->getAchievementNum();
    EXPECT_FALSE(LumoButtonLayer::getInstance()->getNextButton()->isVisible());
    // The two waits bracket the opening delay: after 1.4 s the spa is still in its start step,
    // after 1.55 s in all it has moved to the shower.
    game->advance(1.4f);
    EXPECT_EQ(step(), SPA_STEP_START);
    game->advance(0.15f);
    ASSERT_EQ(step(), SPA_STEP_SHOWER);

    // The shower over every drop and patch; the spray sounds while it is dragged.
    press(tool("pentou"));
    EXPECT_TRUE(looping("pentou.mp3"));
    // One press is held across all of these targets. The group mixes drops and wet patches, and it
    // is the tool's tip, not the finger, that is steered to each centre.
    for (eng::Node* drop : children("shui"))
        glideTipTo(GameHarness::worldCentre(drop));
    lift();
    EXPECT_FALSE(looping("pentou.mp3"));
    ASSERT_EQ(step(), SPA_STEP_TOWEL_DRY);
    EXPECT_EQ(children("shui")[1]->getChildrenCount(), 1u);  // the patch drips

    game->advance(0.6f);  // the drops have faded in
    drag(tool("maojin"), children("shui"));
    ASSERT_EQ(step(), SPA_STEP_SCRUB);
    EXPECT_EQ(children("shui")[1]->getChildrenCount(), 0u);

    drag(tool("songzhi"), children("flag"));
    ASSERT_EQ(step(), SPA_STEP_TOWEL_CLEAN);
    EXPECT_GT(sounds("shua.mp3"), 0);
    drag(tool("maojin"), children("flag"));
    ASSERT_EQ(step(), SPA_STEP_BIG_TOWEL);

    // The big towel lays the bed's towel during the drag.
    press(tool("damaojin"));
    glideTipTo(GameHarness::worldCentre(bed("maojin")));
    EXPECT_EQ(step(), SPA_STEP_TAP_TOWEL);
    EXPECT_EQ(bed("maojin")->getOpacity(), Marker::kDone);
    lift();

    tap(bed("maojin"));
    ASSERT_EQ(step(), SPA_STEP_MASSAGE);
    // The massage runs 2 s from the moment the hand reaches the back.
    press(tool("shou"));
    glideTipTo(GameHarness::worldCentre(bed("bei")));
    EXPECT_EQ(tool("shou")->getOpacity(), 0);
    // The finger rests on the back for the whole massage, so the step ends by time and not by the
    // release. At 1.85 s it must still run; at 2.05 s the 2 s are over. The lift comes after the
    // step has changed.
    game->advance(1.85f);
    EXPECT_EQ(step(), SPA_STEP_MASSAGE);
    game->advance(0.2f);
    ASSERT_EQ(step(), SPA_STEP_SWIPE_TOWEL);
    lift();

    const eng::Vec2 towel = GameHarness::worldCentre(bed("maojin"));
    // No move event is sent between press and release: the swipe is judged by its two end points.
    // 150 units to the right is past the limit of 100, and the wait of 0.55 s lets the slide end
    // before the step is read.
    engine().touchBegin(kFinger, towel);
    engine().touchEnd(kFinger, towel + eng::Vec2(150, 0));
    game->advance(0.55f);
    ASSERT_EQ(step(), SPA_STEP_TAP_SHOULDER);

    tap(bed("jianbang"));
    SPAChuiJianView* tapping = childOfType<SPAChuiJianView>(spa);
    ASSERT_NE(tapping, nullptr);
    game->advance(0.5f);
    for (eng::Node* spot : tapping->getUINode()->getChildByName("tishi")->getChildren()) {
        tap(spot);
        game->advance(2.05f);
    }
    game->advance(0.5f);
    ASSERT_EQ(step(), SPA_STEP_STONES);

    SPAShiTouView* picker = childOfType<SPAShiTouView>(spa);
    ASSERT_NE(picker, nullptr);
    game->advance(0.5f);
    for (eng::Node* stone : picker->getUINode()->getChildren())
        if (stone->getName() == "shitou")
            tap(stone);
    // Covers both phases that the picker tests time separately: about 1.2 s until the stones land
    // in the tray, then up to 0.55 s until the closing picker has left the spa.
    game->advance(1.8f);
    EXPECT_EQ(childOfType<SPAShiTouView>(spa), nullptr);
    const std::vector<eng::Node*> slots = children("shitou");
    // Tray stone i is dragged to slot i. The loop tests `i-- > 0` before its body runs, so with
    // six stones i goes 5, 4, 3, 2, 1, 0 and the unsigned index does not wrap inside the body.
    const std::vector<eng::Node*> tray = bar->getGroup("tool2")->getChildren();
    // Nearest slots first: a stone takes the first free slot its tip passes.
    for (size_t i = tray.size(); i-- > 0;)
        drag(tray[i], {slots[i]});
    ASSERT_EQ(step(), SPA_STEP_TIMER);
    EXPECT_TRUE(looping("biao.mp3"));
    game->advance(2.95f);
    ASSERT_EQ(step(), SPA_STEP_STONES_OFF);
    EXPECT_FALSE(looping("biao.mp3"));

    for (eng::Node* stone : slots)
        tap(stone);
    ASSERT_EQ(step(), SPA_STEP_DONE);
    EXPECT_EQ(sounds("xiao.mp3"), 1);
    int popUps = 0;
    for (eng::Node* child : spa->getChildren())
        popUps += dynamic_cast<AchievementSocreView*>(child) != nullptr;
    EXPECT_EQ(popUps, 1);
    EXPECT_TRUE(LumoButtonLayer::getInstance()->getNextButton()->isVisible());
    game->advance(0.3f);
    // The gain is measured against the points read at the start, since the total need not begin at
    // 0. The same sum is then looked up in the settings, which shows it was saved as well as held
    // in memory; the default of -1 makes a missing entry fail.
    EXPECT_EQ(AchievementManager::getInstance()->getAchievementNum(), pointsBefore + 10);
    EXPECT_EQ(game->settings().getInt("achievementNum", -1), pointsBefore + 10);

    game->advance(3);
    ASSERT_TRUE(game->tapNode(LumoButtonLayer::getInstance()->getNextButton()));
    game->advance(2.5f);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
}

// A wet patch is marked by its opacity of 2; the drip on it is seen all the same, and goes with
// the towel.
TEST_F(SpaTest, TheDripOnAWetPatchIsDrawnInFull) {
    open();
    game->advance(SPAView::kFirstStepDelay + 0.05f);
    ASSERT_EQ(step(), SPA_STEP_SHOWER);
    press(tool("pentou"));
    std::vector<eng::Node*> patches;
    for (eng::Node* child : children("shui")) {
        if (child->getName() == "shi") {
            glideTipTo(GameHarness::worldCentre(child));
            patches.push_back(child);
        }
    }
    // Without this check a layout that has no child named `shi` would skip the loop below and the
    // test would pass having looked at nothing.
    ASSERT_FALSE(patches.empty());
    for (eng::Node* patch : patches) {
        // The patch's own opacity serves as a state mark and stays at 2 out of 255. If that value
        // were passed down to the children, the drip would be as good as invisible, so the
        // displayed opacity of the drip's content is compared, not just its own setting.
        EXPECT_EQ(patch->getOpacity(), Marker::kPlaceholder);
        ASSERT_EQ(patch->getChildrenCount(), 1u);
        eng::Node* drip = patch->getChildren().front();
        ASSERT_GT(drip->getChildrenCount(), 0u);  // the armature is read
        EXPECT_EQ(drip->getChildren().front()->getDisplayedOpacity(), 255);
    }
    lift();
}

// One swipe: `name` becomes the suffix of the test's name, `move` is the release point relative to
// the press, and `slides` says whether the towel is expected to go.
struct SwipeCase {
    const char* name;
    eng::Vec2 move;
    bool slides;
};
// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// struct. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const SwipeCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already brings GoogleTest's test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second copy of that base.
class SpaSwipeTest : public SpaTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SpaSwipeTest, OnlyAReleaseAHundredUnitsRightOfThePressSlidesTheTowelOff) {
    const SwipeCase& swipe = GetParam();
    open();
    at(SPA_STEP_SWIPE_TOWEL);
    eng::Node* towel = bed("maojin");
    const float x = towel->getPositionX();
    const eng::Vec2 from = GameHarness::worldCentre(towel);
    ASSERT_TRUE(engine().touchBegin(kFinger, from));
    // The hint hand has to be gone as soon as the towel is pressed, before it is known whether the
    // swipe will count.
    EXPECT_EQ(LumoEffectLayer::getInstance()->getChildByName("move_head"), nullptr);
    engine().touchEnd(kFinger, from + swipe.move);
    // One frame more than the slide lasts, so that whatever runs at its end, including the change
    // of step, has happened. A refused swipe gets the same wait, which would expose a towel that
    // starts to move late.
    game->advance(SPAView::kSlideDuration + kFrame);
    EXPECT_EQ(step(), swipe.slides ? SPA_STEP_TAP_SHOULDER : SPA_STEP_SWIPE_TOWEL);
    EXPECT_FLOAT_EQ(towel->getPositionX(), swipe.slides ? x + SPAView::kSlideDistance : x);
}

// 99 and 100 pin the limit, with 100 itself counting. {100, 80} shows that upward movement does
// not spoil a swipe; {-200, 0} and {0, 200} are longer than 100 but fail, so the signed horizontal
// part decides, not the distance. The lambda supplies the test names, which GoogleTest requires to
// be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Swipes, SpaSwipeTest,
    ::testing::Values(SwipeCase{"Right99", {99, 0}, false}, SwipeCase{"Right100", {100, 0}, true},
                      SwipeCase{"Right100AndUp", {100, 80}, true},
                      SwipeCase{"Left", {-200, 0}, false}, SwipeCase{"Up", {0, 200}, false},
                      SwipeCase{"Down", {0, -200}, false}),
    [](const ::testing::TestParamInfo<SwipeCase>& info) { return info.param.name; });

TEST_F(SpaTest, ASecondSwipeDuringTheSlideAddsNoSecondSlide) {
    open();
    at(SPA_STEP_SWIPE_TOWEL);
    eng::Node* towel = bed("maojin");
    const float x = towel->getPositionX();
    const eng::Vec2 from = GameHarness::worldCentre(towel);
    engine().touchBegin(kFinger, from);
    engine().touchEnd(kFinger, from + eng::Vec2(150, 0));
    game->advance(0.1f);
    // The towel has been moving for 0.1 s, so its centre is taken afresh; the old point might miss
    // it. After the full second the towel must stand one slide distance from its start: a second
    // slide would have left it further away.
    const eng::Vec2 again = GameHarness::worldCentre(towel);
    engine().touchBegin(kFinger, again);
    engine().touchEnd(kFinger, again + eng::Vec2(150, 0));
    game->advance(1);
    EXPECT_EQ(step(), SPA_STEP_TAP_SHOULDER);
    EXPECT_FLOAT_EQ(towel->getPositionX(), x + SPAView::kSlideDistance);
}

TEST_F(SpaTest, LeavingDuringTheShowerStopsItsSpraySound) {
    open();
    at(SPA_STEP_SHOWER);
    press(tool("pentou"));
    ASSERT_TRUE(looping("pentou.mp3"));
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
    game->advance(kFrame);
    EXPECT_FALSE(looping("pentou.mp3"));
    // The finger that pressed the shower head is still down after the scene has changed. It is
    // released here at its last position so that the touch does not outlast the test's own steps.
    engine().touchEnd(kFinger, finger_);
}

// Each step's own tool drags; every other tool is a tap with its click.
TEST_F(SpaTest, OnlyTheCurrentStepsToolDragsTheOthersGiveTheClick) {
    open();
    game->advance(SPAView::kFirstStepDelay);
    const std::vector<std::pair<SPA_STEP, const char*>> rows = {
        {SPA_STEP_SHOWER, "pentou"},      {SPA_STEP_TOWEL_DRY, "maojin"},
        {SPA_STEP_SCRUB, "songzhi"},      {SPA_STEP_TOWEL_CLEAN, "maojin"},
        {SPA_STEP_BIG_TOWEL, "damaojin"}, {SPA_STEP_MASSAGE, "shou"}};
    for (const auto& [current, own] : rows) {
        // Steps only move on: a release of the own tool may complete its step, so it comes last.
        spa->changeStep(current);
        game->advance(0.6f);  // the lit tool's sparkles
        std::vector<std::string> order;
        for (const char* name : {"pentou", "maojin", "songzhi", "damaojin", "shou"}) {
            // Both names are C strings, and comparing them directly would compare addresses.
            // Wrapping one in std::string compares the text.
            if (std::string(name) != own)
                order.push_back(name);
        }
        order.push_back(own);
        for (const std::string& name : order) {
            const int clicks = sounds("click_btn.mp3");
            // The centre is looked up for each tool right before the press, and the wait after the
            // release lets a dragged copy fly home first. Otherwise the next press could meet a
            // bar still busy with the previous tool.
            const eng::Vec2 point = GameHarness::worldCentre(tool(name.c_str()));
            engine().touchBegin(kFinger, point);
            // Has to be read between press and release, while the dragged view exists. The click
            // count is likewise taken as a difference, because the sounds of earlier tools and
            // steps stay in the total.
            const bool dragging = bar->getDropingView() != nullptr;
            engine().touchEnd(kFinger, point);
            game->advance(LumoDropView::kFlyBackDuration + kFrame);
            const bool mine = name == own;
            EXPECT_EQ(dragging, mine) << "step " << current << ", " << name;
            EXPECT_EQ(sounds("click_btn.mp3") - clicks, mine ? 0 : 1)
                << "step " << current << ", " << name;
            if (!mine) {
                EXPECT_EQ(step(), current) << name;
            }
        }
    }
}

// `copy` is the unscaled size of the dragged picture and `factors` are signed fractions of it that
// lead from the finger to the tip: a negative x lies to the left, a positive y above.
struct TipCase {
    const char* tool;
    SPA_STEP step;
    eng::Size copy;  // the dragged picture's size
    eng::Vec2 factors;
};
void PrintTo(const TipCase& c, std::ostream* os) {
    *os << c.tool << " in step " << c.step;
}

class SpaTipTest : public SpaTest, public ::testing::WithParamInterface<TipCase> {};

// On a window twice the design size the copy ends at scale 2, and the tip with it.
TEST_P(SpaTipTest, TheTipIsTheFingerPlusTheCopysSizeTimesItsFactorsAndScale) {
    const TipCase& row = GetParam();
    GameHarness::Options options = GameHarness::withConsent();
    options.window = eng::Size(1360, 2048);
    open(options);
    at(row.step);
    // The stones sit in a tool bar group of their own and are not looked up by name, so the first
    // one stands for all; in that row `tool` merely names the test.
    eng::Node* item = row.step == SPA_STEP_STONES ? bar->getGroup("tool2")->getChildren().front()
                                                  : tool(row.tool);
    if (row.step == SPA_STEP_STONES) {
        // The stone step opens with the picker in place and the tray stones still unpicked.
        // Removing the picker and marking one stone as done gives a stone that can be dragged
        // without playing the picking.
        childOfType<SPAShiTouView>(spa)->removeFromParent();
        item->setOpacity(Marker::kDone);
    }
    press(item);
    ASSERT_NE(bar->getDropingView(), nullptr);
    // A point 10 units away from the real finger on both axes is passed in, so a tip worked out
    // from the stored touch instead of the argument would be off. For `pentou` the expected offset
    // is 120 * -0.62 * 2 = -148.8 across and 120 * 0.51 * 2 = 122.4 up.
    const eng::Vec2 finger = finger_ + eng::Vec2(-10, 10);
    const eng::Vec2 tip = bar->getTipPoint(finger);
    EXPECT_NEAR(tip.x, finger.x + row.copy.width * row.factors.x * 2, 0.01f);
    EXPECT_NEAR(tip.y, finger.y + row.copy.height * row.factors.y * 2, 0.01f);
    lift();
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SpaTipTest,
    ::testing::Values(TipCase{"pentou", SPA_STEP_SHOWER, {120, 120}, {-0.62f, 0.51f}},
                      TipCase{"maojin", SPA_STEP_TOWEL_DRY, {110, 90}, {-0.3f, 0.5f}},
                      TipCase{"songzhi", SPA_STEP_SCRUB, {100, 100}, {-0.68f, 0.57f}},
                      TipCase{"maojin", SPA_STEP_TOWEL_CLEAN, {110, 90}, {-0.3f, 0.5f}},
                      TipCase{"damaojin", SPA_STEP_BIG_TOWEL, {200, 150}, {-0.3f, 0.3f}},
                      TipCase{"shou", SPA_STEP_MASSAGE, {100, 110}, {-0.3f, 0.3f}},
                      TipCase{"shitou", SPA_STEP_STONES, {60, 50}, {-0.3f, 0.3f}}),
    [](const ::testing::TestParamInfo<TipCase>& info) {
        // The step number is part of the name because `maojin` has two rows, and GoogleTest
        // refuses duplicate names.
        return std::string(info.param.tool) + std::to_string(info.param.step);
    });

// The scrub paints the scrubbed picture under its tip and the towel wipes it back; the next visit
// finds the back as it was.
TEST_F(SpaTest, ScrubPaintsTheBackTheTowelCleansItAndTheNextVisitStartsClean) {
    open();
    at(SPA_STEP_SCRUB);
    press(tool("songzhi"));
    // The tip runs from (60, 150) to (160, 150) and on to (110, 260). The first probe, (110, 150),
    // is the middle of the first stroke and the second is the end of the last. The third, (200,
    // 285), is more than 90 units from the nearest part of either stroke, well outside the brush.
    glideTipTo(backPoint(60, 150));
    glideTipTo(backPoint(160, 150), 20);
    glideTipTo(backPoint(110, 260), 20);
    lift();
    EXPECT_EQ(back(110, 150), kScrubbed);
    EXPECT_EQ(back(110, 260), kScrubbed);
    EXPECT_EQ(back(200, 285), kClean);  // beyond the radius of 50

    // The towel wipes the middle band only.
    spa->changeStep(SPA_STEP_TOWEL_CLEAN);
    press(tool("maojin"));
    // Repeated passes bring the pixel back to within 2 of the clean value in each channel; the
    // wiped colour is not required to match exactly, as the scrubbed one is. All strokes stay at
    // height 150, so the paint at (110, 260) lies 110 units away.
    for (int pass = 0; pass < 3; ++pass) {
        glideTipTo(backPoint(60, 150), 20);
        glideTipTo(backPoint(160, 150), 20);
    }
    lift();
    const Pixel wiped = back(110, 150);
    for (size_t c = 0; c < wiped.size(); ++c)
        EXPECT_NEAR(wiped[c], kClean[c], 2) << "channel " << c;
    // An ASSERT, because the check after the next visit means something only if paint was still on
    // the back when the spa was left.
    ASSERT_EQ(back(110, 260), kScrubbed);

    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
    game->advance(kFrame);
    enter();
    EXPECT_EQ(back(110, 260), kClean);
}

TEST_F(SpaTest, ShoulderSpotsGoInChildOrderAndStonesFollowTheShrink) {
    open();
    at(SPA_STEP_TAP_SHOULDER);
    EXPECT_EQ(bar->getGroup("tool1")->isVisible(), false);
    tap(bed("jianbang"));
    SPAChuiJianView* tapping = childOfType<SPAChuiJianView>(spa);
    ASSERT_NE(tapping, nullptr);
    game->advance(0.5f);
    const std::vector<eng::Node*> spots =
        tapping->getUINode()->getChildByName("tishi")->getChildren();
    ASSERT_EQ(spots.size(), 3u);
    // The spots carry their state in their opacity: 2 is the marked spot, 1 a pending one, 0 a
    // finished one. Reading all three at once shows that a tap changes the marked spot and leaves
    // the others, whichever was touched: tapping the third turns {2, 1, 1} into {0, 1, 1}, and
    // when its 2 s are over the mark moves on to give {0, 2, 1}.
    auto states = [&]() {
        std::vector<int> out;
        for (eng::Node* spot : spots)
            out.push_back(spot->getOpacity());
        return out;
    };
    EXPECT_EQ(states(), (std::vector<int>{2, 1, 1}));
    ASSERT_NE(tapping->getUINode()->getChildByName("particle"), nullptr);

    // A pending spot plays the tapping on the marked one.
    tap(spots[2]);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 1}));
    EXPECT_TRUE(looping("chuibei.mp3"));
    EXPECT_FALSE(tapping->getUINode()->getChildByName("shou1")->isVisible());
    game->advance(1);
    tap(spots[1]);  // during the 2 s: nothing
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 1}));
    game->advance(1);
    EXPECT_EQ(states(), (std::vector<int>{0, 2, 1}));
    EXPECT_FALSE(looping("chuibei.mp3"));
    EXPECT_TRUE(tapping->getUINode()->getChildByName("shou1")->isVisible());

    tap(spots[0]);  // done: refused
    EXPECT_EQ(states(), (std::vector<int>{0, 2, 1}));
    tap(spots[1]);
    game->advance(2.05f);
    tap(spots[2]);
    game->advance(2.05f);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(step(), SPA_STEP_TAP_SHOULDER);
    // The pop-up outlives its last spot for a moment: 0.4 s later the step is unchanged, and 0.1 s
    // after that the stones have begun, with the tapping view gone and the picker in its place.
    game->advance(0.4f);
    EXPECT_EQ(step(), SPA_STEP_TAP_SHOULDER);
    game->advance(0.1f);
    EXPECT_EQ(step(), SPA_STEP_STONES);
    EXPECT_EQ(childOfType<SPAChuiJianView>(spa), nullptr);
    EXPECT_NE(childOfType<SPAShiTouView>(spa), nullptr);
}

// Two fingers on the shoulder at once: one tapping pop-up, which closes after its spots and leaves
// the stones uncovered.
TEST_F(SpaTest, TwoFingersOnTheShoulderOpenOneTappingPopUp) {
    open();
    at(SPA_STEP_TAP_SHOULDER);
    // Both fingers are down before either lifts, so a second pop-up would show whether it opened
    // on a press or on a release. Left over, it would cover the picker that follows.
    game->touchDown(1, bed("jianbang"));
    game->touchDown(2, bed("jianbang"));
    game->touchUp(1);
    game->touchUp(2);
    game->advance(0.5f);
    ASSERT_EQ(countOfType<SPAChuiJianView>(spa), 1);
    SPAChuiJianView* tapping = childOfType<SPAChuiJianView>(spa);
    for (eng::Node* spot : tapping->getUINode()->getChildByName("tishi")->getChildren()) {
        tap(spot);
        game->advance(2.05f);
    }
    game->advance(0.5f);
    EXPECT_EQ(step(), SPA_STEP_STONES);
    EXPECT_EQ(countOfType<SPAChuiJianView>(spa), 0);
    EXPECT_EQ(countOfType<SPAShiTouView>(spa), 1);
}

// Opens the spa at the stone step and collects the picker's stones and the tray's stones in child
// order. The pointers do not own their nodes: once the picker has closed, `picker` and `stones`
// must not be read any more, which is why the tests look it up again with `childOfType` and go on
// with `tray` alone.
class SpaPickerTest : public SpaTest {
  protected:
    void openPicker() {
        open();
        at(SPA_STEP_STONES);
        picker = childOfType<SPAShiTouView>(spa);
        ASSERT_NE(picker, nullptr);
        game->advance(0.5f);
        // The picker has other children besides the stones, so they are told apart by name.
        for (eng::Node* stone : picker->getUINode()->getChildren())
            if (stone->getName() == "shitou")
                stones.push_back(stone);
        tray = bar->getGroup("tool2")->getChildren();
    }
    std::vector<int> opacities(const std::vector<eng::Node*>& nodes) const {
        std::vector<int> out;
        for (eng::Node* node : nodes)
            out.push_back(node->getOpacity());
        return out;
    }
    SPAShiTouView* picker = nullptr;
    std::vector<eng::Node*> stones;
    std::vector<eng::Node*> tray;
};

TEST_F(SpaPickerTest, StonesFlyTogetherAndTheLastArrivalClosesThePicker) {
    openPicker();
    ASSERT_EQ(stones.size(), 6u);
    EXPECT_EQ(opacities(tray), std::vector<int>(6, 0));
    // All in one frame, and one stone twice.
    const int clicks = sounds("click_btn.mp3");
    // No engine time passes between these touches, so the six flights start together. The extra
    // tap on the first stone must neither click nor restart it: six clicks, not seven, and all six
    // stones at 254, the mark of a stone on its way.
    for (eng::Node* stone : stones) {
        engine().touchBegin(kFinger, GameHarness::worldCentre(stone));
        engine().touchEnd(kFinger, GameHarness::worldCentre(stone));
    }
    tap(stones[0]);
    EXPECT_EQ(sounds("click_btn.mp3") - clicks, 6);
    EXPECT_EQ(opacities(stones), std::vector<int>(6, 254));

    game->advance(1.15f);  // every flight is under way, none has landed
    EXPECT_EQ(opacities(tray), std::vector<int>(6, 0));
    // The landing falls between 1.15 s and 1.2 s. Tray and picker stones swap together, 0 to 255
    // and 254 to 0, and the picker counts as closing at that moment, though it stays in the spa
    // for up to another 0.55 s.
    game->advance(0.05f);
    EXPECT_EQ(opacities(tray), std::vector<int>(6, 255));
    EXPECT_EQ(opacities(stones), std::vector<int>(6, 0));
    EXPECT_TRUE(picker->getIsClose());
    game->advance(0.55f);
    EXPECT_EQ(childOfType<SPAShiTouView>(spa), nullptr);
    EXPECT_EQ(bar->getGroup("tool2")->getNumberOfRunningActions(), 1u);  // the squash loop

    // The loop squashes the whole group, so it has to stop as soon as one stone is grabbed.
    press(tray[0]);
    EXPECT_EQ(bar->getGroup("tool2")->getNumberOfRunningActions(), 0u);
    lift();
}

TEST_F(SpaPickerTest, AStoneWithoutATrayPlaceIsTakenAsGoneAndThePickerStillCloses) {
    openPicker();
    // Picker and tray stones are matched by tag, so an unknown tag leaves one without a partner;
    // index 2 is the stone the log calls 3. It is gone without a flight, yet still counts towards
    // closing, or the other five would land and the picker would wait for ever.
    tray[2]->setTag(99);
    for (eng::Node* stone : stones)
        tap(stone);
    EXPECT_EQ(stones[2]->getOpacity(), SPAShiTouView::kGone);
    EXPECT_TRUE(eng::Engine::getInstance().getLog().contains("stone 3 has no place in the tray"));
    game->advance(1.25f);
    EXPECT_TRUE(picker->getIsClose());
    game->advance(0.55f);
    EXPECT_EQ(childOfType<SPAShiTouView>(spa), nullptr);
    EXPECT_EQ(step(), SPA_STEP_STONES);
}

struct TwoStonesCase {
    const char* name;
    size_t second;          // the stone under finger 2 (finger 1 is on stone 0)
    std::vector<int> lift;  // the order the fingers lift in
};
void PrintTo(const TwoStonesCase& c, std::ostream* os) {
    *os << c.name;
}

class SpaTwoStonesTest : public SpaPickerTest,
                         public ::testing::WithParamInterface<TwoStonesCase> {};

// Each finger holds the stone it pressed and sends it off on its own release; two on one stone
// pick it once. The rest tapped, the picker closes and the tray goes on to the timer.
TEST_P(SpaTwoStonesTest, EachFingerSendsItsOwnStoneAndThePickerCloses) {
    const TwoStonesCase& c = GetParam();
    openPicker();
    const int clicks = sounds("click_btn.mp3");
    game->touchDown(1, stones[0]);
    game->touchDown(2, stones[c.second]);
    // The click belongs to picking a stone, not to touching one: two fingers on the same stone
    // give one click, on two stones two.
    EXPECT_EQ(sounds("click_btn.mp3") - clicks, c.second == 0 ? 1 : 2);
    game->advance(0.1f);
    for (int finger : c.lift)
        game->touchUp(finger);
    game->advance(1.25f);
    EXPECT_EQ(stones[0]->getOpacity(), SPAShiTouView::kGone);
    // In the shared-stone case the second stone was not touched and must still be waiting. That
    // leaves five stones to tap below, and four in the other cases, so the picker cannot have
    // closed yet and its stones can still be read.
    EXPECT_EQ(stones[1]->getOpacity(),
              c.second == 1 ? SPAShiTouView::kGone : SPAShiTouView::kWaiting);
    for (eng::Node* stone : stones) {
        if (stone->getOpacity() == SPAShiTouView::kWaiting)
            tap(stone);
    }
    game->advance(1.25f);
    EXPECT_EQ(opacities(tray), std::vector<int>(6, 255));
    EXPECT_TRUE(picker->getIsClose());
    game->advance(0.55f);
    EXPECT_EQ(childOfType<SPAShiTouView>(spa), nullptr);
    for (size_t i = tray.size(); i-- > 0;)
        drag(tray[i], {children("shitou")[i]});
    EXPECT_EQ(step(), SPA_STEP_TIMER);
}

INSTANTIATE_TEST_SUITE_P(Orders, SpaTwoStonesTest,
                         ::testing::Values(TwoStonesCase{"FirstLiftsFirst", 1, {1, 2}},
                                           TwoStonesCase{"SecondLiftsFirst", 1, {2, 1}},
                                           TwoStonesCase{"BothOnOneStone", 0, {1, 2}}),
                         [](const ::testing::TestParamInfo<TwoStonesCase>& info) {
                             return info.param.name;
                         });

// A stone whose finger lifted unheard (the picker paused meanwhile) waits again at the next touch
// instead of staying picked, which would keep the picker open for good.
TEST_F(SpaPickerTest, AStoneWhoseReleaseWentUnheardWaitsAgain) {
    openPicker();
    game->touchDown(1, stones[0]);
    // The stone is marked as flying at the press, before any release has sent it off. That is why
    // a lost release could leave it stuck.
    ASSERT_EQ(stones[0]->getOpacity(), SPAShiTouView::kFlying);
    picker->pause();
    game->touchUp(1);
    picker->resume();
    // The first stone is among those tapped, so it has to be accepted again; if it were still held
    // as picked, it would not reach 0 and the picker would stay.
    for (eng::Node* stone : stones)
        tap(stone);
    game->advance(1.25f);
    EXPECT_EQ(opacities(stones), std::vector<int>(6, 0));
    game->advance(0.55f);
    EXPECT_EQ(childOfType<SPAShiTouView>(spa), nullptr);
}

// The swipe hint starts on the towel wherever the fitted layout puts the bed.
TEST_F(SpaTest, TheSwipeHintStartsOnTheTowelOnAScaledWindow) {
    GameHarness::Options options = GameHarness::withConsent();
    // Narrower in proportion than the 1360 by 2048 window used above (0.56 against 0.66), so
    // fitting the layout is more than a plain enlargement and the layers' coordinates can differ.
    options.window = eng::Size(1080, 1920);
    open(options);
    at(SPA_STEP_SWIPE_TOWEL);
    eng::Node* hand = LumoEffectLayer::getInstance()->getChildByName("move_head");
    ASSERT_NE(hand, nullptr);
    eng::Node* towel = bed("maojin");
    // Hand and towel have different parents, so their own positions cannot be compared. The
    // towel's world position is converted into the effect layer's space, where the hand's position
    // is given.
    const eng::Vec2 expected =
        LumoEffectLayer::getInstance()->convertToNodeSpace(towel->getWorldPosition());
    EXPECT_NEAR(hand->getPositionX(), expected.x, 0.5f);
    EXPECT_NEAR(hand->getPositionY(), expected.y, 0.5f);
}

}  // namespace
