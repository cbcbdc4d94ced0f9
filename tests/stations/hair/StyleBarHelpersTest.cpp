// The base's helpers that the style bars build their steps from: a comb stroke along the hair's
// guide paths, the tool left lying where it was let go, and the placement of ornaments and
// clips. A small bar of style 2 drives them the way a style bar does.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "framework/managers/LumoData.h"
#include "tests/stations/hair/HairSalonFixture.h"

namespace hair_test {
namespace {

// Style 2's first steps as a style bar builds them: the comb along "tishi1", the big comb left
// lying where it was let go, then the small ornaments on every "fashi" with the zoom.
class TestStyleBar : public MakeHairMakeToolView {
  public:
    TestStyleBar() : MakeHairMakeToolView(2) {}

    std::vector<eng::Node*> paths() const { return getHairChildren({"tishi1"}); }
    void placeClips(const eng::Vec2& tip, const std::vector<eng::Node*>& clips) {
        onMoveSpots(tip, clips, SPOT_CLIP);
    }
    std::vector<eng::Node*> spots() const {
        std::vector<eng::Node*> found;
        for (eng::Node* child : getTouFa()->getChildren()) {
            if (child->getName() == "fashi")
                found.push_back(child);
        }
        return found;
    }

  protected:
    bool onStyleDropBegan(eng::Touch* touch) override {
        const ToolRow* row = getTools().find(getStep(), getClickNode());
        if (!row)
            return false;
        if (row->name == "shuzi") {
            onBeganStroke(touch, row->copyPicture, paths());
        } else if (row->name == "xiaozhuangshi") {
            getStation()->onFangDa(true);
            onBeganSpots(touch, spots(), SPOT_ORNAMENT);
        } else {
            return false;
        }
        return true;
    }
    void onStyleDropMoved(eng::Touch* touch) override {
        if (getDropNode()->getName() == "shuzi")
            onMoveStroke(getToolTip(touch), paths());
        else
            onMoveSpots(getToolTip(touch), spots(), SPOT_ORNAMENT);
    }
    void onStyleDropEnded(eng::Touch* touch) override {
        if (getDropNode()->getName() == "shuzi") {
            const bool complete = onEndStroke(paths());
            onRestPaths(paths(), 1);
            if (complete) {
                getStation()->changeStep(MAKE_HAIR_2_BIG_COMB);
                onLeaveToolAt(touch, "shuzi_da");
            }
            return;
        }
        getStation()->onFangDa(false);
        if (onEndSpots(spots(), SPOT_ORNAMENT))
            getStation()->changeStep(MAKE_HAIR_2_BIG_ORNAMENT);
    }
};

class StyleBarHelpersTest : public HairSalonTest {
  protected:
    // The salon at the cut with the test bar in place of style 2's.
    void toCutWithTestBar() {
        toCut(2);
        styleBar()->removeFromParent();
        bar = eng::createView<TestStyleBar>();
        salon->addChild(bar);
        salon->makeToolView = bar;
        game->advance(0.05f);
        cut();
        ASSERT_EQ(salon->getMakeStep(), MAKE_HAIR_2_COMB);
        game->advance(1.0f);  // the style's hair is shown
    }
    void stroke(size_t markers) {
        pick(bar, "shuzi");
        const std::vector<eng::Node*>& children = bar->paths().front()->getChildren();
        for (size_t i = 0; i <= markers; ++i)
            aimAt(bar, children[i], -0.7f, 0.7f);
    }
    eng::Node* path() const { return bar->paths().front(); }

    TestStyleBar* bar = nullptr;
};

TEST_F(StyleBarHelpersTest, AnIncompleteStrokeRestsItsPathAndKeepsTheStep) {
    toCutWithTestBar();
    stroke(path()->getChildrenCount() - 2);  // the last marker missed
    EXPECT_EQ(path()->getOpacity(), 255);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_COMB);
    EXPECT_EQ(path()->getOpacity(), 1);
    EXPECT_TRUE(item(bar, "shuzi")->isVisible());  // flown back

    // The next stroke starts with every marker hidden again.
    pick(bar, "shuzi");
    EXPECT_EQ(path()->getOpacity(), 255);
    EXPECT_FALSE(path()->getChildren().at(1)->isVisible());
    release();
}

TEST_F(StyleBarHelpersTest, ACompleteStrokeEntersTheNextStepAndLeavesTheBigCombWhereItWasLetGo) {
    toCutWithTestBar();
    const int chimes = sounds("dress.mp3");
    stroke(path()->getChildrenCount() - 1);
    EXPECT_EQ(path()->getOpacity(), 254);  // blinking
    EXPECT_EQ(sounds("dress.mp3"), chimes + 1);
    game->engine().touchEnd(kFinger, finger);
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_BIG_COMB);
    EXPECT_EQ(path()->getOpacity(), 1);
    eng::Node* bigComb = item(bar, "shuzi_da");
    EXPECT_EQ(bigComb->getParent()->convertToWorldSpace(bigComb->getPosition()), finger);
    EXPECT_FALSE(bar->getDropingView()->isVisible());
}

TEST_F(StyleBarHelpersTest, OrnamentsPulseArePlacedUnderTheTipAndTheOpenOnesRestAtTheRelease) {
    toCutWithTestBar();
    salon->changeStep(MAKE_HAIR_2_SMALL_ORNAMENTS);
    const std::vector<eng::Node*> spots = bar->spots();
    ASSERT_EQ(spots.size(), 5u);
    spots[4]->setOpacity(255);  // placed on an earlier drag

    pick(bar, "xiaozhuangshi");
    EXPECT_FLOAT_EQ(ui("faxing")->getScale(), 1.3f);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GE(spots[i]->getOpacity(), 100) << i;
        EXPECT_LE(spots[i]->getOpacity(), 200) << i;
    }
    EXPECT_EQ(spots[4]->getNumberOfRunningActions(), 0u);
    const int sparkles = sounds("dress.mp3");
    aimAt(bar, spots[0], -0.3f, 0.3f);
    aimAt(bar, spots[4], -0.3f, 0.3f);  // placed already: no sparkles again
    aimAt(bar, spots[1], -0.3f, 0.3f);
    EXPECT_EQ(sounds("dress.mp3"), sparkles + 2);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_SMALL_ORNAMENTS);
    EXPECT_EQ(spots[0]->getOpacity(), 255);
    EXPECT_EQ(spots[1]->getOpacity(), 255);
    EXPECT_EQ(spots[2]->getOpacity(), 1);
    EXPECT_FLOAT_EQ(ui("faxing")->getScale(), 1.0f);

    pick(bar, "xiaozhuangshi");
    aimAt(bar, spots[2], -0.3f, 0.3f);
    aimAt(bar, spots[3], -0.3f, 0.3f);
    release();
    EXPECT_EQ(salon->getMakeStep(), MAKE_HAIR_2_BIG_ORNAMENT);
}

struct SpotCase {
    const char* name;
    SPOT_KIND kind;
    uint8_t opacity;
    int tag;
    bool open;
};
void PrintTo(const SpotCase& c, std::ostream* os) {
    *os << c.name;
}
class SpotOpenTest : public ::testing::TestWithParam<SpotCase> {};

// Open spots are what a placement drag pulses and what its release still waits for.
class SpotProbe : public MakeHairMakeToolView {
  public:
    using MakeHairMakeToolView::getIsSpotOpen;
};

TEST_P(SpotOpenTest, ASpotIsOpenUntilPlaced) {
    const SpotCase& c = GetParam();
    eng::RefPtr<eng::Node> spot(eng::Node::create());
    spot->setOpacity(c.opacity);
    spot->setTag(c.tag);
    EXPECT_EQ(SpotProbe::getIsSpotOpen(spot.get(), c.kind), c.open);
}

INSTANTIATE_TEST_SUITE_P(
    Spots, SpotOpenTest,
    ::testing::Values(SpotCase{"OrnamentAtRest", SPOT_ORNAMENT, 1, -1, true},
                      SpotCase{"OrnamentPulsing", SPOT_ORNAMENT, 150, -1, true},
                      SpotCase{"OrnamentPlaced", SPOT_ORNAMENT, 255, -1, false},
                      SpotCase{"ClipAtRest", SPOT_CLIP, 1, 2, true},
                      SpotCase{"ClipPlacedAndFaded", SPOT_CLIP, 0, 1, false},
                      SpotCase{"ClipPlacedInTheLayout", SPOT_CLIP, 1, 1, false},
                      SpotCase{"ClipAtFull", SPOT_CLIP, 255, 3, false}),
    [](const ::testing::TestParamInfo<SpotCase>& info) { return info.param.name; });

TEST_F(StyleBarHelpersTest, APlacedClipTakesTagOneAndFadesAway) {
    toCutWithTestBar();
    eng::Node* clip = eng::Node::create();
    clip->setContentSize(eng::Size(40, 40));
    clip->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    clip->setTag(2);
    clip->setOpacity(1);
    clip->setPosition(0, 300);
    salon->getTouFa()->addChild(clip);
    bar->placeClips(GameHarness::worldCentre(clip), {clip});
    EXPECT_EQ(clip->getTag(), 1);
    EXPECT_EQ(clip->getOpacity(), 255);
    game->advance(0.65f);
    EXPECT_EQ(clip->getOpacity(), 0);
    EXPECT_EQ(clip->getPosition(), eng::Vec2(0, 300));
}

}  // namespace
}  // namespace hair_test
