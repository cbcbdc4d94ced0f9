// Hairstyle 4's bar: six strokes, each along two guide paths but the last, each showing the next
// stage picture in place of the one before with the stage's animation for a second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/stations/hair/StyleBarFixture.h"

namespace hair_test {
namespace {

// Checks the fourth hairstyle as a chain of picture swaps: a complete stroke changes the step and
// the stage picture at once, and only the animation takes time. pathsOf() turns a stage number
// into its guide paths, and shownStages() collects the pictures on view, so one comparison catches
// both a missing picture and an old one left behind. A stroke with several paths counts only when
// all of them are passed.
class Style4Test : public StyleBarTest {
  protected:
    void SetUp() override {
        StyleBarTest::SetUp();
        toStyle(4);
    }
    static std::vector<std::string> pathsOf(int stage) {
        if (stage == 6)
            return {"tishi11"};
        // Stage 1 gives tishi1 and tishi2, stage 5 gives tishi9 and tishi10. Stage 6 would give
        // tishi11 and tishi12, but its stroke has a single path, hence the case above.
        return {"tishi" + std::to_string(2 * stage - 1), "tishi" + std::to_string(2 * stage)};
    }
    // The stage pictures shown: visible at full opacity.
    std::vector<std::string> shownStages() const {
        std::vector<std::string> shown;
        for (const char* name :
             {"toufa", "toufa1", "toufa2", "toufa3", "toufa4", "toufa5", "toufa6"}) {
            eng::Node* node = hair(name);
            // Both conditions are needed, as a picture can be hidden by its visibility or by its
            // opacity.
            if (node->isVisible() && node->getOpacity() == 255)
                shown.push_back(name);
        }
        return shown;
    }
};

TEST_F(Style4Test, SixStrokesShowOneStageAtATimeAndFinishTheStation) {
    for (int stage = 1; stage <= 6; ++stage) {
        // The strokes follow each other without waiting for an animation to end.
        stroke(stage == 1 ? "shuzi" : "shuzi_da", pathsOf(stage));
        EXPECT_EQ(shownStages(), std::vector<std::string>{"toufa" + std::to_string(stage)});
        for (const std::string& path : pathsOf(stage))
            EXPECT_EQ(hair(path)->getOpacity(), 0) << path;
    }
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
    EXPECT_EQ(awards(), 1);
    EXPECT_EQ(tool("shuzi_da")->getOpacity(), 0);
}

TEST_F(Style4Test, EachStagesAnimationPlaysOneSecondBesideTheNewPicture) {
    trace("shuzi", pathsOf(1));
    game->engine().touchEnd(kFinger, finger);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_4_BIG_COMB_1);
    EXPECT_EQ(shownStages(), std::vector<std::string>{"toufa1"});
    EXPECT_EQ(armatures(salon->getTouFa()), 1);
    // The checks at 0.95 s and 1.05 s bracket the animation's one second.
    game->advance(0.95f);
    EXPECT_EQ(armatures(salon->getTouFa()), 1);
    game->advance(0.1f);
    EXPECT_EQ(armatures(salon->getTouFa()), 0);
}

TEST_F(Style4Test, AFailedFirstPathFailsTheStrokeAndEndsTheSecondsBlink) {
    // With the first path unreachable, the trace can complete only the second.
    hair("tishi1")->setPosition(eng::Vec2(-2000, 0));  // out of the comb's reach
    trace("shuzi", {"tishi2"});
    EXPECT_EQ(hair("tishi2")->getOpacity(), 254);  // complete, blinking
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_4_COMB);
    for (const char* name : {"tishi1", "tishi2"}) {
        EXPECT_EQ(hair(name)->getOpacity(), 0) << name;
        // A blink left running would go on changing a path that should stay hidden.
        EXPECT_EQ(hair(name)->getNumberOfRunningActions(), 0u) << name;
        EXPECT_EQ(hair(name)->getColor(), eng::Color3B::WHITE) << name;
    }
    EXPECT_EQ(shownStages(), std::vector<std::string>{"toufa"});
    EXPECT_TRUE(tool("shuzi")->isVisible());  // flown back

    // The next drag hides every marker of both again.
    pick(styleBar(), "shuzi");
    EXPECT_FALSE(hair("tishi2")->getChildren().at(1)->isVisible());
    // The failed stroke left this path at opacity 0, so the new drag has to show it again.
    EXPECT_EQ(hair("tishi1")->getOpacity(), 255);
    release();
}

TEST_F(Style4Test, OnlyTheStepsToolDrags) {
    // juanfaqi-free rows suffice here, as the two combs share the strokes: shuzi drags in the
    // first step and shuzi_da in the later ones.
    expectGates({
        {MAKE_HAIR_4_COMB, "jiandao", false},
        {MAKE_HAIR_4_COMB, "shuzi_da", false},
        {MAKE_HAIR_4_COMB, "shuzi", true},
        {MAKE_HAIR_4_BIG_COMB_1, "shuzi", false},
        {MAKE_HAIR_4_BIG_COMB_1, "shuzi_da", true},
        {MAKE_HAIR_4_BIG_COMB_5, "shuzi", false},
        {MAKE_HAIR_4_BIG_COMB_5, "shuzi_da", true},
        {MAKE_HAIR_DONE, "shuzi_da", false},
    });
}

}  // namespace
}  // namespace hair_test
