// Hairstyle 5 as a player makes it: the dye sprayed over the strands, six strands combed into
// three braids, four curls and the finishing animation before the finish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/particles/ParticleSystem.h"
#include "stations/hair/MakeHairMakeTool5View.h"
#include "tests/stations/hair/StyleBarFixture.h"

namespace hair_test {
namespace {

constexpr Tip kSprayTip{-0.3f, 0.8f};

class Style5BarTest : public StyleBarTest {
  protected:
    void SetUp() override {
        StyleBarTest::SetUp();
        toStyle(5);
    }
    // One spray move with the spray point on `at` (world), a pixel aside on every other move.
    void sprayAt(const eng::Vec2& at) {
        jitter_ = !jitter_;
        aim(styleBar(), at + eng::Vec2(jitter_ ? 1.0f : 0.0f, 0), kSprayTip.x, kSprayTip.y);
    }
    // Sprays every strand until it is dyed and lets go.
    void dye() {
        pick(styleBar(), "ranfaji");
        for (eng::Node* strand : hairAll("ranfa")) {
            for (int i = 0; i < 52; ++i)
                sprayAt(GameHarness::worldCentre(strand));
        }
        release();
    }
    // A big-curler pass along `path`, a little past each marker the way a hand overshoots, so
    // the peak of an up-and-down path is passed, not just met.
    void curl(const std::string& path) {
        pick(styleBar(), "juanfaqi_da");
        const std::vector<eng::Node*>& marks = hair(path)->getChildren();
        for (size_t i = 0; i < marks.size(); ++i) {
            const float past = hair(path)->getTag() == 3 ? (i <= 4 ? 1.0f : -1.0f) : 0.0f;
            aim(styleBar(), GameHarness::worldCentre(marks[i]) + eng::Vec2(0, past), kCurlerTip.x,
                kCurlerTip.y);
        }
        release();
    }
    eng::Node* strands() const { return hair("toufa_animate1"); }
    eng::Node* curls() const { return hair("toufa_animate3"); }
    static eng::Vec2 worldOf(const eng::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

  private:
    bool jitter_ = false;
};

TEST_F(Style5BarTest, TheSprayRaisesTheStrandsUnderItAndOnlyAReleaseWithAllDyedLeadsOn) {
    const std::vector<eng::Node*> strand = hairAll("ranfa");
    ASSERT_EQ(strand.size(), 4u);
    pick(styleBar(), "ranfaji");
    EXPECT_EQ(loopsPlaying(), 1);
    bool nozzle = false;
    for (eng::Node* child : styleBar()->getDropingView()->getChildren())
        nozzle = nozzle || dynamic_cast<eng::ParticleSystem*>(child) != nullptr;
    EXPECT_TRUE(nozzle);

    // Where the first two strands overlap, one move raises both.
    const eng::Vec2 between =
        (GameHarness::worldCentre(strand[0]) + GameHarness::worldCentre(strand[1])) * 0.5f;
    sprayAt(between);
    EXPECT_EQ(strand[0]->getOpacity(), 6);
    EXPECT_EQ(strand[1]->getOpacity(), 6);
    EXPECT_EQ(strand[2]->getOpacity(), 1);

    struct Row {
        uint8_t before, after;
    };
    for (const Row& row : {Row{1, 6}, Row{252, 255}, Row{250, 255}, Row{255, 255}}) {
        strand[2]->setOpacity(row.before);
        sprayAt(GameHarness::worldCentre(strand[2]));
        EXPECT_EQ(strand[2]->getOpacity(), row.after) << int(row.before);
    }

    // All but one dyed: the release keeps the step and stops the sound.
    for (eng::Node* node : strand)
        node->setOpacity(255);
    strand[3]->setOpacity(250);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_DYE);
    EXPECT_EQ(loopsPlaying(), 0);
    EXPECT_TRUE(hair("toufa")->isVisible());

    // Every strand dyed while held: the step waits for the release.
    pick(styleBar(), "ranfaji");
    sprayAt(GameHarness::worldCentre(strand[3]));
    EXPECT_EQ(strand[3]->getOpacity(), 255);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_DYE);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_COMB);
    EXPECT_EQ(loopsPlaying(), 0);
    EXPECT_FALSE(hair("toufa")->isVisible());
}

TEST_F(Style5BarTest, FromTheDyeToTheFinish) {
    dye();
    ASSERT_EQ(salon->getMakeStep(), MAKE_HAIR_5_COMB);

    // A first path passed and the second not: the step stays, both paths hide.
    trace("shuzi", {"tishi1", "tishi2"}, kStyleCombTip, true);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_COMB);
    EXPECT_EQ(hair("tishi1")->getOpacity(), 0);
    EXPECT_EQ(hair("tishi2")->getOpacity(), 0);

    stroke("shuzi", {"tishi1", "tishi2"});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_BIG_COMB_1);
    EXPECT_EQ(armatures(strands()), 2);
    EXPECT_NE(strands()->getChildByName("toufa_animate2"), nullptr);
    EXPECT_EQ(worldOf(tool("shuzi_da")), finger);
    stroke("shuzi_da", {"tishi3", "tishi4"});
    stroke("shuzi_da", {"tishi5", "tishi6"});
    EXPECT_EQ(armatures(strands()), 6);
    ASSERT_EQ(salon->getMakeStep(), MAKE_HAIR_5_BIG_COMB_1 + 2);

    // Braid 1: gathered at once, plaited from 1 s, its picture at 3.5 s.
    stroke("shuzi_da", {"tishi7", "tishi8"});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_BIG_COMB_1 + 3);
    EXPECT_EQ(armatures(strands()), 6);
    EXPECT_EQ(armatures(hair("toufa_animate2")), 0);
    game->advance(0.65f);  // 1.05 s
    EXPECT_EQ(strands()->getChildByName("toufa_animate1"), nullptr);
    EXPECT_EQ(strands()->getChildByName("toufa_animate2"), nullptr);
    EXPECT_EQ(armatures(strands()), 4);
    EXPECT_EQ(armatures(hair("toufa_animate2")), 1);
    // Braid 2 right after: its picture replaces braid 1's, which shows first all the same.
    stroke("shuzi_da", {"tishi9", "tishi10"});
    EXPECT_EQ(hair("bianzi1")->getOpacity(), 1);
    game->advance(2.5f);
    EXPECT_EQ(hair("bianzi1")->getOpacity(), 255);
    EXPECT_TRUE(hair("bianzi1")->isVisible());
    game->advance(1.2f);
    EXPECT_FALSE(hair("bianzi1")->isVisible());
    EXPECT_EQ(hair("bianzi2")->getOpacity(), 255);
    EXPECT_EQ(armatures(hair("toufa_animate2")), 0);

    stroke("shuzi_da", {"tishi11", "tishi12"});
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_CURL);
    EXPECT_EQ(tool("shuzi_da")->getOpacity(), 0);
    EXPECT_FALSE(drags("shuzi_da"));
    game->advance(3.5f);
    EXPECT_EQ(hair("bianzi3")->getOpacity(), 255);

    stroke("juanfaqi", {"tishi13"}, kCurlerTip);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_BIG_CURL_1);
    EXPECT_FALSE(hairAll("ranfa")[0]->isVisible());
    EXPECT_EQ(armatures(curls()), 1);
    EXPECT_EQ(worldOf(tool("juanfaqi_da")), finger);
    EXPECT_EQ(tool("shuzi_da")->getOpacity(), 255);  // back on the bar

    // An incomplete big-curler pass keeps the step and leaves the curler where it was let go.
    trace("juanfaqi_da", {"tishi14"}, kCurlerTip, true);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_BIG_CURL_1);
    EXPECT_EQ(worldOf(tool("juanfaqi_da")), finger);
    for (const char* path : {"tishi14", "tishi15", "tishi16"})
        curl(path);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_BIG_CURL_4);
    EXPECT_EQ(armatures(curls()), 4);

    // The finish: the last braid goes at once, the step waits 1.25 s with no tool to drag.
    curl("tishi17");
    EXPECT_FALSE(hair("bianzi3")->isVisible());
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_BIG_CURL_4);
    EXPECT_FALSE(drags("juanfaqi_da"));
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_BIG_CURL_4);
    EXPECT_EQ(hair("bianzi4")->getOpacity(), 1);
    game->advance(0.5f);  // 1.27 s
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
    EXPECT_EQ(hair("bianzi4")->getOpacity(), 255);
    EXPECT_EQ(armatures(curls()), 4);  // the finishing animation gone, the curls stay
    EXPECT_EQ(awards(), 1);
    EXPECT_TRUE(nextShown());
    EXPECT_EQ(tool("juanfaqi_da")->getOpacity(), 255);
    for (const char* name : {"ranfaji", "shuzi", "shuzi_da", "juanfaqi", "juanfaqi_da"})
        EXPECT_FALSE(drags(name)) << name;
}

TEST_F(Style5BarTest, TheCurlsAreDrawnOverTheBraids) {
    salon->changeStep(MAKE_HAIR_5_CURL);
    stroke("juanfaqi", {"tishi13"}, kCurlerTip);
    ASSERT_EQ(armatures(curls()), 1);
    for (const char* braid : {"bianzi1", "bianzi2", "bianzi3", "bianzi4", "toufa_animate2"})
        EXPECT_TRUE(drawnOver(curls(), hair(braid))) << braid;
}

// A layout without the curls' container loses the finishing animation, not the finish.
TEST_F(Style5BarTest, WithoutTheCurlsContainerTheFinishStillEndsTheStation) {
    game->allowMissingAsset("toufa_animate3");
    curls()->removeFromParent();
    salon->changeStep(MAKE_HAIR_5_BIG_CURL_4);
    curl("tishi17");
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_5_BIG_CURL_4);
    game->advance(1.3f);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_DONE);
    EXPECT_EQ(hair("bianzi4")->getOpacity(), 255);
    EXPECT_TRUE(nextShown());
}

TEST_F(Style5BarTest, EachToolDragsOnlyInItsOwnSteps) {
    struct Row {
        MAKE_HAIR_STEP step;
        const char* tool;
        bool drags;
    };
    const Row rows[] = {
        {MAKE_HAIR_5_DYE, "shuzi", false},
        {MAKE_HAIR_5_COMB, "shuzi_da", false},
        {MAKE_HAIR_5_COMB, "ranfaji", false},
        {MAKE_HAIR_5_BIG_COMB_1, "shuzi", false},
        {MAKE_HAIR_5_BIG_COMB_5, "shuzi_da", true},
        {MAKE_HAIR_5_CURL, "shuzi_da", false},
        {MAKE_HAIR_5_CURL, "juanfaqi_da", false},
        {MAKE_HAIR_5_BIG_CURL_1, "juanfaqi", false},
        {MAKE_HAIR_5_BIG_CURL_4, "juanfaqi_da", true},
    };
    for (const Row& row : rows) {
        salon->changeStep(row.step);
        EXPECT_EQ(drags(row.tool), row.drags) << row.tool << " at " << row.step;
    }
    EXPECT_EQ(loopsPlaying(), 0);
}

TEST_F(Style5BarTest, LeavingMidSprayMidBraidOrMidFinishLeavesNothingLate) {
    struct Row {
        MAKE_HAIR_STEP step;
        const char* tool;
        std::vector<std::string> paths;
    };
    const Row rows[] = {
        {static_cast<MAKE_HAIR_STEP>(MAKE_HAIR_5_BIG_COMB_1 + 2), "shuzi_da", {"tishi7", "tishi8"}},
        {MAKE_HAIR_5_BIG_CURL_4, "juanfaqi_da", {"tishi17"}},
    };
    for (const Row& row : rows) {
        salon->changeStep(row.step);
        stroke(row.tool, row.paths, row.tool[0] == 'j' ? kCurlerTip : kStyleCombTip);
        eng::WeakPtr<eng::Node> hairNode(salon->getTouFa());
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, true);
        game->advance(4.0f);
        EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP) << row.tool;
        EXPECT_EQ(hairNode.get(), nullptr) << row.tool;
        // Back for the next row.
        salon = enterScene<MakeHairView>(*game, SCENE_MAKE_HAIR);
        ASSERT_NE(salon, nullptr);
        toStyle(5);
    }
    // Mid-spray: the loop ends with the salon.
    pick(styleBar(), "ranfaji");
    EXPECT_EQ(loopsPlaying(), 1);
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
    game->advance(1.0f);
    EXPECT_EQ(loopsPlaying(), 0);
}

}  // namespace
}  // namespace hair_test
