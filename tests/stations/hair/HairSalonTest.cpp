// The hair salon as a player meets it: the picker 1.5 s in, the choice with "again" and "sure",
// washing with the four tools, Next, the bar of the chosen style and the cut.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "framework/managers/LumoData.h"
#include "screens/AchievementSocreView.h"
#include "stations/hair/MakeHairMakeTool1View.h"
#include "tests/stations/hair/HairSalonFixture.h"

namespace hair_test {
namespace {

// The fixture has already entered the salon once in SetUp. Entering it again replaces `salon`, so
// the station under test is the one that began with a stale choice of 4 and must have put it back
// to 1.
TEST_F(HairSalonTest, TheSalonsTimedRows) {
    LumoData::getInstance()->setDressTouFa(4);  // an earlier visit's choice
    salon = enterScene<MakeHairView>(*game, SCENE_MAKE_HAIR);
    ASSERT_NE(salon, nullptr);
    EXPECT_EQ(LumoData::getInstance()->getDressTouFa(), 1);
    EXPECT_FALSE(nextShown());

    // One moment on the salon's clock. `act` may be null for rows that only watch, and `holds` is
    // read straight after it, with no time passing in between.
    struct Row {
        const char* what;
        float wait;
        std::function<void()> act;  // after the wait
        std::function<bool()> holds;
    };
    // The waits add up, and time spent inside an act counts too: 1.45 s, then 1.51 s, then 2.51 s
    // plus the 1.3 s before "sure" is tapped. Changing or moving one row therefore shifts all the
    // rows after it.
    const std::vector<Row> rows = {
        {"no picker at 1.45 s", 1.45f, nullptr, [&] { return picker() == nullptr; }},
        {"the picker at 1.5 s", 0.06f, nullptr, [&] { return picker() != nullptr; }},
        {"sure closes the picker in 0.5 s", 1.0f,
         [&] {
             // Taps style 2, waits for the buttons to appear and confirms. The picker must still
             // be there right after the tap, because its closing takes time.
             game->tapNode(pictureOf(2));
             game->advance(1.3f);
             game->tapNode(pickerButton("sure"));
         },
         [&] { return picker() != nullptr; }},
        {"then the icon takes off", 0.5f, nullptr,
         [&] { return picker() == nullptr && !ui("icon")->isVisible(); }},
        {"the flight lands at 1.0 s", 1.0f, nullptr, [&] { return ui("icon")->isVisible(); }},
        {"Next slides the bars", 0.0f, [&] { salon->addMake(); },
         [&] { return styleBar()->getPositionX() > 600; }},
        {"halfway at 0.25 s", 0.25f, nullptr,
         [&] { return styleBar()->getPositionX() > 0 && washBar()->getPositionX() < 0; }},
        {"in place at 0.5 s", 0.26f, nullptr,
         [&] {
             // The two waits make 0.51 s, just past the 0.5 s slide, so the end positions can be
             // compared exactly. The washing bar comes to rest off the left side.
             return styleBar()->getPosition() == eng::Vec2(0, 0) &&
                    washBar()->getPositionX() == -680;
         }},
    };
    for (const Row& row : rows) {
        // Calling an empty std::function throws, hence the check before `act`.
        game->advance(row.wait);
        if (row.act)
            row.act();
        EXPECT_TRUE(row.holds()) << row.what;
    }
    // By the end the confirmation has sounded once, and the loop that plays during the icon's
    // flight has stopped.
    EXPECT_EQ(sounds("lizilingling.mp3"), 1);
    EXPECT_EQ(loopsPlaying(), 0);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_CUT);
}

TEST_F(HairSalonTest, TheChoiceAgainAndSure) {
    game->advance(1.6f);
    ASSERT_TRUE(game->tapNode(pictureOf(3)));
    EXPECT_EQ(LumoData::getInstance()->getDressTouFa(), 3);
    // The tapped picture is hidden and a copy named "select_toufa", added beside it under the same
    // parent, stands in for it until "again" or "sure".
    EXPECT_FALSE(pictureOf(3)->isVisible());
    eng::Node* pictures = picker()->getUINode()->getChildByName("toufa");
    ASSERT_NE(pictures->getChildByName("select_toufa"), nullptr);
    // Shrunk pictures take no tap while a style is chosen.
    game->advance(0.6f);
    // The tap is still claimed by the picker, although it changes nothing. The choice has to stay
    // at 3.
    EXPECT_TRUE(game->tapNode(pictureOf(5)));
    EXPECT_EQ(LumoData::getInstance()->getDressTouFa(), 3);

    // Counted from the tap on style 3, the next checks fall at 0.95 s, 1.05 s and 1.25 s. They
    // bracket "again" appearing at about 1.0 s and "sure" about 0.2 s later.
    game->advance(0.35f);
    EXPECT_FALSE(pickerButton("again")->isVisible());
    game->advance(0.1f);
    EXPECT_TRUE(pickerButton("again")->isVisible());
    EXPECT_FALSE(pickerButton("sure")->isVisible());
    game->advance(0.2f);
    EXPECT_TRUE(pickerButton("sure")->isVisible());

    // "Again" hides "sure" at once, but the copy needs time to go back. Only after that is the
    // original picture shown, with its neighbours at full size again.
    ASSERT_TRUE(game->tapNode(pickerButton("again")));
    EXPECT_FALSE(pickerButton("sure")->isVisible());
    game->advance(0.55f);
    EXPECT_EQ(pictures->getChildByName("select_toufa"), nullptr);
    EXPECT_TRUE(pictureOf(3)->isVisible());
    EXPECT_FLOAT_EQ(pictureOf(5)->getScale(), 1);

    ASSERT_TRUE(game->tapNode(pictureOf(5)));
    game->advance(1.3f);
    MakeHairSelectView* open = picker();
    ASSERT_TRUE(game->tapNode(pickerButton("sure")));
    ASSERT_TRUE(game->tapNode(pickerButton("sure")));  // claimed, and nothing more
    game->advance(0.6f);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_NE(open, nullptr);
    // One sound for two taps on "sure" shows that the second tap did not start the closing or the
    // icon's flight a second time.
    EXPECT_EQ(sounds("lizilingling.mp3"), 1);
    game->advance(1.0f);
    auto* slot = dynamic_cast<eng::Sprite*>(ui("icon/toufa"));
    ASSERT_NE(slot, nullptr);
    // The icon's slot gets its picture by style number, so style 5 ends in "ui5". The first
    // choice, 3, must leave no trace here.
    EXPECT_EQ(slot->getFile(), "3/3/faxing_ui5.png");
    EXPECT_EQ(LumoData::getInstance()->getDressTouFa(), 5);
}

TEST_F(HairSalonTest, AgainInTheFifthOfASecondBeforeSureKeepsSureHidden) {
    game->advance(1.6f);
    ASSERT_TRUE(game->tapNode(pictureOf(1)));
    // 1.1 s lies between the two buttons: "again" is up and "sure" is still about 0.1 s away. If
    // its pending appearance were not cancelled, it would show up during the next second.
    game->advance(1.1f);
    ASSERT_TRUE(game->tapNode(pickerButton("again")));
    game->advance(1.0f);
    EXPECT_FALSE(pickerButton("sure")->isVisible());
    EXPECT_FALSE(pickerButton("again")->isVisible());
}

TEST_F(HairSalonTest, NeitherASecondFingerNorATapDuringTheReturnMakesASecondCopy) {
    game->advance(1.6f);
    // Counts by name among the pictures, as the copies share their parent. More than one would
    // mean that two choices are running at once.
    auto copies = [&] {
        int n = 0;
        for (eng::Node* child : picker()->getUINode()->getChildByName("toufa")->getChildren())
            n += child->getName() == "select_toufa";
        return n;
    };
    // Both fingers are down before either lifts. The first one to land owns the choice, so style 1
    // stays chosen although finger 2 pressed and released style 2.
    ASSERT_TRUE(game->engine().touchBegin(1, GameHarness::worldCentre(pictureOf(1))));
    ASSERT_TRUE(game->engine().touchBegin(2, GameHarness::worldCentre(pictureOf(2))));
    game->engine().touchEnd(2, GameHarness::worldCentre(pictureOf(2)));
    game->engine().touchEnd(1, GameHarness::worldCentre(pictureOf(1)));
    EXPECT_EQ(copies(), 1);
    EXPECT_EQ(LumoData::getInstance()->getDressTouFa(), 1);

    game->advance(1.3f);
    ASSERT_TRUE(game->tapNode(pickerButton("again")));
    // 0.2 s into the return the copy is still on its way back. A tap on style 4 is claimed but
    // must neither add a copy nor change the choice. At 0.6 s the copy is gone.
    game->advance(0.2f);
    ASSERT_TRUE(game->tapNode(pictureOf(4)));
    EXPECT_EQ(copies(), 1);
    EXPECT_EQ(LumoData::getInstance()->getDressTouFa(), 1);
    game->advance(0.4f);
    EXPECT_EQ(copies(), 0);
}

// These two functions are static and depend only on their arguments, so they are checked without a
// game. The random draw is passed in, which makes each result repeatable.
TEST(HairPicker, TheDriftNeverRepeatsAnAxisAndLastsThreeToFivePointNineSeconds) {
    for (int last = 0; last < 3; ++last) {
        // The last draw is the largest 32-bit int. Adding to it before reducing it to the range 0
        // to 2 would overflow.
        for (int draw : {0, 1, 2, 7, 2147483647}) {
            const int next = MakeHairSelectView::getNextDirection(last, draw);
            EXPECT_NE(next, last);
            EXPECT_GE(next, 0);
            EXPECT_LE(next, 2);
        }
        // Two neighbouring draws must give different axes, so that both axes other than the last
        // one can be reached.
        EXPECT_NE(MakeHairSelectView::getNextDirection(last, 0),
                  MakeHairSelectView::getNextDirection(last, 1));
    }
    EXPECT_FLOAT_EQ(MakeHairSelectView::getDriftDuration(0), 3.0f);
    // The duration grows by a tenth of a second per unit and wraps at 20: a draw of 19 gives 3.0 +
    // 1.9 = 4.9, and 20 starts again at 3.0.
    EXPECT_FLOAT_EQ(MakeHairSelectView::getDriftDuration(19), 4.9f);
    EXPECT_FLOAT_EQ(MakeHairSelectView::getDriftDuration(20), 3.0f);
}

// --- washing ---

TEST_F(HairSalonTest, TheShampooRaisesOneFoamPieceAMoveAndTheShowerRinsesThemAll) {
    // Confirming a style first gets the picker out of the way. Otherwise it would open 1.5 s after
    // entering, in the middle of the drags.
    choose(1);
    eng::Node* first = ui("paopao")->getChildren().at(0);
    eng::Node* second = ui("paopao")->getChildren().at(1);
    // Where the two first pieces overlap.
    const eng::Vec2 both = ui("paopao")->convertToWorldSpace(eng::Vec2(-52, 296));
    pick(washBar(), "xifaye");
    aim(washBar(), both, kShampooTip.x, kShampooTip.y);
    // Opacity doubles as the state of a foam piece: 1 is not raised, 255 is raised and 254 is
    // being rinsed. The tip is over both pieces here, yet one move raises just the first.
    EXPECT_EQ(first->getOpacity(), 255);
    EXPECT_EQ(second->getOpacity(), 1);
    EXPECT_EQ(first->getChildrenCount(), 1u);  // the bubbles
    // One unit to the side is enough for a further move, and that move takes the next piece still
    // at 1.
    aim(washBar(), both + eng::Vec2(1, 0), kShampooTip.x, kShampooTip.y);
    EXPECT_EQ(second->getOpacity(), 255);
    EXPECT_EQ(second->getChildrenCount(), 0u);  // only pieces named "paopao" bubble
    release();
    game->advance(0.5f);

    // Taken before the rinse, which slides the piece down while it fades and then puts it back in
    // place.
    const eng::Vec2 home = first->getPosition();
    pick(washBar(), "pentou");
    aim(washBar(), both, kShowerTip.x, kShowerTip.y);
    // Unlike the shampoo, the shower takes all the raised pieces under its tip in a single move,
    // and the bubbles go at once.
    EXPECT_EQ(first->getOpacity(), 254);
    EXPECT_EQ(second->getOpacity(), 254);
    EXPECT_EQ(first->getChildrenCount(), 0u);
    game->advance(0.52f);
    EXPECT_EQ(first->getOpacity(), 1);
    EXPECT_LT(first->getPositionY(), home.y - 40);
    game->advance(0.1f);
    EXPECT_EQ(first->getPosition(), home);
    release();
}

TEST_F(HairSalonTest, TheShowerWetsDryDropsAndTheDryerDriesThoseWithinItsReach) {
    choose(1);
    const std::vector<eng::Node*>& drops = ui("shui")->getChildren();
    eng::Node* wetHair = ui("shui/shi");
    eng::Node* drop = drops.at(1);
    pick(washBar(), "pentou");
    aimAt(washBar(), drop, kShowerTip.x, kShowerTip.y);
    // Drops keep their state in opacity as well: 1 is dry, 2 is just wetted, and a 0.5 s fade then
    // leads to 255. The wet hair "shi" has no such fade and stays at 2 while wet.
    EXPECT_EQ(drop->getOpacity(), 2);
    const float scale = drop->getScale();
    // An exact comparison works only while the scale is set straight from one of these three
    // values, with no arithmetic on it.
    EXPECT_TRUE(scale == 0.5f || scale == 0.6f || scale == 0.7f) << scale;
    aimAt(washBar(), wetHair, kShowerTip.x, kShowerTip.y);
    EXPECT_EQ(wetHair->getOpacity(), 2);
    EXPECT_EQ(wetHair->getChildrenCount(), 1u);  // the running water
    game->advance(0.55f);
    EXPECT_EQ(drop->getOpacity(), 255);
    EXPECT_EQ(wetHair->getOpacity(), 2);
    release();

    // A drop within 50 units of the tip dries, one further away stays wet.
    eng::Node* far = drops.at(4);
    pick(washBar(), "pentou");
    aimAt(washBar(), far, kShowerTip.x, kShowerTip.y);
    release();
    game->advance(0.6f);
    pick(washBar(), "chuifengji");
    // The tip is aimed 60 world units beside the drop's centre instead of on it, so this checks
    // the dryer's reach and not a direct hit.
    aim(washBar(), GameHarness::worldCentre(drop) + eng::Vec2(60, 0), kDryerTip.x, kDryerTip.y);
    EXPECT_EQ(drop->getOpacity(), 1);
    EXPECT_EQ(far->getOpacity(), 255);
    EXPECT_EQ(drop->getChildrenCount(), 1u);  // the drip
    EXPECT_NE(ui("ren/toufa_animate"), nullptr);
    aimAt(washBar(), wetHair, kDryerTip.x, kDryerTip.y);
    EXPECT_EQ(wetHair->getOpacity(), 1);
    EXPECT_EQ(wetHair->getChildrenCount(), 1u);  // the drip in place of the running water
    release();
    // Looked up by hand because ui() itself expects the node to exist and would fail the test for
    // a node that is rightly gone.
    EXPECT_EQ(salon->getUINode()->getChildByName("ren")->getChildByName("toufa_animate"), nullptr);
    game->advance(2.0f);
    EXPECT_EQ(drop->getChildrenCount(), 0u);
}

TEST_F(HairSalonTest, ADropDriedWhileItFadesInStaysDry) {
    choose(1);
    eng::Node* drop = ui("shui")->getChildren().at(2);
    pick(washBar(), "pentou");
    aimAt(washBar(), drop, kShowerTip.x, kShowerTip.y);
    release();
    // release() has used 0.4 s of the 0.5 s fade, so the drop is wet but not yet at full opacity.
    ASSERT_LT(drop->getOpacity(), 255);
    pick(washBar(), "chuifengji");  // 0.6 s: the fade is still running when picked at 0.4 s
    // Five moves over the same drop. Only the first may dry it; if the others counted too, drips
    // would pile up and the child count below would be more than 1.
    for (int i = 0; i < 5; ++i)
        aimAt(washBar(), drop, kDryerTip.x, kDryerTip.y);
    game->advance(1.0f);
    EXPECT_EQ(drop->getOpacity(), 1);
    EXPECT_EQ(drop->getChildrenCount(), 1u);
    release();
}

// Here the dryer really reaches the drop during its fade. release() and pick() would wait 0.4 s
// and 0.6 s, so the touches are sent directly, which puts the drying about 0.34 s into the 0.5 s
// fade.
TEST_F(HairSalonTest, TheDryerDriesADropStillFadingInForGood) {
    choose(1);
    eng::Node* drop = ui("shui")->getChildren().at(3);
    pick(washBar(), "pentou");
    aimAt(washBar(), drop, kShowerTip.x, kShowerTip.y);
    game->engine().touchEnd(kFinger, finger);
    game->advance(0.32f);  // the shower's copy has flown back
    // The dryer while the drop's 0.5 s fade still runs.
    const eng::Vec2 dryer = GameHarness::worldCentre(item(washBar(), "chuifengji"));
    ASSERT_TRUE(game->engine().touchBegin(kFinger, dryer));
    game->advance(0.02f);
    // Guards the timing: with the fade already over, the checks below would pass without testing
    // anything.
    ASSERT_GT(drop->getNumberOfRunningActions(), 0u);
    ASSERT_LT(drop->getOpacity(), 255);
    // aim() reads the copy's current scale, so the tip lands correctly although the dryer has not
    // grown to its full size.
    aimAt(washBar(), drop, kDryerTip.x, kDryerTip.y);
    EXPECT_EQ(drop->getOpacity(), 1);
    // Long enough to outlast the fade. Setting the opacity without stopping the running action
    // would let the next frame raise it again.
    game->advance(1.0f);
    EXPECT_EQ(drop->getOpacity(), 1) << "the fade went on after the drying";
    release();
}

TEST_F(HairSalonTest, TheShowerAndTheDryerStopTheirLoopsWhenLetGo) {
    choose(1);
    for (const char* tool : {"pentou", "chuifengji"}) {
        SCOPED_TRACE(tool);
        const std::string sound = std::string(tool) + ".mp3";
        auto playing = [&] {
            int n = 0;
            for (const eng::RecordingAudio::Effect& effect : game->audio().getEffects())
                n += effect.loop && effect.playing && effect.file.find(sound) != std::string::npos;
            return n;
        };
        pick(washBar(), tool);
        // The dryer's tip serves for both tools, since only the sound is checked here and not what
        // the tip touches.
        aimAt(washBar(), ui("shui/shi"), kDryerTip.x, kDryerTip.y);
        EXPECT_EQ(playing(), 1);
        release();
        EXPECT_EQ(playing(), 0);
        EXPECT_EQ(loopsPlaying(), 0);
        game->advance(0.5f);
    }
}

// One tool moved over the frizz `moves` times, with the frizz's opacity before and after.
struct FrizzCase {
    const char* name;
    const char* tool;
    Tip tip;
    int from;
    int moves;
    int to;
};
// GoogleTest finds PrintTo by argument lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(const FrizzCase& c, std::ostream* os) {
    *os << c.name;
}
// HairSalonTest is already a testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class FrizzTest : public HairSalonTest, public ::testing::WithParamInterface<FrizzCase> {};

TEST_P(FrizzTest, TheDryerRaisesTheFrizzByFiveAndTheCombLowersItByThree) {
    const FrizzCase& c = GetParam();
    choose(1);
    eng::Node* frizz = ui("ren/luanfa");
    frizz->setOpacity(static_cast<uint8_t>(c.from));
    pick(washBar(), c.tool);
    // Each pass shifts the tip by one unit, so every step is a move of its own while the tip stays
    // on the frizz.
    for (int i = 0; i < c.moves; ++i)
        aim(washBar(), GameHarness::worldCentre(frizz) + eng::Vec2(static_cast<float>(i), 0),
            c.tip.x, c.tip.y);
    EXPECT_EQ(frizz->getOpacity(), c.to);
    release();
}

// Traced: 1 + 5 + 5 = 11 and 10 - 3 - 3 = 4. 251 + 5 would be 256, which an 8-bit opacity wraps to
// 0, so it has to stop at 255. At 0 the frizz counts as gone and the dryer cannot bring it back.
INSTANTIATE_TEST_SUITE_P(
    Frizz, FrizzTest,
    ::testing::Values(FrizzCase{"DryerFromOne", "chuifengji", kDryerTip, 1, 2, 11},
                      FrizzCase{"DryerFrom250", "chuifengji", kDryerTip, 250, 1, 255},
                      FrizzCase{"DryerFrom251", "chuifengji", kDryerTip, 251, 1, 255},
                      FrizzCase{"CombFrom10", "shuzi", kCombTip, 10, 2, 4},
                      FrizzCase{"CombFrom4", "shuzi", kCombTip, 4, 1, 1},
                      FrizzCase{"CombFrom3", "shuzi", kCombTip, 3, 1, 0},
                      FrizzCase{"AtZeroTheDryerNoLongerReachesIt", "chuifengji", kDryerTip, 0, 3,
                                0}),
    [](const ::testing::TestParamInfo<FrizzCase>& info) { return info.param.name; });

TEST_F(HairSalonTest, TheCombsFallingHairFollowsTheFingerAndGoesOffTheFrizz) {
    choose(1);
    eng::Node* frizz = ui("ren/luanfa");
    // The frizz needs an opacity above 0, or the tools would no longer reach it.
    frizz->setOpacity(200);
    pick(washBar(), "shuzi");
    aimAt(washBar(), frizz, kCombTip.x, kCombTip.y);
    eng::Node* falling = ui("ren/toufa_par");
    ASSERT_NE(falling, nullptr);
    // The falling hair sits at the finger and not at the comb's tip. `finger` is in world space,
    // so it is converted to the space of "ren", the effect's parent.
    EXPECT_EQ(falling->getPosition(), ui("ren")->convertToNodeSpace(finger));
    EXPECT_EQ(sounds("shutoufa.mp3"), 1);
    // Moves the comb to a corner of the screen, away from the frizz, with the finger still down:
    // the effect must end without a release.
    aim(washBar(), eng::Vec2(20, 20), kCombTip.x, kCombTip.y);
    EXPECT_EQ(salon->getUINode()->getChildByName("ren")->getChildByName("toufa_par"), nullptr);
    release();
}

// `tools` are picked up in order and may repeat. `shownAfterChoosing` is read only when the style
// is confirmed after the tools.
struct NextCase {
    const char* name;
    bool chooseFirst;
    std::vector<const char*> tools;
    bool shownAfterTools;
    bool shownAfterChoosing;
};
void PrintTo(const NextCase& c, std::ostream* os) {
    *os << c.name;
}
class NextTest : public HairSalonTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextTest, NextShowsOnlyOnceEveryToolWasPickedUpAndTheStyleConfirmed) {
    const NextCase& c = GetParam();
    if (c.chooseFirst)
        choose(2);
    // Quick enough to be done before the picker opens.
    for (const char* tool : c.tools)
        flick(washBar(), tool);
    // A flick takes 0.34 s, so even four of them add up to 1.36 s and end before the picker's 1.5
    // s.
    EXPECT_EQ(nextShown(), c.shownAfterTools);
    if (!c.chooseFirst) {
        // Without a confirmed style addMake must do nothing. Starting the styling here would leave
        // it without a chosen style to build the bar from.
        salon->addMake();  // as Next would, were it shown
        EXPECT_FALSE(salon->isMake);
        choose(2);
        EXPECT_EQ(nextShown(), c.shownAfterChoosing);
    }
}

// The condition counts different tools and not pick-ups: the second case makes four pick-ups, but
// with "shuzi" twice it still lacks the dryer. The order of tools and confirmation does not
// matter, as the third case shows.
INSTANTIATE_TEST_SUITE_P(
    Next, NextTest,
    ::testing::Values(
        NextCase{"AllFourAfterSure", true, {"xifaye", "pentou", "chuifengji", "shuzi"}, true, true},
        NextCase{"ThreeAreNotEnough", true, {"xifaye", "pentou", "shuzi", "shuzi"}, false, false},
        NextCase{"AllFourBeforeThePickerWaitForSure",
                 false,
                 {"xifaye", "pentou", "chuifengji", "shuzi"},
                 false,
                 true},
        NextCase{"ThreeBeforeThePicker", false, {"xifaye", "pentou", "chuifengji"}, false, false}),
    [](const ::testing::TestParamInfo<NextCase>& info) { return info.param.name; });

// The result of onNextPressed tells whether to leave the station. It is false without a style,
// false again when the press only switches from washing to styling, and true from then on.
TEST_F(HairSalonTest, NextEndsTheWashingFirstAndOnlyThenLeadsOn) {
    EXPECT_FALSE(salon->onNextPressed());  // no style yet: nothing happens
    EXPECT_FALSE(salon->isMake);
    choose(6);
    EXPECT_FALSE(salon->onNextPressed());
    EXPECT_TRUE(salon->isMake);
    EXPECT_EQ(styleBar()->getStyle(), 6);
    EXPECT_TRUE(salon->onNextPressed());
}

TEST_F(HairSalonTest, WashingEndsWithFoamRinsedDropsDriedAndTheFrizzHidden) {
    choose(1);
    eng::Node* foam = ui("paopao")->getChildren().at(0);
    eng::Node* rinsed = ui("paopao")->getChildren().at(2);
    eng::Node* fading = ui("shui")->getChildren().at(3);
    pick(washBar(), "xifaye");
    aimAt(washBar(), foam, kShampooTip.x, kShampooTip.y);
    release();
    game->advance(0.5f);
    // This piece never gets foam. The clean-up may rinse only raised pieces, so it must not move
    // at all.
    const eng::Vec2 untouched = rinsed->getPosition();
    pick(washBar(), "pentou");
    aimAt(washBar(), fading, kShowerTip.x, kShowerTip.y);
    // Sets the mark of wet hair by hand, which saves a second aim and keeps the drop's fade early.
    ui("shui")->getChildByName("shi")->setOpacity(2);
    // A bare touchEnd and not release(), whose 0.4 s wait would use up most of the fade.
    game->engine().touchEnd(kFinger, finger);
    ASSERT_LT(fading->getOpacity(), 255);  // still fading in

    // Ends the washing with everything half done: foam up, hair wet and a drop still fading in.
    // The rinse starts within this very call, and a second later nothing may be left.
    salon->addMake();
    EXPECT_EQ(foam->getOpacity(), 254);
    EXPECT_EQ(foam->getChildrenCount(), 0u);
    game->advance(1.0f);
    EXPECT_EQ(foam->getOpacity(), 1);
    EXPECT_EQ(fading->getOpacity(), 1);
    EXPECT_EQ(rinsed->getPosition(), untouched);
    EXPECT_FALSE(ui("ren/luanfa")->isVisible());
    EXPECT_FALSE(nextShown());
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_CUT);
}

// --- the style bar and the cut ---

TEST_F(HairSalonTest, AStyleOutsideTheSixGetsTheBarOfStyleOne) {
    // A style has to be confirmed for addMake to act at all. The choice is then overwritten with
    // 9, which no picture offers, to reach the fallback bar; the log names the rejected value.
    choose(3);
    LumoData::getInstance()->setDressTouFa(9);
    salon->addMake();
    ASSERT_NE(dynamic_cast<MakeHairMakeTool1View*>(styleBar()), nullptr);
    EXPECT_EQ(styleBar()->getStyle(), 1);
    EXPECT_TRUE(game->engine().log().contains("hairstyle 9"));
}

TEST_F(HairSalonTest, TheScissorsWorkOnlyAtTheCutAndAnIncompleteStrokeKeepsIt) {
    toCut(1);
    eng::Node* scissors = item(styleBar(), "jiandao");
    // The tint tells which tool the current step accepts: white for the one in use, 166 for those
    // greyed out.
    EXPECT_EQ(scissors->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(item(styleBar(), "juanfaqi")->getColor().r, 166);

    // Passes the start and the first three markers only. Letting go then hides the guide, leaves
    // the long hair as it was and keeps the step, so the cut can be tried again.
    cut(3);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_CUT);
    EXPECT_FALSE(ui("tishi")->isVisible());
    EXPECT_TRUE(ui("ren/toufa")->isVisible());
    EXPECT_EQ(sounds("jiandao.mp3"), 0);

    // The next stroke starts afresh.
    pick(styleBar(), "jiandao");
    EXPECT_TRUE(ui("tishi")->isVisible());
    // The markers revealed by the abandoned stroke are hidden again, so no progress carries over.
    EXPECT_FALSE(ui("tishi")->getChildren().at(1)->isVisible());
    release();
}

// What a finished cut leads to for one style: the step entered, the tool lit for it and the parts
// of the new hair already in full view.
struct CutCase {
    int style;
    MAKE_HAIR_STEP first;
    const char* lit;
    std::vector<const char*> kept;  // children of the hair node that keep full opacity
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << "style " << c.style;
}
class CutTest : public HairSalonTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutTest, ACompleteCutEntersTheStylesFirstStepAndShowsItsHairASecondLater) {
    const CutCase& c = GetParam();
    toCut(c.style);
    // Picks another valid style, 1 becoming 2 and 6 becoming 1. Reading the shared choice in place
    // of the bar's own style would show up in the checks below.
    LumoData::getInstance()->setDressTouFa(c.style % 6 + 1);  // the bar keeps its own style
    cut();
    eng::Node* hair = ui("faxing/toufa" + std::to_string(c.style));
    EXPECT_EQ(salon->getMakeStep(), c.first);
    EXPECT_EQ(item(styleBar(), c.lit)->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(item(styleBar(), "jiandao")->getColor().r, 166);
    // Parts that later steps bring out wait at opacity 1; only the base hair is at 255.
    for (eng::Node* child : hair->getChildren()) {
        bool kept = false;
        for (const char* name : c.kept)
            kept = kept || child->getName() == name;
        EXPECT_EQ(child->getOpacity(), kept ? 255 : 1) << child->getName();
    }
    EXPECT_EQ(sounds("jiandao.mp3"), 1);
    ASSERT_NE(ui("3_jiandao_animate"), nullptr);

    game->advance(0.5f);  // 0.9 s after the release
    EXPECT_TRUE(ui("ren/toufa")->isVisible());
    EXPECT_FALSE(hair->isVisible());
    // 1.05 s after the release: the long hair and the new hair have changed places at the
    // one-second mark, while the scissors' animation plays on a little longer.
    game->advance(0.15f);
    EXPECT_FALSE(ui("ren/toufa")->isVisible());
    EXPECT_TRUE(hair->isVisible());
    EXPECT_EQ(loopsPlaying(), 0);
    game->advance(0.4f);
    EXPECT_EQ(salon->getUINode()->getChildByName("3_jiandao_animate"), nullptr);

    // Past the cut the scissors take no drag: pressing them is a tap on the bar.
    ASSERT_TRUE(game->tapNode(item(styleBar(), "jiandao")));
    EXPECT_EQ(styleBar()->getDropingView(), nullptr);
    EXPECT_EQ(salon->getMakeStep(), c.first);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, CutTest,
    ::testing::Values(CutCase{1, MAKE_HAIR_1_CURL, "juanfaqi", {"zhifa", "toufa_di"}},
                      CutCase{2, MAKE_HAIR_2_COMB, "shuzi", {"toufa"}},
                      CutCase{3, MAKE_HAIR_3_COMB, "shuzi", {"toufa"}},
                      CutCase{4, MAKE_HAIR_4_COMB, "shuzi", {"toufa"}},
                      CutCase{5, MAKE_HAIR_5_DYE, "ranfaji", {"toufa"}},
                      CutCase{6, MAKE_HAIR_6_COMB, "shuzi", {"toufa"}}));

TEST_F(HairSalonTest, AMissingHairNodeIsSkippedAndTheStepsGoOn) {
    game->allowMissingAsset("faxing/toufa2");
    toCut(2);
    // Removed after the bar is up and before the stroke, so that the cut itself is what misses it.
    ui("faxing/toufa2")->removeFromParent();
    cut();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_COMB);
    game->advance(1.5f);
    EXPECT_FALSE(ui("ren/toufa")->isVisible());
    int lines = 0;
    for (const eng::Log::Entry& entry : game->engine().log().getEntries())
        lines += entry.text.find("faxing/toufa2") != std::string::npos;
    // The hair is needed at the cut and again a second later when it should appear, yet its
    // absence is logged just once.
    EXPECT_EQ(lines, 1);
}

TEST_F(HairSalonTest, ASceneSwitchDuringTheCutsFirstSecondFiresNothingLate) {
    toCut(1);
    cut();
    // Weak pointers turn null when their nodes are destroyed, so they can still be read after the
    // switch, when plain pointers would dangle.
    eng::WeakPtr<eng::Node> longHair(ui("ren/toufa"));
    eng::WeakPtr<eng::Node> animation(ui("3_jiandao_animate"));
    // With the 0.4 s inside cut() this is 0.7 s after the release, so the change of hair is still
    // pending when the scene goes. The 3 s that follow cover everything the cut had scheduled.
    game->advance(0.3f);
    // The HUD's map button.
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, true);
    game->advance(3.0f);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
    EXPECT_EQ(longHair.get(), nullptr);
    EXPECT_EQ(animation.get(), nullptr);
    EXPECT_EQ(loopsPlaying(), 0);
}

TEST_F(HairSalonTest, LeavingDuringAFlightADryerDragOrTheCutLeavesNoLoopPlaying) {
    struct Case {
        const char* what;
        std::function<void()> until;
    };
    // Each case stops while a loop is playing. choose() returns 0.6 s after "sure", which is 0.1 s
    // into the icon's flight; the cut is left 0.6 s after its release.
    const Case cases[] = {
        {"the icon's flight", [&] { choose(2); }},
        {"a dryer drag", [&] { pick(washBar(), "chuifengji"); }},
        {"the cut",
         [&] {
             toCut(3);
             cut();
             game->advance(0.2f);
         }},
    };
    for (const Case& c : cases) {
        // The case before has left for the map, so each one enters a new salon. The lambdas go
        // through the member `salon` and so act on the new one.
        salon = enterScene<MakeHairView>(*game, SCENE_MAKE_HAIR);
        ASSERT_NE(salon, nullptr);
        c.until();
        // Makes sure that a loop was playing at all; without this, the zero after the switch would
        // prove nothing.
        EXPECT_GT(loopsPlaying(), 0) << c.what;
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
        game->advance(0.1f);
        EXPECT_EQ(loopsPlaying(), 0) << c.what;
        // In the dryer case the finger is still down when the scene changes. It is lifted here so
        // that the next case can press with the same id.
        game->engine().touchEnd(kFinger, finger);
    }
}

TEST_F(HairSalonTest, TheLastStepShowsTheAwardAndNextOnce) {
    toCut(1);
    // Jumps straight to the last step, and enters it twice: the repeat must not add a second
    // award.
    salon->changeStep(MAKE_HAIR_DONE);
    salon->changeStep(MAKE_HAIR_DONE);
    int awards = 0;
    for (eng::Node* child : salon->getChildren())
        awards += dynamic_cast<AchievementSocreView*>(child) != nullptr;
    EXPECT_EQ(awards, 1);
    EXPECT_TRUE(nextShown());
    // No tool belongs to the last step, so the whole bar is greyed out.
    for (eng::Node* item :
         eng::EngineHarness::find(styleBar()->getUINode(), "tool/tool1")->getChildren())
        EXPECT_EQ(item->getColor().r, 166) << item->getName();
}

TEST_F(HairSalonTest, TheZoomScalesTheGirlAndHerHairAndBack) {
    // Zooms in and turns back after 0.1 s, before the zoom is complete. The way back must replace
    // the zoom still running; if both ran on, the scale would not settle at exactly 1.
    salon->onFangDa(true);
    game->advance(0.1f);
    salon->onFangDa(false);
    game->advance(0.25f);
    EXPECT_FLOAT_EQ(ui("ren")->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(ui("faxing")->getScale(), 1.0f);
    salon->onFangDa(true);
    game->advance(0.25f);
    EXPECT_FLOAT_EQ(ui("faxing")->getScale(), 1.3f);
}

}  // namespace
}  // namespace hair_test
