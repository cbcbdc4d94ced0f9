// The timed sequences of the sauna against the engine clock: water on the stones, juice into the
// cup and the drink, with their loop sounds, particles and the steps they lead to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/stations/sauna_spa/SaunaFixture.h"

namespace {

using sauna_test::Choices;

class SaunaSequencesTest : public sauna_test::SaunaFixture {
  protected:
    // Counts the children of the holder node, so 1 means that one effect is attached and 0 that
    // the holder has been cleared.
    size_t particles(const char* holder) const { return node(holder)->getChildrenCount(); }
    // Moves the ladle onto the stones and keeps the finger there.
    void ladleOnStones() { press(node("shuitong/shao"), node("luzi/shitou")); }
};

// Brackets the end of the pour from both sides: at 1 + 0.9 = 1.9 s the ladle is still unseen and
// the step unchanged, and at 2.05 s both have changed.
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
    EXPECT_EQ(playingLoops(), 0u);
    EXPECT_EQ(particles("wuqi"), 1u);
    EXPECT_EQ(particles("yanwu"), 1u);
    EXPECT_EQ(step(), SAUNA_STEP_CUP);
}

TEST_F(SaunaSequencesTest, TheSecondPourLeadsToTheDrinkWithSteamButNoSecondSmoke) {
    playTo(SAUNA_STEP_LADLE_AGAIN);
    EXPECT_EQ(particles("reqi"), 0u);  // cleared during the juice
    EXPECT_EQ(particles("wuqi"), 0u);
    // This smoke dates from the first pour. The count must still be 1 after the second pour, which
    // adds heat and steam again but no more smoke.
    EXPECT_EQ(particles("yanwu"), 1u);
    playStep(SAUNA_STEP_LADLE_AGAIN, Choices());
    EXPECT_EQ(step(), SAUNA_STEP_DRINK);
    EXPECT_EQ(particles("reqi"), 1u);
    EXPECT_EQ(particles("wuqi"), 1u);
    EXPECT_EQ(particles("yanwu"), 1u);
    EXPECT_EQ(playingLoops(), 0u);
}

// Measured from the drop: at 0.5 s the juicer is off screen, at 2 s it is removed and the cup is
// full, at 3.9 s the step still holds, and at 4.05 s it has moved on.
TEST_F(SaunaSequencesTest, JuiceSlidesTheJuicerOffFillsTheCupAndStepElevenComesAtFourSeconds) {
    playTo(SAUNA_STEP_POUR_JUICE);
    eng::Node* juice = node("beizi/shuiguo");
    EXPECT_FALSE(juice->isVisible());
    drag(jug(), node("beizi"));
    EXPECT_EQ(jug()->getOpacity(), 0);
    EXPECT_TRUE(playing("daoshui.mp3"));
    EXPECT_TRUE(juice->isVisible());
    // The juice is visible at once but fades in, so right after the drop its opacity must still be
    // far below the final 255.
    EXPECT_LT(juice->getOpacity(), 60);

    game->advance(0.5f);
    // Hidden and moved away, the juicer is still a child of the sauna at this point. From its
    // removal on, `jug()` can no longer be called, while `juice` stays usable because it belongs
    // to the cup.
    ASSERT_NE(juicer(), nullptr);
    EXPECT_FALSE(juicer()->isVisible());
    EXPECT_FLOAT_EQ(juicer()->getPositionX(), -680);
    game->advance(1.5f);
    EXPECT_EQ(juicer(), nullptr);
    EXPECT_EQ(juice->getOpacity(), 255);
    EXPECT_FALSE(playing("daoshui.mp3"));
    EXPECT_EQ(particles("reqi"), 1u);

    game->advance(1.9f);
    EXPECT_EQ(step(), SAUNA_STEP_POUR_JUICE);
    game->advance(0.1f + kSlack);
    EXPECT_EQ(step(), SAUNA_STEP_LADLE_AGAIN);
    EXPECT_EQ(particles("reqi"), 0u);
    EXPECT_EQ(particles("wuqi"), 0u);
    EXPECT_EQ(playingLoops(), 0u);
}

TEST_F(SaunaSequencesTest, DrinkingTakesOneAndAHalfSecondsWithTheLaughHalfASecondBefore) {
    playTo(SAUNA_STEP_DRINK);
    eng::Node* mouth = node("beizi_zui");
    // Taken before the drink, so that laughs from earlier in the play do not enter the comparison.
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
    game->advance(1);
    // A second after the end neither cup has come back.
    EXPECT_EQ(node("beizi")->getOpacity(), 0);
    EXPECT_FALSE(mouth->isVisible());
}

TEST_F(SaunaSequencesTest, TheSwitchRunsTheJuicerFourSecondsAndItStopsUpright) {
    playTo(SAUNA_STEP_SWITCH);
    eng::Node* body = child(juicer()->getUINode(), "zhazhiji");
    eng::Node* button = child(juicer()->getUINode(), "zhazhiji/kaiguan");
    // Sent to the engine directly because press and release lie at different places, which `tap`
    // does not offer. The juicer must start on the press alone.
    ASSERT_TRUE(game->engine().touchBegin(77, centre(button)));
    game->engine().touchEnd(77, eng::Vec2(20, 20));  // released anywhere
    EXPECT_EQ(button->getOpacity(), 254);
    EXPECT_TRUE(playing("jiaobanji.mp3"));
    game->advance(3.95f);
    EXPECT_EQ(step(), SAUNA_STEP_SWITCH);
    game->advance(0.05f + kSlack);
    EXPECT_EQ(step(), SAUNA_STEP_POUR_JUICE);
    EXPECT_FLOAT_EQ(body->getRotation(), 0);
    EXPECT_FLOAT_EQ(jug()->getChildByName("guozhi")->getScaleY(), 1);
    EXPECT_EQ(playingLoops(), 0u);
    // The switch reacts once.
    EXPECT_TRUE(tap(button));
    // The tap itself is still taken, so the proof that nothing restarts is the silence of the
    // motor sound.
    EXPECT_FALSE(playing("jiaobanji.mp3"));
}

TEST_F(SaunaSequencesTest, TheSwitchPressedAgainASecondIntoTheRunChangesNothing) {
    playTo(SAUNA_STEP_SWITCH);
    eng::Node* button = child(juicer()->getUINode(), "zhazhiji/kaiguan");
    ASSERT_TRUE(tap(button));
    game->advance(1);
    tap(button);
    EXPECT_EQ(button->getOpacity(), 254);
    EXPECT_EQ(sounds("jiaobanji.mp3"), 1);
    // This is 1 + 2.95 = 3.95 s after the first press. Had the second press restarted the run, the
    // step would still hold at 4.05 s and the check below would fail.
    game->advance(2.95f);
    EXPECT_EQ(step(), SAUNA_STEP_SWITCH);
    game->advance(0.05f + kSlack);
    EXPECT_EQ(step(), SAUNA_STEP_POUR_JUICE);  // four seconds from the first press, not the second
    EXPECT_EQ(sounds("jiaobanji.mp3"), 1);
    EXPECT_EQ(playingLoops(), 0u);
}

// The ladle over the stones, the jug over the cup, the cup at the mouth: the sequence starts on
// the move that reaches the target, and the finger lingering there starts no other.
TEST_F(SaunaSequencesTest, ADragLingeringOverItsTargetStartsOneSequence) {
    struct Case {
        SAUNA_STEP step;
        // A function and not a node, since the table is built before any step is played: the jug
        // does not exist yet, and each `open()` replaces the nodes.
        std::function<eng::Node*()> from;
        const char* target;
    };
    const Case cases[] = {
        {SAUNA_STEP_LADLE, [&] { return node("shuitong/shao"); }, "luzi/shitou"},
        {SAUNA_STEP_POUR_JUICE, [&] { return jug(); }, "beizi"},
        {SAUNA_STEP_DRINK, [&] { return node("beizi"); }, "beizi_zui"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        playTo(c.step);
        // Effects are appended to this list, so the entries from this index on are the ones the
        // press started.
        const size_t before = game->audio().getEffects().size();
        press(c.from(), node(c.target));
        std::vector<std::pair<std::string, int>> started;
        for (size_t i = before; i < game->audio().getEffects().size(); ++i) {
            const std::string& file = game->audio().getEffects()[i].file;
            started.emplace_back(file, sounds(file));
        }
        // With an empty list the comparison after the moves would pass without checking anything.
        ASSERT_FALSE(started.empty()) << "nothing started on reaching the target";
        const size_t heat = particles("reqi");
        // If a move inside the target started the sequence again, it would raise one of the
        // recorded counts or add another child to `reqi`.
        for (int move = 0; move < 40; ++move)
            driver->moveTo(node(c.target), 0);
        for (const auto& [file, count] : started)
            EXPECT_EQ(sounds(file), count) << file;
        EXPECT_EQ(particles("reqi"), heat);
        release();
        // The next case needs a new game, because `playTo` insists on beginning at the robe step.
        open();
        game->advance(0);
    }
}

}  // namespace
