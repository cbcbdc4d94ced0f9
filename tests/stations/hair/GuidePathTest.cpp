// Guide paths of the style bars: arming at the start, the markers passed in each direction, the
// completion blink, and the paths that can never complete.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "framework/views/LumoMainLayer.h"
#include "stations/hair/MakeHairMakeTool1View.h"
#include "tests/stations/hair/GuidePathFixture.h"
#include "tests/support/GameHarness.h"

namespace {

using hair_test::GuidePathBuilder;

// Launches a consented game and puts a style bar and an empty holder node on the main layer. Tests
// build guide paths under the holder and call the bar's began, move and end methods in a stroke's
// order, with no touches involved. What the stroke did is read back from the path: the opacity of
// its first child, the visibility of the others, its own opacity and colour, and the effects the
// audio recorded.
class GuidePathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->launch();
        bar = eng::createView<MakeHairMakeTool1View>();
        LumoMainLayer::getInstance()->addChild(bar);
        holder = eng::Node::create();
        LumoMainLayer::getInstance()->addChild(holder);
    }
    // Child 0 is the start and is skipped, so an index in the set is also the marker's number. A
    // path without children gives an empty set, since the loop starts at 1.
    std::set<size_t> lit(const eng::Node* path) const {
        std::set<size_t> shown;
        for (size_t i = 1; i < path->getChildren().size(); ++i) {
            if (path->getChildren()[i]->isVisible())
                shown.insert(i);
        }
        return shown;
    }
    int sounds(const char* file) const { return game->audio().countEffects(file); }

    std::unique_ptr<GameHarness> game;
    MakeHairMakeTool1View* bar = nullptr;
    eng::Node* holder = nullptr;
};

// Rows fill the fields by position, so a new field belongs at the end with a default, as
// hiddenAncestor has.
struct PathCase {
    const char* name;
    int tag;
    eng::Vec2 start;
    std::vector<eng::Vec2> markers;
    std::vector<eng::Vec2> moves;  // tool points, one onMoveTiShi each
    // Whether the start, child 0, ends at opacity 255; a fresh stroke sets it to 1.
    bool armed;
    std::set<size_t> lit;  // children shown after the moves, 1 the first marker
    // Hides the holder while the path's direct parent stays visible, so looking one level up would
    // miss it.
    bool hiddenAncestor = false;
};
// GoogleTest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

// Right to left along y 100: the start at x 300, markers at 250, 200, 150.
const std::vector<eng::Vec2> kLeftward = {{250, 100}, {200, 100}, {150, 100}};
// Up past four markers, then down past two.
const std::vector<eng::Vec2> kArch = {{110, 150}, {120, 200}, {130, 250},
                                      {140, 300}, {150, 250}, {160, 200}};
// Top to bottom along x 100.
const std::vector<eng::Vec2> kDownward = {{100, 250}, {100, 200}, {100, 150}};

class GuidePathCases : public GuidePathTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(GuidePathCases, MarkersLightAsThePointPassesThem) {
    const PathCase& c = GetParam();
    eng::Node* parent = holder;
    // An extra node goes between the holder and the path, and only the outer one is hidden.
    if (c.hiddenAncestor) {
        parent = eng::Node::create();
        holder->addChild(parent);
        holder->setVisible(false);
    }
    eng::Node* path = GuidePathBuilder(c.tag).start(c.start).markers(c.markers).build(parent);
    bar->onBeganTiShi(path);
    for (const eng::Vec2& point : c.moves)
        bar->onMoveTiShi(point, path);
    EXPECT_EQ(path->getChildren().front()->getOpacity() == 255, c.armed);
    EXPECT_EQ(lit(path), c.lit);
    // Completion needs both the arming and a lit set as large as the marker list: three of three
    // is complete, one of three is not. Every row has at least one marker, so an empty set can't
    // pass as complete.
    EXPECT_EQ(bar->onEndTishi(path), c.lit.size() == c.markers.size() && c.armed);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GuidePathCases,
    ::testing::Values(
        PathCase{"MarkersBeforeArmingLightNothing",
                 1,
                 {300, 100},
                 kLeftward,
                 {{200, 100}, {140, 100}},
                 false,
                 {}},
        PathCase{
            "TheArmingMoveLightsNoMarker", 1, {200, 100}, {{300, 100}}, {{200, 100}}, true, {}},
        PathCase{"TheMoveAfterArmingDoes",
                 1,
                 {200, 100},
                 {{300, 100}},
                 {{200, 100}, {200, 100}},
                 true,
                 {1}},
        PathCase{"TheSquareTouchingTheStartArms", 1, {300, 100}, kLeftward, {{360, 100}}, true, {}},
        PathCase{"ASquareOneUnitShortDoesNot", 1, {300, 100}, kLeftward, {{361, 100}}, false, {}},
        PathCase{"RightToLeftInOrder",
                 1,
                 {300, 100},
                 kLeftward,
                 {{300, 100}, {240, 100}, {190, 100}, {140, 100}},
                 true,
                 {1, 2, 3}},
        PathCase{"AJumpLightsOnlyTheFirstUnlit",
                 1,
                 {300, 100},
                 kLeftward,
                 {{300, 100}, {100, 100}},
                 true,
                 {1}},
        PathCase{
            "OnTheMarkersXCounts", 1, {300, 100}, kLeftward, {{300, 100}, {250, 100}}, true, {1}},
        PathCase{"HalfAUnitRightOfItDoesNot",
                 1,
                 {300, 100},
                 kLeftward,
                 {{300, 100}, {250.5f, 100}},
                 true,
                 {}},
        PathCase{"TagTwoRunsRightToLeftToo",
                 2,
                 {300, 100},
                 kLeftward,
                 {{300, 100}, {240, 100}, {190, 100}},
                 true,
                 {1, 2}},
        PathCase{"UpThenDown",
                 3,
                 {100, 100},
                 kArch,
                 {{100, 100}, {0, 150}, {0, 200}, {0, 250}, {0, 300}, {0, 250}, {0, 200}},
                 true,
                 {1, 2, 3, 4, 5, 6}},
        PathCase{"AClimbingMarkerNeedsThePointAtOrAboveIt",
                 3,
                 {100, 100},
                 kArch,
                 {{100, 100}, {0, 149}},
                 true,
                 {}},
        PathCase{"TheFifthNeedsThePointAtOrBelowIt",
                 3,
                 {100, 100},
                 kArch,
                 {{100, 100}, {0, 150}, {0, 200}, {0, 250}, {0, 300}, {0, 251}},
                 true,
                 {1, 2, 3, 4}},
        PathCase{"AJumpDownLightsEveryMarkerAbove",
                 4,
                 {100, 300},
                 kDownward,
                 {{100, 300}, {400, 140}},
                 true,
                 {1, 2, 3}},
        PathCase{"DownwardOnlyTheMarkersAtOrAbove",
                 4,
                 {100, 300},
                 kDownward,
                 {{100, 300}, {100, 200}},
                 true,
                 {1, 2}},
        PathCase{"ATagOutsideOneToFourLightsNothing",
                 5,
                 {300, 100},
                 kLeftward,
                 {{300, 100}, {240, 100}, {100, 100}},
                 true,
                 {}},
        PathCase{"TagZeroNeither", 0, {100, 300}, kDownward, {{100, 300}, {100, 0}}, true, {}},
        PathCase{"AHiddenAncestorNeverArms",
                 1,
                 {300, 100},
                 kLeftward,
                 {{300, 100}, {240, 100}},
                 false,
                 {},
                 true}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST_F(GuidePathTest, ACompletePathBlinksOnceAndTheReleaseStopsIt) {
    eng::Node* path = GuidePathBuilder(1).start({300, 100}).markers(kLeftward).build(holder);
    bar->onBeganTiShi(path);
    // 300 arms, then 240, 190 and 140 light one marker each. The moves to 100 and 90 find nothing
    // left to light and must not start a second blink.
    for (float x : {300.0f, 240.0f, 190.0f, 140.0f, 100.0f, 90.0f})
        bar->onMoveTiShi({x, 100}, path);
    // 254 marks a completed path that is blinking; it looks opaque but differs from the resting
    // 255.
    EXPECT_EQ(path->getOpacity(), 254);
    EXPECT_EQ(sounds("dress.mp3"), 1);
    // One sound for each of the three markers, none for the arming or the two spare moves.
    EXPECT_EQ(sounds("doudou.mp3"), 3);
    game->advance(0.3f);
    EXPECT_EQ(path->getColor().g, 0);  // red
    game->advance(0.3f);
    EXPECT_EQ(path->getColor().g, 255);

    // Moves off the 0.3 s marks, so the release interrupts a running blink and has to restore
    // opacity and colour itself.
    game->advance(0.15f);
    EXPECT_TRUE(bar->onEndTishi(path));
    EXPECT_EQ(path->getOpacity(), 255);
    EXPECT_EQ(path->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(path->getColor().g, 255);

    // A new stroke starts from scratch.
    bar->onBeganTiShi(path);
    // Beginning again hides the markers and puts the start back to 1; with no move made, the end
    // reports an incomplete path.
    EXPECT_TRUE(lit(path).empty());
    EXPECT_EQ(path->getChildren().front()->getOpacity(), 1);
    EXPECT_FALSE(bar->onEndTishi(path));
}

// With no markers, "all lit" would hold trivially. The path must still keep its opacity of 255,
// play no completion sound and end as incomplete.
TEST_F(GuidePathTest, APathWithoutChildrenIsNeverArmedNorComplete) {
    eng::Node* path = GuidePathBuilder(1).childless().build(holder);
    bar->onBeganTiShi(path);
    bar->onMoveTiShi({0, 0}, path);
    EXPECT_EQ(path->getOpacity(), 255);
    EXPECT_EQ(sounds("dress.mp3"), 0);
    EXPECT_FALSE(bar->onEndTishi(path));
}

}  // namespace
