// The timed sequences of the sauna against the engine clock: water on the stones, juice into the
// cup and the drink, with their loop sounds, particles and the steps they lead to.
#include <gtest/gtest.h>

#include "tests/stations/sauna_spa/SaunaFixture.h"

namespace {

using sauna_test::Choices;

class SaunaSequencesTest : public sauna_test::SaunaFixture {
  protected:
    // Counts the children of the holder: 0 means the effect was cleared, 1 that it was not added
    // twice.
    size_t particles(const char* holder) const { return node(holder)->getChildrenCount(); }
    // Moves the ladle onto the stones and keeps the finger there.
    void ladleOnStones() { press(node("shuitong/shao"), node("luzi/shitou")); }
};

// The clock runs from the moment the ladle reaches the stones: at 1 + 0.9 = 1.9 s it is still
// unseen and the step unchanged, at 2.05 s it is back and the cup step has begun.
TEST_F(SaunaSequencesTest, TheLadleIsUnseenForExactlyTheTwoSecondsOfItsPour) {
    playTo(SAUNA_STEP_LADLE);
    eng::Node* ladle = node("shuitong/shao");
    ladleOnStones();
    // The move of the last frame reached the stones: the pour began then.
    EXPECT_EQ(ladle->getOpacity(), 0);
    EXPECT_TRUE(playing("daoshui.mp3"));
    EXPECT_TRUE(playing("zhengqi.mp3"));
    EXPECT_EQ(particles("reqi"), 1u);
    game->advance(1);
    release();  // lifted halfway: the ladle stays unseen
    game->advance(0.9f);
    EXPECT_EQ(ladle->getOpacity(), 0);
    EXPECT_EQ(step(), SAUNA_STEP_LADLE);
    game->advance(0.1f + kSlack);
    EXPECT_EQ(ladle->getOpacity(), 255);
    EXPECT_TRUE(ladle->isVisible());
    // Both loops started by the pour must have ended, not just the water.
    EXPECT_EQ(playingLoops(), 0u);
    EXPECT_EQ(particles("wuqi"), 1u);
    EXPECT_EQ(particles("yanwu"), 1u);
    EXPECT_EQ(step(), SAUNA_STEP_CUP);
}

TEST_F(SaunaSequencesTest, TheSecondPourLeadsToTheDrinkWithSteamButNoSecondSmoke) {
    playTo(SAUNA_STEP_LADLE_AGAIN);
    EXPECT_EQ(particles("reqi"), 0u);  // cleared during the juice
    EXPECT_EQ(particles("wuqi"), 0u);
    EXPECT_EQ(particles("yanwu"), 1u);
    // Across this pour "reqi" and "wuqi" go from 0 to 1, while "yanwu" stays at the one left by
    // the first pour.
    playStep(SAUNA_STEP_LADLE_AGAIN, Choices());
    EXPECT_EQ(step(), SAUNA_STEP_DRINK);
    EXPECT_EQ(particles("reqi"), 1u);
    EXPECT_EQ(particles("wuqi"), 1u);
    EXPECT_EQ(particles("yanwu"), 1u);
    EXPECT_EQ(playingLoops(), 0u);
}

// Times from the drop: the juicer is off screen at 0.5 s and removed by 2 s, when the cup is full.
// The step still holds at 3.9 s and has changed at 4.05 s.
TEST_F(SaunaSequencesTest, JuiceSlidesTheJuicerOffFillsTheCupAndStepElevenComesAtFourSeconds) {
    playTo(SAUNA_STEP_POUR_JUICE);
    eng::Node* juice = node("beizi/shuiguo");
    EXPECT_FALSE(juice->isVisible());
    drag(jug(), node("beizi"));
    EXPECT_EQ(jug()->getOpacity(), 0);
    EXPECT_TRUE(playing("daoshui.mp3"));
    EXPECT_TRUE(juice->isVisible());
    // The juice is visible at once but has barely begun to fade in from 0 towards 255.
    EXPECT_LT(juice->getOpacity(), 60);

    game->advance(0.5f);
    ASSERT_NE(juicer(), nullptr);
    // Hidden at its end position, yet still a child of the scene; the removal comes later, so
    // jug() must not be used after that.
    EXPECT_FALSE(juicer()->isVisible());
    EXPECT_FLOAT_EQ(juicer()->getPositionX(), -680);
    game->advance(1.5f);
    EXPECT_EQ(juicer(), nullptr);
    EXPECT_EQ(juice->getOpacity(), 255);
    EXPECT_FALSE(playing("daoshui.mp3"));
    // The steam outlasts the pour and is cleared when the next step begins.
    EXPECT_EQ(particles("reqi"), 1u);

    game->advance(1.9f);
    EXPECT_EQ(step(), SAUNA_STEP_POUR_JUICE);
    game->advance(0.1f + kSlack);
    EXPECT_EQ(step(), SAUNA_STEP_LADLE_AGAIN);
    EXPECT_EQ(particles("reqi"), 0u);
    EXPECT_EQ(particles("wuqi"), 0u);
    EXPECT_EQ(playingLoops(), 0u);
}

// Measured from the drop: the mouth picture is there at 0.95 s and gone at 1.05 s, with the laugh.
// The step is unchanged at 1.45 s and done at 1.55 s.
TEST_F(SaunaSequencesTest, DrinkingTakesOneAndAHalfSecondsWithTheLaughHalfASecondBefore) {
    playTo(SAUNA_STEP_DRINK);
    eng::Node* mouth = node("beizi_zui");
    const int laughs = sounds("xiao.mp3");
    drag(node("beizi"), mouth);
    EXPECT_EQ(mouth->getOpacity(), 255);
    EXPECT_EQ(node("beizi")->getOpacity(), 0);
    EXPECT_TRUE(playing("heshui.mp3"));

    game->advance(0.95f);
    EXPECT_TRUE(mouth->isVisible());
    game->advance(0.1f);
    EXPECT_FALSE(mouth->isVisible());
    EXPECT_EQ(sounds("xiao.mp3"), laughs + 1);
    EXPECT_EQ(playingLoops(), 0u);
    game->advance(0.4f);
    EXPECT_EQ(step(), SAUNA_STEP_DRINK);
    game->advance(0.1f);
    EXPECT_EQ(step(), SAUNA_STEP_DONE);
    // A further second shows that neither the cup nor the mouth picture comes back after the end.
    game->advance(1);
    EXPECT_EQ(node("beizi")->getOpacity(), 0);
    EXPECT_FALSE(mouth->isVisible());
}

TEST_F(SaunaSequencesTest, TheSwitchRunsTheJuicerFourSecondsAndItStopsUpright) {
    playTo(SAUNA_STEP_SWITCH);
    eng::Node* body = child(juicer()->getUINode(), "zhazhiji");
    eng::Node* button = child(juicer()->getUINode(), "zhazhiji/kaiguan");
    // Begin and end are sent separately, with the end far from the button, to show that the press
    // alone starts the juicer. A plain tap would not tell the two apart.
    ASSERT_TRUE(game->engine().touchBegin(77, centre(button)));
    game->engine().touchEnd(77, eng::Vec2(20, 20));  // released anywhere
    EXPECT_EQ(button->getOpacity(), 254);
    EXPECT_TRUE(playing("jiaobanji.mp3"));
    // Still running at 3.95 s; the next advance brings the total to 4.05 s, just past the end.
    game->advance(3.95f);
    EXPECT_EQ(step(), SAUNA_STEP_SWITCH);
    game->advance(0.05f + kSlack);
    EXPECT_EQ(step(), SAUNA_STEP_POUR_JUICE);
    EXPECT_FLOAT_EQ(body->getRotation(), 0);
    EXPECT_FLOAT_EQ(jug()->getChildByName("guozhi")->getScaleY(), 1);
    EXPECT_EQ(playingLoops(), 0u);
    // The switch reacts once.
    EXPECT_TRUE(tap(button));
    // The tap above is still taken by the button, but it starts no new run, so the sound stays
    // off.
    EXPECT_FALSE(playing("jiaobanji.mp3"));
}

}  // namespace
