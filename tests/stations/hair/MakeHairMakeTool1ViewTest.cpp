// Hairstyle 1's bar: four curler strokes turning the straight strands into curls, the dryer
// swapping the curls for the drying armature, the spray finishing the station.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/stations/hair/StyleBarFixture.h"
#include "tests/support/VisibleArea.h"

namespace hair_test {
namespace {

// Plays the first hairstyle through simulated drags and reads the result back from the scene: the
// salon's step, node opacities, armature counts and looping sounds. SetUp opens style 1 before
// each test, and curl() is the shared stroke, so a test only chooses which curl to make and
// whether to miss the last marker. The test of leaving in mid-drag jumps to its step with
// changeStep instead of playing up to it.
class Style1Test : public StyleBarTest {
  protected:
    void SetUp() override {
        StyleBarTest::SetUp();
        toStyle(1);
    }
    eng::Node* tagged(const std::string& name, int tag) const {
        // The strands share one name and differ by tag, so a lookup by name alone can't pick the
        // strand of stroke n. The result is null when no tag matches.
        for (eng::Node* child : hairAll(name)) {
            if (child->getTag() == tag)
                return child;
        }
        return nullptr;
    }
    eng::Node* animations() const { return hair("toufa_animate"); }
    void curl(int n, bool missLast = false) {
        // Stroke 1 belongs to juanfaqi and the later ones to juanfaqi_da: curl(3) drags
        // juanfaqi_da along tishi3.
        trace(n == 1 ? "juanfaqi" : "juanfaqi_da", {"tishi" + std::to_string(n)}, kCurlerTip,
              missLast);
        release();
    }
    eng::Vec2 lyingAt(const char* name) const {
        eng::Node* node = tool(name);
        // A node's position is relative to its parent, so it has to be in world space before it
        // can be compared with finger.
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
};

TEST_F(Style1Test, FourCurlsTheDryerAndTheSprayFinishTheStation) {
    for (int n = 1; n <= 4; ++n) {
        curl(n);
        // Asserted because the next curl depends on this step; going on from a wrong one would
        // only add misleading failures.
        ASSERT_EQ(salon->getMakeStep(), MAKE_HAIR_1_CURL + n) << n;
        EXPECT_FALSE(tagged("zhifa", n)->isVisible()) << n;
        EXPECT_EQ(hair("tishi" + std::to_string(n))->getOpacity(), 0) << n;
        EXPECT_EQ(armatures(animations()), n);
        // Even after stroke 1, made with juanfaqi, it is juanfaqi_da that must lie at the release
        // point. After stroke 4 it has no curl left to make and ends at opacity 0.
        if (n < 4) {
            EXPECT_EQ(lyingAt("juanfaqi_da"), finger) << n;  // left on the head
        }
    }
    EXPECT_FALSE(animations()->isCascadeOpacityEnabled());
    EXPECT_EQ(tool("juanfaqi_da")->getOpacity(), 0);

    // No path is traced here: picking the dryer up starts the animation and the loop, and letting
    // go completes the step.
    pick(styleBar(), "chuifengji");
    EXPECT_EQ(hair("toufa")->getOpacity(), 0);
    EXPECT_EQ(armatures(animations()), 1);  // the curls give way to the drying
    EXPECT_EQ(loopsPlaying(), 1);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_1_SPRAY);
    EXPECT_EQ(hair("toufa")->getOpacity(), 255);
    EXPECT_EQ(animations()->getChildrenCount(), 0u);
    EXPECT_EQ(loopsPlaying(), 0);

    pick(styleBar(), "dingxingji");
    EXPECT_EQ(loopsPlaying(), 1);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
    EXPECT_EQ(awards(), 1);
    EXPECT_EQ(loopsPlaying(), 0);
}

TEST_F(Style1Test, AnIncompleteCurlChangesNoStrandAndHidesThePath) {
    curl(1, true);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_1_CURL);
    EXPECT_TRUE(tagged("zhifa", 1)->isVisible());
    EXPECT_EQ(hair("tishi1")->getOpacity(), 0);
    EXPECT_EQ(armatures(animations()), 0);
    // Picking the tool up must show the path that the failed stroke hid. Letting go without a
    // stroke keeps the step, so curl(1) below still applies.
    pick(styleBar(), "juanfaqi");
    EXPECT_EQ(hair("tishi1")->getOpacity(), 255);
    release();

    curl(1);
    curl(2, true);  // the big curler still stays where it was let go
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_1_BIG_CURL_1);
    EXPECT_EQ(lyingAt("juanfaqi_da"), finger);
    EXPECT_TRUE(tagged("zhifa", 2)->isVisible());
    curl(2);  // picked up from there
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_1_BIG_CURL_2);
}

TEST_F(Style1Test, LeavingDuringTheDryerOrTheSprayLeavesNoLoopPlaying) {
    const std::pair<MAKE_HAIR_STEP, const char*> drags[] = {{MAKE_HAIR_1_DRY, "chuifengji"},
                                                            {MAKE_HAIR_1_SPRAY, "dingxingji"}};
    for (const auto& [step, name] : drags) {
        // The first row uses the salon from SetUp; the second enters the scene again because the
        // first row left it. Comparing pointers is enough, as name refers to the array's own
        // element.
        if (name != drags[0].second) {
            salon = enterScene<MakeHairView>(*game, SCENE_MAKE_HAIR);
            ASSERT_NE(salon, nullptr);
            toStyle(1);
        }
        salon->changeStep(step);
        pick(styleBar(), name);
        EXPECT_EQ(loopsPlaying(), 1) << name;
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
        game->advance(0.1f);
        EXPECT_EQ(loopsPlaying(), 0) << name;
        // The finger is still down from pick(), so its touch is ended before the next row begins
        // another.
        game->engine().touchEnd(kFinger, finger);
    }
}

// The big curler let go short of its path over the dryer, or below the bar where the banner's
// strip lies on a phone, stays in sight above the bar, over the bar's tools, and is picked up
// from there.
TEST_F(Style1Test, ABigCurlerLetGoOnTheBarLiesAboveItAndIsPickedUpAgain) {
    curl(1);
    const eng::Rect bar = VisibleArea::worldBox(styleBar()->findUINode("di"));
    const eng::Vec2 drops[] = {GameHarness::worldCentre(tool("chuifengji")),
                               {bar.getMidX(), bar.getMinY() + 2}};
    for (const eng::Vec2& at : drops) {
        pick(styleBar(), "juanfaqi_da");
        finger = at;
        game->engine().touchMove(kFinger, finger);
        release();
        eng::Node* curler = tool("juanfaqi_da");
        EXPECT_GE(VisibleArea::worldBox(curler).getMinY(), bar.getMaxY());
        EXPECT_TRUE(VisibleArea::shows(curler));
        EXPECT_TRUE(drawnOver(curler, tool("chuifengji")));
    }
    curl(2);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_1_BIG_CURL_2);
}

TEST_F(Style1Test, OnlyTheStepsToolDrags) {
    // A dryer or spray drag completes its step, so each ends the rows of its step.
    expectGates({
        {MAKE_HAIR_1_CURL, "jiandao", false},
        {MAKE_HAIR_1_CURL, "juanfaqi_da", false},
        {MAKE_HAIR_1_CURL, "chuifengji", false},
        {MAKE_HAIR_1_CURL, "juanfaqi", true},
        {MAKE_HAIR_1_BIG_CURL_1, "juanfaqi", false},
        {MAKE_HAIR_1_BIG_CURL_1, "juanfaqi_da", true},
        {MAKE_HAIR_1_BIG_CURL_3, "dingxingji", false},
        {MAKE_HAIR_1_BIG_CURL_3, "juanfaqi_da", true},
        {MAKE_HAIR_1_DRY, "juanfaqi_da", false},
        {MAKE_HAIR_1_DRY, "dingxingji", false},
        {MAKE_HAIR_1_DRY, "chuifengji", true},
        {MAKE_HAIR_1_SPRAY, "chuifengji", false},
        {MAKE_HAIR_1_SPRAY, "dingxingji", true},
        {MAKE_HAIR_DONE, "dingxingji", false},
    });
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
}

}  // namespace
}  // namespace hair_test
