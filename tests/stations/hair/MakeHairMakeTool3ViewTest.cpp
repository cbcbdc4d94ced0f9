// Hairstyle 3's bar: the ponytail, five braid stages with one stage armature in the container,
// the flower braid, and the clips placed by tag.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/WeakPtr.h"
#include "tests/stations/hair/StyleBarFixture.h"

namespace hair_test {
namespace {

// Follows the third hairstyle from the first comb to the clips, checking both the order of the
// steps and the delayed pictures that appear after a step has already changed. strokeStep() reads
// the salon's current step and derives the tool and paths from it, so calling it repeatedly walks
// through the combing. There is no SetUp here: each test calls toStyle(3) itself, which lets one
// of them add a node to the hair before the style is entered. Clips are tracked by tag, because
// their opacity fades again after they are placed.
class Style3Test : public StyleBarTest {
  protected:
    static std::vector<std::string> pathsOf(MAKE_HAIR_STEP step) {
        if (step == MAKE_HAIR_3_COMB)
            return {"tishi1"};
        // The first comb uses one path and each later step uses two. BIG_COMB_1 is 1 past COMB and
        // gives tishi2 and tishi3; BIG_COMB_5 is 5 past it and gives tishi10 and tishi11.
        const int first = 2 * (step - MAKE_HAIR_3_COMB);
        return {"tishi" + std::to_string(first), "tishi" + std::to_string(first + 1)};
    }
    eng::Node* container() const { return hair("toufa_animate"); }
    // The stroke of the current step, complete.
    void strokeStep() {
        // Read once before the stroke, since a completed stroke moves the step on and the tool and
        // paths must belong to the same step.
        const MAKE_HAIR_STEP step = salon->getMakeStep();
        stroke(step == MAKE_HAIR_3_COMB ? "shuzi" : "shuzi_da", pathsOf(step));
    }
};

TEST_F(Style3Test, FromThePonytailThroughTheBraidsToTheClipsTheStationFinishes) {
    toStyle(3);
    strokeStep();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_3_BIG_COMB_1);
    EXPECT_FALSE(hair("toufa")->isVisible());
    // The braid appears between 1.2 and 1.3 s after the release; the time that passes inside
    // stroke() makes up the rest of this 1 s.
    game->advance(1.0f);
    EXPECT_EQ(hair("bianzi")->getOpacity(), 255);
    // Five strokes: stage 2 is the step reached by BIG_COMB_1's stroke, and stage 6 is the clips
    // step.
    for (int stage = 2; stage <= 6; ++stage) {
        strokeStep();
        ASSERT_EQ(salon->getMakeStep(), MAKE_HAIR_3_COMB + stage) << stage;
        // One stage armature, and the container no longer fades it.
        ASSERT_EQ(container()->getChildrenCount(), 1u);
        // The count is asserted first because front() on an empty list is undefined. The armature
        // bears the same name as the container that holds it.
        EXPECT_EQ(container()->getChildren().front()->getName(), "toufa_animate");
        EXPECT_EQ(armatures(container()), 1);
        EXPECT_FALSE(container()->isCascadeOpacityEnabled());
    }
    EXPECT_FALSE(hair("bianzi")->isVisible());
    EXPECT_EQ(tool("shuzi_da")->getOpacity(), 0);
    game->advance(0.4f);
    EXPECT_EQ(hair("huabianzi")->getOpacity(), 255);
    EXPECT_EQ(container()->getChildrenCount(), 0u);

    place("fajia", hairAll("fajia"));
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
    EXPECT_EQ(awards(), 1);
    // Tag 1 marks a clip as placed.
    for (eng::Node* clip : hairAll("fajia"))
        EXPECT_EQ(clip->getTag(), 1);
}

TEST_F(Style3Test, TheBraidAndTheFlowerBraidShowAtTheirTimes) {
    toStyle(3);
    trace("shuzi", pathsOf(MAKE_HAIR_3_COMB));
    game->engine().touchEnd(kFinger, finger);
    EXPECT_EQ(armatures(salon->getTouFa()), 1);
    // Together with the next advance this brackets the braid's appearance between 1.2 and 1.3 s.
    // The touch is ended directly so that no other time is added.
    game->advance(1.2f);
    EXPECT_EQ(hair("bianzi")->getOpacity(), 1);
    game->advance(0.1f);
    EXPECT_EQ(hair("bianzi")->getOpacity(), 255);
    EXPECT_EQ(armatures(salon->getTouFa()), 0);

    // Jumps over the first four braid stages to the one whose stroke brings the flower braid.
    salon->changeStep(MAKE_HAIR_3_BIG_COMB_5);
    trace("shuzi_da", pathsOf(MAKE_HAIR_3_BIG_COMB_5));
    game->engine().touchEnd(kFinger, finger);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_3_CLIPS);
    game->advance(0.7f);
    EXPECT_EQ(hair("huabianzi")->getOpacity(), 1);
    // The last stage armature must stay until the flower braid shows, so that the hair has no gap
    // between them.
    EXPECT_EQ(container()->getChildrenCount(), 1u);
    game->advance(0.1f);
    EXPECT_EQ(hair("huabianzi")->getOpacity(), 255);
    EXPECT_EQ(container()->getChildrenCount(), 0u);
}

TEST_F(Style3Test, ABigCombStrokeWithItsSecondPathIncompleteKeepsTheStep) {
    toStyle(3);
    strokeStep();
    // The two paths lie side by side; the second is moved out of reach, so only the first is
    // passed.
    hair("tishi3")->setPosition(eng::Vec2(-2000, 0));
    trace("shuzi_da", {"tishi2"});
    game->engine().touchEnd(kFinger, finger);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_3_BIG_COMB_1);
    EXPECT_EQ(hair("tishi2")->getOpacity(), 1);
    EXPECT_EQ(hair("tishi3")->getOpacity(), 1);
    // A failed stroke must not leave a stage armature behind.
    EXPECT_EQ(container()->getChildrenCount(), 0u);
    eng::Node* bigComb = tool("shuzi_da");
    EXPECT_EQ(bigComb->getParent()->convertToWorldSpace(bigComb->getPosition()), finger);
    game->advance(0.4f);
    pick(styleBar(), "shuzi_da");
    // This marker was passed in the failed stroke; it must be hidden again, or the new drag would
    // start with old progress showing.
    EXPECT_FALSE(hair("tishi2")->getChildren().at(1)->isVisible());
    release();
}

TEST_F(Style3Test, AClipHitTwiceIsPlacedOnceAndAMissKeepsTheStep) {
    toStyle(3);
    salon->changeStep(MAKE_HAIR_3_CLIPS);
    const std::vector<eng::Node*> clips = hairAll("fajia");
    place("fajia", {});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_3_CLIPS);
    for (eng::Node* clip : clips)
        EXPECT_EQ(clip->getOpacity(), 1);

    const int sparkles = sounds("dress.mp3");
    // The same drag hits the first clip twice, so the sound must play twice for three hits: once
    // per clip newly placed.
    place("fajia", {clips[0], clips[0], clips[1]});
    EXPECT_EQ(sounds("dress.mp3"), sparkles + 2);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_3_CLIPS);
    game->advance(0.3f);
    EXPECT_EQ(clips[0]->getOpacity(), 0);  // faded away, yet placed by its tag
    // Two clips from the earlier drag and these two make four. Counting by opacity would miss the
    // first, which is at 0 by now.
    place("fajia", {clips[2], clips[3]});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
}

TEST_F(Style3Test, AClipPlaceWithoutAUsableTagIsLoggedOnceAndNotWaitedFor) {
    eng::Node* stray = eng::Node::create();
    stray->setName("fajia");  // the layout's default tag
    stray->setContentSize(eng::Size(40, 40));
    // Added before toStyle(3), so the stray is already among the clip places when the style is
    // entered.
    salon->getTouFa(3)->addChild(stray);
    toStyle(3);
    int lines = 0;
    // Each matching entry adds 1, so a total of 1 proves that the message was written and not
    // repeated.
    for (const eng::Log::Entry& entry : game->engine().log().getEntries())
        lines += entry.text.find("clip place with tag -1") != std::string::npos;
    EXPECT_EQ(lines, 1);

    salon->changeStep(MAKE_HAIR_3_CLIPS);
    std::vector<eng::Node*> clips;
    for (eng::Node* clip : hairAll("fajia")) {
        // The stray has the same name as the real clips, so it is told apart by pointer. If the
        // step waited for it, placing the others could not finish the station.
        if (clip != stray)
            clips.push_back(clip);
    }
    place("fajia", clips);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
}

TEST_F(Style3Test, ASceneSwitchDuringABraidFiresNothingLate) {
    struct Case {
        const char* what;
        std::function<void()> until;
        const char* waiting;
    };
    // Each case runs up to the moment when a delayed picture is pending and names that picture's
    // node.
    const Case cases[] = {
        {"the ponytail", [&] { strokeStep(); }, "bianzi"},
        {"the flower braid",
         [&] {
             salon->changeStep(MAKE_HAIR_3_BIG_COMB_5);
             strokeStep();
         },
         "huabianzi"},
    };
    for (const Case& c : cases) {
        salon = enterScene<MakeHairView>(*game, SCENE_MAKE_HAIR);
        ASSERT_NE(salon, nullptr);
        toStyle(3);
        c.until();
        // A weak pointer doesn't keep the node alive, so it turns null if the scene switch really
        // destroys the hair.
        eng::WeakPtr<eng::Node> waiting(hair(c.waiting));
        // Opacity 1 proves that the picture is still pending; otherwise the switch would have
        // nothing to interrupt.
        EXPECT_EQ(hair(c.waiting)->getOpacity(), 1) << c.what;
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
        // Two seconds outlast both delays, about 1.3 s and 0.8 s, so a callback that survived the
        // switch would fire here.
        game->advance(2.0f);
        EXPECT_EQ(waiting.get(), nullptr) << c.what;
        EXPECT_EQ(loopsPlaying(), 0) << c.what;
    }
}

TEST_F(Style3Test, OnlyTheStepsToolDrags) {
    toStyle(3);
    expectGates({
        {MAKE_HAIR_3_COMB, "shuzi_da", false},
        {MAKE_HAIR_3_COMB, "fajia", false},
        {MAKE_HAIR_3_COMB, "shuzi", true},
        {MAKE_HAIR_3_BIG_COMB_1, "shuzi", false},
        {MAKE_HAIR_3_BIG_COMB_1, "jiandao", false},
        {MAKE_HAIR_3_BIG_COMB_1, "shuzi_da", true},
        {MAKE_HAIR_3_BIG_COMB_5, "fajia", false},
        {MAKE_HAIR_3_BIG_COMB_5, "shuzi_da", true},
        {MAKE_HAIR_3_CLIPS, "shuzi_da", false},
        {MAKE_HAIR_3_CLIPS, "fajia", true},
        {MAKE_HAIR_DONE, "fajia", false},
    });
}

}  // namespace
}  // namespace hair_test
