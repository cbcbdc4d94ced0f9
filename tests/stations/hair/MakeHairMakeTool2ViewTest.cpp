// Hairstyle 2's bar: the combs swap the hair's picture 3 s after their strokes, the ornaments
// are placed with the zoom, and the big ornament finishes the station.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "tests/stations/hair/StyleBarFixture.h"

namespace hair_test {
namespace {

// Drives the second hairstyle's bar, where progress runs on two clocks: the step moves on as soon
// as a stroke or placement is complete, while the hair's picture follows later. Tests that don't
// measure the delay use stroke(), which lets some time pass itself; the timing test calls trace(),
// ends the touch directly and advances the clock in small pieces. Paths, pictures and ornaments
// that aren't shown yet sit at opacity 1 here, not 0, so the checks compare with 1.
class Style2Test : public StyleBarTest {
  protected:
    void SetUp() override {
        StyleBarTest::SetUp();
        toStyle(2);
    }
};

TEST_F(Style2Test, FromTheCombToTheBigOrnamentTheStationFinishes) {
    stroke("shuzi", {"tishi1"});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_BIG_COMB);
    EXPECT_EQ(hair("tishi1")->getOpacity(), 1);
    // Lets the first comb's swap happen before the second stroke. The step has already moved on by
    // now, so it doesn't depend on this wait.
    game->advance(3.0f);
    stroke("shuzi_da", {"tishi2"});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_SMALL_ORNAMENTS);
    EXPECT_EQ(tool("shuzi_da")->getOpacity(), 0);  // put away where it was let go
    // One drag over all the spots is enough to complete the step.
    place("xiaozhuangshi", hairAll("fashi"));
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_BIG_ORNAMENT);
    for (eng::Node* spot : hairAll("fashi"))
        EXPECT_EQ(spot->getOpacity(), 255);
    place("dazhuangshi", {hair("dafashi")});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
    EXPECT_EQ(awards(), 1);
    // Placing zooms the hair, and the scale must be back at 1 when the station is done.
    EXPECT_FLOAT_EQ(ui("faxing")->getScale(), 1.0f);
    // Three more seconds cover the big comb's swap, however much time the two placements took.
    game->advance(3.0f);
    EXPECT_FALSE(hair("toufa")->isVisible());
    EXPECT_EQ(hair("toufa1")->getOpacity(), 255);
    EXPECT_EQ(hair("toufa2")->getOpacity(), 255);
    EXPECT_EQ(armatures(salon->getTouFa()), 0);
}

TEST_F(Style2Test, EachCombSwapsItsPictureThreeSecondsAfterItsStroke) {
    trace("shuzi", {"tishi1"});
    game->engine().touchEnd(kFinger, finger);
    EXPECT_EQ(armatures(salon->getTouFa()), 1);
    // The checks at 2.9 s and 2.9 + 0.15 = 3.05 s bracket the delay. With stroke() its own time
    // would be added and the first check would come too late.
    game->advance(2.9f);
    EXPECT_TRUE(hair("toufa")->isVisible());
    EXPECT_EQ(hair("toufa1")->getOpacity(), 1);
    game->advance(0.15f);
    EXPECT_FALSE(hair("toufa")->isVisible());
    EXPECT_EQ(hair("toufa1")->getOpacity(), 255);
    EXPECT_EQ(armatures(salon->getTouFa()), 0);

    trace("shuzi_da", {"tishi2"});
    game->engine().touchEnd(kFinger, finger);
    game->advance(2.9f);
    EXPECT_EQ(hair("toufa2")->getOpacity(), 1);
    game->advance(0.15f);
    EXPECT_EQ(hair("toufa2")->getOpacity(), 255);
}

TEST_F(Style2Test, ALateSwapShowsByOpacityAndLeavesAHiddenPictureHidden) {
    stroke("shuzi", {"tishi1"});
    hair("toufa1")->setVisible(false);  // as a later step hiding it would
    game->advance(3.0f);
    // The swap must change opacity alone. If it also made the picture visible, it would bring back
    // one that had been hidden in the meantime.
    EXPECT_EQ(hair("toufa1")->getOpacity(), 255);
    EXPECT_FALSE(hair("toufa1")->isVisible());
}

TEST_F(Style2Test, AFailedBigCombStrokeKeepsTheStepAndLeavesTheCombWhereItWasLetGo) {
    stroke("shuzi", {"tishi1"});
    // The last argument leaves out the path's final marker, which makes the stroke fail.
    trace("shuzi_da", {"tishi2"}, kStyleCombTip, true);
    game->engine().touchEnd(kFinger, finger);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_BIG_COMB);
    EXPECT_EQ(hair("tishi2")->getOpacity(), 1);
    eng::Node* bigComb = tool("shuzi_da");
    EXPECT_TRUE(bigComb->isVisible());
    EXPECT_EQ(bigComb->getOpacity(), 255);
    EXPECT_EQ(bigComb->getParent()->convertToWorldSpace(bigComb->getPosition()), finger);
    // The dragged view must go when the bar's own comb appears at the release point, or two combs
    // would show.
    EXPECT_FALSE(styleBar()->getDropingView()->isVisible());
    game->advance(0.4f);

    // Picked up again from there, with every marker hidden again.
    pick(styleBar(), "shuzi_da");
    EXPECT_FALSE(hair("tishi2")->getChildren().at(1)->isVisible());
    release();
}

TEST_F(Style2Test, TheSmallOrnamentsKeepTheirProgressAcrossDrags) {
    salon->changeStep(MAKE_HAIR_2_SMALL_ORNAMENTS);
    const std::vector<eng::Node*> spots = hairAll("fashi");
    // Three of the five spots are filled before the drag ends. The step waits and the zoom is
    // undone, but the three must still count, so that the next drag's two finish the set.
    place("xiaozhuangshi", {spots[0], spots[1], spots[2]});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_SMALL_ORNAMENTS);
    EXPECT_EQ(spots[3]->getOpacity(), 1);
    EXPECT_FLOAT_EQ(ui("faxing")->getScale(), 1.0f);
    place("xiaozhuangshi", {spots[3], spots[4]});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_BIG_ORNAMENT);

    // An empty list makes a drag that hits no spot, so neither the step nor the ornament may
    // change.
    place("dazhuangshi", {});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_BIG_ORNAMENT);
    EXPECT_EQ(hair("dafashi")->getOpacity(), 1);
}

TEST_F(Style2Test, OnlyTheStepsToolDrags) {
    // Each row holds a step, a tool and whether that tool may be dragged in that step.
    expectGates({
        {MAKE_HAIR_2_COMB, "jiandao", false},
        {MAKE_HAIR_2_COMB, "shuzi_da", false},
        {MAKE_HAIR_2_COMB, "xiaozhuangshi", false},
        {MAKE_HAIR_2_COMB, "shuzi", true},
        {MAKE_HAIR_2_BIG_COMB, "shuzi", false},
        {MAKE_HAIR_2_BIG_COMB, "dazhuangshi", false},
        {MAKE_HAIR_2_BIG_COMB, "shuzi_da", true},
        {MAKE_HAIR_2_SMALL_ORNAMENTS, "dazhuangshi", false},
        {MAKE_HAIR_2_SMALL_ORNAMENTS, "xiaozhuangshi", true},
        {MAKE_HAIR_2_BIG_ORNAMENT, "xiaozhuangshi", false},
        {MAKE_HAIR_2_BIG_ORNAMENT, "dazhuangshi", true},
        {MAKE_HAIR_DONE, "dazhuangshi", false},
        {MAKE_HAIR_DONE, "shuzi", false},
    });
    // At the last step every tool is grey.
    for (eng::Node* item : tool("shuzi")->getParent()->getChildren())
        EXPECT_EQ(item->getColor().r, 166) << item->getName();
}

}  // namespace
}  // namespace hair_test
