// The sauna as a player meets it: the whole play to the stage-complete pop-up and back to the
// map, the pictures the choices give, presses that are not the step's, the steps that only move
// forward, and the drag that must not outlive the juicer.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "framework/managers/LumoData.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "screens/AchievementSocreView.h"
#include "tests/stations/sauna_spa/SaunaFixture.h"

namespace {

using sauna_test::Choices;

class SaunaViewTest : public sauna_test::SaunaFixture {
  protected:
    // Each matching child adds 1, so a pop-up shown twice is told apart from one shown once.
    size_t awards() const {
        size_t n = 0;
        for (eng::Node* c : sauna->getChildren())
            n += dynamic_cast<AchievementSocreView*>(c) != nullptr;
        return n;
    }
};

TEST_F(SaunaViewTest, BuiltPlainThenTheRobeStepBeginsAfterOneAndAHalfSeconds) {
    LumoData* data = LumoData::getInstance();
    // Items are numbered from 1, so a sum of 0 means that none of the five choices has been made.
    EXPECT_EQ(data->getYuPaoNum() + data->getShiTouNum() + data->getBaoYangShuiNum() +
                  data->getBeiZiNum() + data->getShuiGuoNum(),
              0);
    EXPECT_FALSE(node("luzi/shitou")->isVisible());
    EXPECT_FALSE(node("beizi/beizi")->isVisible());
    EXPECT_FALSE(node("ren/yifu")->isVisible());
    EXPECT_FALSE(node("beizi/shuiguo")->isVisible());
    EXPECT_FALSE(node("ren/yanpi")->isVisible());  // the eye is open until its first blink
    EXPECT_EQ(picture(node("shuitong/shui")), "1/1/shui0.png");
    EXPECT_EQ(picture(node("shuitong/shao/shaozi_shui")), "1/1/shaozi_shui0.png");
    EXPECT_EQ(node("beizi_zui")->getOpacity(), 1);
    EXPECT_EQ(sounds("dress.mp3"), 0);  // nothing sparkles at the start
    EXPECT_FALSE(LumoButtonLayer::getInstance()->getNextButton()->isVisible());

    // The two advances add up to exactly 1.5 s: the start step must hold at 1.4 s and the robe
    // step must have begun at 1.5 s, without slack.
    game->advance(1.4f);
    EXPECT_EQ(step(), SAUNA_STEP_START);
    game->advance(0.1f);
    EXPECT_EQ(step(), SAUNA_STEP_ROBE);
    EXPECT_TRUE(barNode("tool1", "yifu")->isVisible());
}

TEST_F(SaunaViewTest, PlayedThroughItEndsWithOnePopUpTenPointsAndNextBackToTheMap) {
    LumoButtonLayer* hud = LumoButtonLayer::getInstance();
    playTo(SAUNA_STEP_DONE);
    EXPECT_EQ(awards(), 1u);
    EXPECT_TRUE(hud->getNextButton()->isVisible());
    EXPECT_EQ(playingLoops(), 0u);
    EXPECT_EQ(node("beizi")->getOpacity(), 0);  // the cup stays with her
    EXPECT_FALSE(node("beizi_zui")->isVisible());

    game->advance(AchievementSocreView::kLifetime);
    EXPECT_EQ(awards(), 0u);
    // The default of -1 keeps a value that was never stored apart from a stored 0.
    EXPECT_EQ(game->settings().getInt("achievementNum", -1), 10);
    ASSERT_TRUE(tap(hud->getNextButton()));
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
}

struct PictureCase {
    const char* name;
    // The braces of the cases fill this in the order robe, stones, lotion, cup, fruit: {2, 3, 1,
    // 2, 3} is robe 2, stones 3, lotion 1, cup 2 and fruit 3.
    Choices choices;
};
// GoogleTest finds this by argument lookup when it prints a parameter, so it has to stay in the
// namespace of `PictureCase`. Without it the parameter would be shown as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes only the parameter interface, because `::testing::TestWithParam` would bring in
// `::testing::Test` a second time beside the fixture's own.
class SaunaPictureTest : public SaunaViewTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(SaunaPictureTest, EachChoiceNamesItsPictures) {
    const Choices& c = GetParam().choices;
    // Stops before the juice is poured, as the jug leaves the scene with the juicer and its two
    // pictures could not be read afterwards.
    playTo(SAUNA_STEP_POUR_JUICE, c);
    const auto numbered = &SaunaPictures::numbered;
    EXPECT_EQ(picture(node("ren/yifu")), numbered("1/1/yuyi", c.robe));
    EXPECT_EQ(picture(node("luzi/shitou")), numbered("1/1/shitou_hong", c.stones));
    EXPECT_EQ(picture(node("shuitong/shui")), numbered("1/1/shui", c.lotion));
    EXPECT_EQ(picture(node("shuitong/shao/shaozi_shui")), numbered("1/1/shaozi_shui", c.lotion));
    EXPECT_EQ(picture(node("beizi/beizi")), numbered("1/1/beizi", c.cup));
    EXPECT_EQ(picture(jug()->getChildByName("shuiguo")), numbered("1/1/shuiguo", c.fruit));
    EXPECT_EQ(picture(jug()->getChildByName("guozhi")), numbered("1/1/guozhi", c.fruit));

    playStep(SAUNA_STEP_POUR_JUICE, c);
    playStep(SAUNA_STEP_LADLE_AGAIN, c);
    // This picture depends on two choices at once: cup 2 with fruit 3 gives 1/1/guozhi2_3.png.
    const std::string juice = SaunaPictures::juice(c.cup, c.fruit);
    EXPECT_EQ(picture(node("beizi/shuiguo")), juice);
    // A bare drag instead of `playStep`, which would wait until the drink is over. The pictures
    // are read while the cup is at the mouth.
    drag(node("beizi"), node("beizi_zui"));
    EXPECT_EQ(picture(node("beizi_zui/shuiguo")), juice);
    EXPECT_EQ(picture(node("beizi_zui/beizi")), numbered("1/1/beizi", c.cup));
}

INSTANTIATE_TEST_SUITE_P(Choices, SaunaPictureTest,
                         ::testing::Values(PictureCase{"AllFirst", {1, 1, 1, 1, 1}},
                                           PictureCase{"CupTwoFruitThree", {2, 3, 1, 2, 3}},
                                           PictureCase{"CupThreeFruitTwo", {3, 2, 3, 3, 2}}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             // Becomes the last part of the test's name, so each case name must be
                             // unique and made of letters, digits or underscores.
                             return info.param.name;
                         });

// Needs no game, as both functions only build strings. Unequal numbers are used because swapped
// arguments would give guozhi3_2, which equal ones would hide.
TEST(SaunaPictureNames, TheCupComesFirstInTheJuice) {
    EXPECT_EQ(SaunaPictures::juice(2, 3), "1/1/guozhi2_3.png");
    EXPECT_EQ(SaunaPictures::numbered("1/1/baoyangye0", 3), "1/1/baoyangye03.png");
}

// In each of these steps a press on each of the objects named is not the station's.
struct OffStepCase {
    SAUNA_STEP step;
    std::vector<const char*> objects;
};

// The rows must stay in the order of the steps: the loop plays forward only, and a row behind the
// current step would fail the equality check. All rows share one game, so a press that did change
// something would also disturb the rows after it.
TEST_F(SaunaViewTest, PressesOutsideTheirStepAreNotTaken) {
    // Objects of the juicer are named "zhazhi:" plus their path in it. While the juicer is up it
    // takes every touch, and from the last step on the stage-complete pop-up does: there a press
    // must only change nothing.
    const std::vector<OffStepCase> rows = {
        {SAUNA_STEP_ROBE, {"luzi/luzi", "shuitong/shuitong", "shuitong/shao", "beizi"}},
        // The hint of this step sits on the stones' place; only the stove opens the pop-up.
        {SAUNA_STEP_STOVE, {"luzi/shitou", "shuitong/shuitong", "shuitong/shao", "beizi"}},
        {SAUNA_STEP_BUCKET, {"luzi/luzi", "shuitong/shao", "beizi"}},
        {SAUNA_STEP_LADLE, {"luzi/luzi", "beizi"}},
        {SAUNA_STEP_CUP, {"luzi/luzi", "shuitong/shuitong", "shuitong/shao", "beizi"}},
        {SAUNA_STEP_FRUIT,
         {"luzi/luzi", "shuitong/shao", "beizi", "zhazhi:zhazhiji/kaiguan",
          "zhazhi:zhazhiji/zhazhiji"}},
        {SAUNA_STEP_JUG_BACK, {"luzi/luzi", "shuitong/shao", "beizi", "zhazhi:zhazhiji/kaiguan"}},
        {SAUNA_STEP_SWITCH, {"luzi/luzi", "shuitong/shao", "beizi", "zhazhi:zhazhiji/zhazhiji"}},
        {SAUNA_STEP_POUR_JUICE, {"luzi/luzi", "shuitong/shao", "zhazhi:zhazhiji/kaiguan"}},
        {SAUNA_STEP_LADLE_AGAIN, {"luzi/luzi", "shuitong/shuitong", "beizi"}},
        {SAUNA_STEP_DRINK, {"luzi/luzi", "shuitong/shuitong", "shuitong/shao"}},
        {SAUNA_STEP_DONE, {"luzi/luzi", "shuitong/shuitong", "shuitong/shao", "beizi"}},
    };
    LumoEffectLayer* effects = LumoEffectLayer::getInstance();
    const int finger = 9100;
    // The steps are played here one by one, because `playTo` starts from the robe step and could
    // not be called again for each row.
    game->advance(SaunaView::kFirstStepDelay + kSlack);
    for (const OffStepCase& row : rows) {
        while (step() < row.step) {
            const SAUNA_STEP before = step();
            playStep(before, Choices());
            ASSERT_GT(step(), before);
        }
        ASSERT_EQ(step(), row.step);
        // Where something covers the scene, a taken touch says nothing about the object below. In
        // the fruit step the result is ignored and only the unchanged state counts; in the robe
        // step the touch must be refused.
        const bool shielded = juicer() != nullptr || row.step == SAUNA_STEP_DONE;
        for (const char* object : row.objects) {
            SCOPED_TRACE(std::string(object) + " in step " + std::to_string(row.step));
            const std::string path(object);
            const bool inJuicer = path.rfind("zhazhi:", 0) == 0;
            // Reads as an implication: a path inside the juicer demands that the juicer is
            // present, while other paths demand nothing.
            ASSERT_TRUE(!inJuicer || juicer());
            // The 7 skips the characters of "zhazhi:", so "zhazhi:zhazhiji/kaiguan" is looked up
            // as "zhazhiji/kaiguan" under the juicer's UI node.
            eng::Node* target =
                inJuicer ? child(juicer()->getUINode(), path.c_str() + 7) : node(object);
            ASSERT_NE(target, nullptr);
            const int juicing = sounds("jiaobanji.mp3");
            const uint8_t opacity = target->getOpacity();
            const bool taken = game->engine().touchBegin(finger, centre(target));
            if (!shielded) {
                EXPECT_FALSE(taken);
            }
            // Checked with the finger still down, because a drag begun by the press would exist
            // only until some time after the release.
            EXPECT_EQ(effects->getChildByName("drop_view"), nullptr);
            game->engine().touchEnd(finger, centre(target));
            // Gives a delayed reaction time to show before the state is compared with the values
            // taken before the press.
            game->advance(0.1f);
            EXPECT_EQ(step(), row.step);
            EXPECT_EQ(target->getOpacity(), opacity);
            EXPECT_EQ(sounds("jiaobanji.mp3"), juicing);
            EXPECT_EQ(popup<SaunaLuZiView>(), nullptr);
            EXPECT_EQ(popup<SaunaShuiTongView>(), nullptr);
        }
    }
}

TEST_F(SaunaViewTest, StepsOnlyMoveForwardAndARepeatShowsNoHintAgain) {
    playTo(SAUNA_STEP_BUCKET);
    eng::Node* hint = LumoEffectLayer::getInstance()->getChildByName("click_head");
    ASSERT_NE(hint, nullptr);
    sauna->changeStep(SAUNA_STEP_BUCKET);
    // The same node as before means the hint was not rebuilt. Both the repeated step and the
    // earlier one must leave it alone.
    EXPECT_EQ(LumoEffectLayer::getInstance()->getChildByName("click_head"), hint);
    sauna->changeStep(SAUNA_STEP_STOVE);
    EXPECT_EQ(step(), SAUNA_STEP_BUCKET);
    EXPECT_EQ(LumoEffectLayer::getInstance()->getChildByName("click_head"), hint);
}

TEST_F(SaunaViewTest, JugHeldOnTheCupPastTheJuicersRemovalLeavesTheGameTouchable) {
    playTo(SAUNA_STEP_POUR_JUICE);
    press(jug(), node("beizi"));
    LumoEffectLayer* effects = LumoEffectLayer::getInstance();
    game->advance(0.35f);
    // The dragged picture has to go while the finger is still down, since its source is about to
    // be removed together with the juicer.
    EXPECT_EQ(effects->getChildByName("drop_view"), nullptr);
    game->advance(SaunaView::kPourDuration);
    EXPECT_EQ(juicer(), nullptr);
    // The finger moves and lifts only after the object it had picked up is gone. The settings
    // button tapped below then shows that touches still reach the game.
    driver->moveTo(node("beizi/beizi"), 0);
    release();
    game->advance(0.35f);
    EXPECT_EQ(effects->getChildByName("drop_view"), nullptr);

    LumoButtonLayer* hud = LumoButtonLayer::getInstance();
    ASSERT_TRUE(tap(hud->getSetOnButton()));
    game->advance(0.35f);
    EXPECT_TRUE(hud->getSetOffButton()->isVisible());
    game->advance(2);
    EXPECT_EQ(step(), SAUNA_STEP_LADLE_AGAIN);
}

// The juicer is taken away after the fruits have flown out, so `pick` cannot be used and its waits
// are repeated by hand. The choice must still be stored and "sure" must still lead to the next
// step.
TEST_F(SaunaViewTest, AMissingJuicerIsLoggedAndSkipped) {
    playTo(SAUNA_STEP_FRUIT);
    game->advance(0.55f);
    ASSERT_TRUE(tap(barNode("tool3", "shuiguo")));
    game->advance(0.55f);
    juicer()->removeFromParent();
    ASSERT_TRUE(tap(barNode("tool3", "shuiguo_ui", 2)));
    EXPECT_EQ(LumoData::getInstance()->getShuiGuoNum(), 2);
    EXPECT_TRUE(game->engine().log().contains("no juicer"));
    ASSERT_TRUE(tap(barNode("tool3", "sure")));
    EXPECT_EQ(step(), SAUNA_STEP_JUG_BACK);
}

}  // namespace
