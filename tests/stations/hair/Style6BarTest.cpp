// Hairstyle 6 as a player makes it: the comb starts the braid, three big-comb passes step it on
// range by range, the still braid replaces it, and flowers fill every place in the hair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "stations/hair/MakeHairMakeTool6View.h"
#include "tests/stations/hair/StyleBarFixture.h"

namespace hair_test {
namespace {

class Style6BarTest : public StyleBarTest {
  protected:
    void SetUp() override {
        StyleBarTest::SetUp();
        toStyle(6);
        bar = dynamic_cast<MakeHairMakeTool6View*>(styleBar());
        ASSERT_NE(bar, nullptr);
    }
    int frame() const {
        DragonBonesView* braid = bar->getBraid();
        return braid ? braid->getFrameIndex() : -1;
    }
    eng::Vec2 worldOf(const eng::Node* node) const {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    MakeHairMakeTool6View* bar = nullptr;
};

TEST_F(Style6BarTest, FromTheCombToTheFinish) {
    EXPECT_EQ(bar->getBraid(), nullptr);
    stroke("shuzi", {"tishi1"});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_6_BIG_COMB_1);
    EXPECT_EQ(hair("tishi1")->getOpacity(), 0);
    EXPECT_FALSE(hair("toufa")->isVisible());
    ASSERT_NE(bar->getBraid(), nullptr);
    // Shown although the cut left its container faint.
    EXPECT_EQ(hair("toufa_animate")->getOpacity(), 1);
    EXPECT_FALSE(hair("toufa_animate")->isCascadeOpacityEnabled());
    EXPECT_EQ(worldOf(bar->getBraid()), worldOf(hair("toufa")));
    game->advance(1.5f);
    EXPECT_EQ(frame(), 36);
    // The big comb lies where the comb was let go, rocking.
    eng::Node* bigComb = tool("shuzi_da");
    EXPECT_EQ(worldOf(bigComb), finger);
    EXPECT_GT(bigComb->getNumberOfRunningActions(), 0u);

    const char* paths[] = {"tishi2", "tishi3", "tishi4"};
    for (int k = 0; k < 3; ++k) {
        stroke("shuzi_da", {paths[k]});
        EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_6_BIG_COMB_1 + k + 1);
        EXPECT_EQ(hair(paths[k])->getOpacity(), 0);
        if (k < 2) {
            game->advance(1.5f);
            EXPECT_EQ(frame(), 36 * (k + 2)) << k;
        }
    }
    // Step 42 has begun; the big comb is out of sight and reach, the armature still steps.
    EXPECT_EQ(bigComb->getOpacity(), 0);
    EXPECT_FALSE(drags("shuzi_da"));
    game->advance(0.68f);  // 1.45 s after the release
    ASSERT_NE(bar->getBraid(), nullptr);
    EXPECT_EQ(frame(), 144);
    EXPECT_EQ(hair("bianzi4")->getOpacity(), 1);
    game->advance(0.1f);  // 1.55 s
    EXPECT_EQ(bar->getBraid(), nullptr);
    EXPECT_EQ(armatures(hair("toufa_animate")), 0);
    EXPECT_EQ(hair("bianzi4")->getOpacity(), 255);

    // Flowers: the first drag fills two places, the release keeps the step with the others
    // empty and still; the second drag fills the rest and finishes.
    const std::vector<eng::Node*> places = hairAll("fashi");
    ASSERT_EQ(places.size(), 4u);
    const int sparkles = sounds("dress.mp3");
    pick(bar, "huazhuangshi");
    EXPECT_FLOAT_EQ(ui("faxing")->getScale(), 1.3f);
    EXPECT_GE(places[3]->getOpacity(), 100);  // pulsing
    aimAt(bar, places[0], kOrnamentTip.x, kOrnamentTip.y);
    aimAt(bar, places[1], kOrnamentTip.x, kOrnamentTip.y);
    EXPECT_EQ(sounds("dress.mp3"), sparkles + 2);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_6_FLOWERS);
    EXPECT_FLOAT_EQ(ui("faxing")->getScale(), 1.0f);
    EXPECT_EQ(places[1]->getOpacity(), 255);
    EXPECT_EQ(places[2]->getOpacity(), 1);
    EXPECT_EQ(places[2]->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(nextShown());

    place("huazhuangshi", {places[2], places[3]});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
    EXPECT_TRUE(nextShown());
    EXPECT_EQ(awards(), 1);
    // The finish puts the big comb back on the bar.
    EXPECT_EQ(bigComb->getOpacity(), 255);
}

TEST_F(Style6BarTest, PlacedFlowersAreDrawnOverTheStillBraid) {
    for (eng::Node* place : hairAll("fashi"))
        EXPECT_TRUE(drawnOver(place, hair("bianzi4")));
}

// Without the braid's animation the still braid shows all the same 1.5 s after the last pass,
// and the flowers finish the station.
TEST_F(Style6BarTest, WithoutTheBraidAnimationTheStillBraidShowsAndTheFlowersFinish) {
    stroke("shuzi", {"tishi1"});
    ASSERT_NE(bar->getBraid(), nullptr);
    bar->getBraid()->removeFromParent();
    for (const char* path : {"tishi2", "tishi3", "tishi4"})
        stroke("shuzi_da", {path});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_6_FLOWERS);
    game->advance(1.55f);
    EXPECT_EQ(hair("bianzi4")->getOpacity(), 255);
    place("huazhuangshi", hairAll("fashi"));
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
}

TEST_F(Style6BarTest, EachToolDragsOnlyInItsOwnSteps) {
    struct Row {
        MAKE_HAIR_STEP step;
        const char* tool;
        bool drags;
    };
    const Row rows[] = {
        {MAKE_HAIR_6_COMB, "shuzi_da", false},      {MAKE_HAIR_6_COMB, "huazhuangshi", false},
        {MAKE_HAIR_6_COMB, "jiandao", false},       {MAKE_HAIR_6_BIG_COMB_1, "shuzi", false},
        {MAKE_HAIR_6_BIG_COMB_3, "shuzi_da", true}, {MAKE_HAIR_6_BIG_COMB_3, "huazhuangshi", false},
        {MAKE_HAIR_6_FLOWERS, "shuzi", false},      {MAKE_HAIR_6_FLOWERS, "huazhuangshi", true},
        {MAKE_HAIR_DONE, "huazhuangshi", false},    {MAKE_HAIR_DONE, "shuzi", false},
    };
    for (const Row& row : rows) {
        salon->changeStep(row.step);
        EXPECT_EQ(drags(row.tool), row.drags) << row.tool << " at " << row.step;
    }
}

TEST_F(Style6BarTest, AnIncompletePassKeepsTheStepAndLeavesTheBigCombWhereItWasLetGo) {
    trace("shuzi", {"tishi1"}, kStyleCombTip, true);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_6_COMB);
    EXPECT_EQ(hair("tishi1")->getOpacity(), 0);
    EXPECT_EQ(bar->getBraid(), nullptr);
    EXPECT_TRUE(tool("shuzi")->isVisible());
    pick(bar, "shuzi");  // the path starts again from its start
    EXPECT_EQ(hair("tishi1")->getOpacity(), 255);
    EXPECT_FALSE(hair("tishi1")->getChildren().at(1)->isVisible());
    release();

    stroke("shuzi", {"tishi1"});
    trace("shuzi_da", {"tishi2"}, kStyleCombTip, true);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_6_BIG_COMB_1);
    EXPECT_EQ(hair("tishi2")->getOpacity(), 0);
    EXPECT_EQ(worldOf(tool("shuzi_da")), finger);
    game->advance(2.0f);
    EXPECT_EQ(frame(), 36);
}

// A fast player ends a pass while the previous range is still being stepped: the braid starts
// the new range from its own start and stops exactly on its end.
TEST_F(Style6BarTest, APassEndedBeforeThePreviousSteppingStopsOnItsOwnFrame) {
    stroke("shuzi", {"tishi1"});
    const char* paths[] = {"tishi2", "tishi3", "tishi4"};
    for (int k = 0; k < 3; ++k) {
        trace("shuzi_da", {paths[k]});
        ASSERT_LT(frame(), 36 * (k + 1)) << k;  // the previous range not yet stepped through
        game->engine().touchEnd(kFinger, finger);
        EXPECT_EQ(frame(), 36 * (k + 1)) << k;
        game->advance(0.35f);  // the copy is back on the bar
    }
    game->advance(1.1f);  // 1.45 s after the last release
    EXPECT_EQ(frame(), 144);
}

TEST_F(Style6BarTest, LeavingBeforeTheStillBraidIsShownFiresNothingLate) {
    stroke("shuzi", {"tishi1"});
    for (const char* path : {"tishi2", "tishi3", "tishi4"})
        stroke("shuzi_da", {path});
    eng::WeakPtr<eng::Node> still(hair("bianzi4"));
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, true);
    game->advance(3.0f);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
    EXPECT_EQ(still.get(), nullptr);
}

}  // namespace
}  // namespace hair_test
