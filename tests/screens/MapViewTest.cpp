// The station map as a player meets it: the flag on the current stop, walks along the path, the
// switch to the stop's station, touches that do not count, and the checks 1.5 s after opening.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/core/Engine.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoMainLayer.h"
#include "screens/DailyManager.h"
#include "screens/DailyView.h"
#include "screens/MapManager.h"
#include "screens/MapView.h"
#include "screens/PingFenManager.h"
#include "tests/support/GameHarness.h"

namespace {

class MapViewTest : public ::testing::Test {
  protected:
    // The stop is set before the scene changes, because the map places its flag on the current
    // stop when it is built.
    void open(int mapId = 1) {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->launch();
        LumoData::getInstance()->setMapID(mapId);
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
        game->advance(0.05f);
        map = dynamic_cast<MapView*>(LumoMainLayer::getInstance()->getUINode());
        ASSERT_NE(map, nullptr);
        clicksBefore = allClicks();
    }
    eng::Node* ui() const { return map->getUINode(); }
    eng::Node* flag() const { return ui()->getChildByName("flag"); }
    // Stops share the names "step" and "dibiao"; the tag is the number of the stop. A missing node
    // is reported by name and tag, since a fatal assertion cannot be used in a function that
    // returns a value.
    eng::Node* child(const char* name, int tag) const {
        for (eng::Node* node : ui()->getChildren())
            if (node->getName() == name && node->getTag() == tag)
                return node;
        ADD_FAILURE() << "no " << name << " tagged " << tag;
        return nullptr;
    }
    // Counts from 0 along the path, which also has points between the stops: stop 1 is point 0,
    // stop 2 point 3, stop 3 point 5, stop 5 point 10 and stop 6 point 12.
    eng::Node* pathPoint(size_t index) const {
        return ui()->getChildByName("lujing")->getChildren().at(index);
    }
    // Where a point of the map layout lies on the screen.
    eng::Vec2 onScreen(const eng::Vec2& mapPoint) const {
        return ui()->convertToWorldSpace(mapPoint);
    }
    CURRENTSCENE scene() const { return LumoScreenManager::getInstance()->getCurrentScene(); }
    size_t allClicks() const { return game->audio().countEffects("click_btn.mp3"); }
    // Since the screen was opened.
    size_t clicks() const { return allClicks() - clicksBefore; }
    // Allows 6 units each way, for positions read during a walk; a flag at rest is compared
    // exactly.
    void expectFlagAt(const eng::Vec2& point, const char* when) const {
        // One frame's travel of slack: the moves end on whole frames.
        EXPECT_NEAR(flag()->getPositionX(), point.x, 6) << when;
        EXPECT_NEAR(flag()->getPositionY(), point.y, 6) << when;
    }

    std::unique_ptr<GameHarness> game;
    size_t clicksBefore = 0;
    MapView* map = nullptr;
};

TEST_F(MapViewTest, FirstRunFlagStandsOnStopOneAndJumpsEveryFewSeconds) {
    open();
    EXPECT_EQ(LumoData::getInstance()->getMapID(), 1);
    const eng::Vec2 home = pathPoint(0)->getPosition();
    ASSERT_EQ(pathPoint(0)->getTag(), 1);
    EXPECT_EQ(flag()->getPosition(), home);
    const float scale = flag()->getScale();

    // Looks once during the jump and once after it. The flag must land exactly where it stood and
    // at its old scale, or the jumps would slowly shift it.
    game->advance(3.2f);
    EXPECT_GT(flag()->getPositionY(), home.y + 20);  // in the air
    game->advance(0.7f);
    EXPECT_EQ(flag()->getPosition(), home);
    EXPECT_FLOAT_EQ(flag()->getScale(), scale);
}

// One walk. points starts with the point the flag already stands on and ends with the target's.
struct WalkCase {
    const char* name;
    int from;
    int to;
    std::vector<size_t> points;  // children of "lujing" in walking order
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class MapWalkTest : public MapViewTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MapWalkTest, FlagWalksHalfASecondPerPointThenSwitchesToTheStation) {
    const WalkCase& walk = GetParam();
    open(walk.from);
    EXPECT_EQ(flag()->getPosition(), pathPoint(walk.points.front())->getPosition());
    ASSERT_TRUE(game->tapNode(child("step", walk.to)));
    EXPECT_EQ(clicks(), 1u);
    // The flag shrinks as soon as the stop is tapped, before it moves.
    EXPECT_FLOAT_EQ(flag()->getScale(), 0.65f);

    // The first half second goes to the starting point itself, so point k is reached after (k + 1)
    // * 0.5 s. One to three has six points and takes 3 s.
    for (size_t k = 0; k < walk.points.size(); ++k) {
        game->advance(0.5f);
        expectFlagAt(pathPoint(walk.points[k])->getPosition(), walk.name);
        EXPECT_EQ(scene(), SCENE_MAP);
    }
    // The switch comes between 0.1 s and 0.25 s after the last point. Until then the stored stop
    // is still the old one, so both sides of that moment are checked.
    game->advance(0.1f);
    EXPECT_EQ(scene(), SCENE_MAP);
    EXPECT_EQ(LumoData::getInstance()->getMapID(), walk.from);
    game->advance(0.15f);
    // The scene values of the stations follow the stops at a distance of 3, so stop 3 leads to
    // scene 6. Reordering the enum would break this.
    EXPECT_EQ(scene(), static_cast<CURRENTSCENE>(walk.to + 3));
    EXPECT_EQ(LumoData::getInstance()->getMapID(), walk.to);
}

// The walks go both ways, and some pass other stops without ending there; three to one visits the
// same points as one to three in reverse.
INSTANTIATE_TEST_SUITE_P(
    Walks, MapWalkTest,
    ::testing::Values(WalkCase{"OneToThree", 1, 3, {0, 1, 2, 3, 4, 5}},
                      WalkCase{"ThreeToOne", 3, 1, {5, 4, 3, 2, 1, 0}},
                      WalkCase{"TwoToSix", 2, 6, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                      WalkCase{"SixToFive", 6, 5, {12, 11, 10}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

TEST_F(MapViewTest, SameStopStopsTheJumpAndSwitchesHalfASecondLater) {
    open(4);
    const eng::Vec2 stand = flag()->getPosition();
    ASSERT_TRUE(game->tapNode(child("dibiao", 4)));
    EXPECT_FLOAT_EQ(flag()->getScale(), 0.65f);
    // One action is left, the one for the tap; a jump still running would make it two and could
    // move the flag off its place.
    EXPECT_EQ(flag()->getNumberOfRunningActions(), 1u);
    game->advance(0.45f);
    EXPECT_EQ(scene(), SCENE_MAP);
    EXPECT_EQ(flag()->getPosition(), stand);
    game->advance(0.1f);
    EXPECT_EQ(scene(), SCENE_MAKE_UP);
}

TEST_F(MapViewTest, ReleaseOffTheStopChangesNothing) {
    open();
    eng::Node* step = child("step", 2);
    // The stop takes the touch when it begins but acts on release, and only if the finger is still
    // on it.
    ASSERT_TRUE(game->engine().touchBegin(5, GameHarness::worldCentre(step)));
    game->engine().touchEnd(5, onScreen(eng::Vec2(600, 410)));
    game->advance(1);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_FALSE(map->getIsClose());
    EXPECT_EQ(flag()->getPosition(), pathPoint(0)->getPosition());

    ASSERT_TRUE(game->tapNode(step));
    // Stop 2 is the fourth point, so the walk takes 2 s and the switch follows within 0.25 s.
    game->advance(2.5f);
    EXPECT_EQ(scene(), SCENE_SPA);
}

TEST_F(MapViewTest, OnlyTheFirstOfTwoQuickTapsCounts) {
    open();
    ASSERT_TRUE(game->tapNode(child("step", 3)));
    // The first tap has already started the walk, so the map refuses the second one, even on a
    // different stop.
    EXPECT_FALSE(game->tapNode(child("step", 5)));
    // Six points at 0.5 s and at most 0.25 s for the switch make 3.25 s.
    game->advance(3.3f);
    EXPECT_EQ(scene(), SCENE_MAKE_HAIR);
    EXPECT_EQ(LumoData::getInstance()->getMapID(), 3);
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(MapViewTest, TheLaterOfOverlappingStopNodesIsTaken) {
    open();
    eng::Node* step = child("step", 2);
    eng::Node* ground = child("dibiao", 2);
    // The lower edge of the building overlaps its ground marker; the marker comes later.
    const eng::Vec2 overlap = onScreen(eng::Vec2(450, 255));
    // Confirms that the point really lies in both boxes; if the layout moved, the test would
    // otherwise pass or fail for the wrong reason.
    ASSERT_TRUE(step->getBoundingBox().containsPoint(eng::Vec2(450, 255)));
    ASSERT_TRUE(ground->getBoundingBox().containsPoint(eng::Vec2(450, 255)));
    ASSERT_TRUE(game->tap(overlap));
    EXPECT_EQ(map->getClickNode(), ground);
    game->advance(0.05f);
    // The marker is in the middle of its squash, while the building keeps its resting scale of
    // 0.92: a tap on the ground does not squash the building.
    EXPECT_NE(ground->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(step->getScaleX(), 0.92f);
}

TEST_F(MapViewTest, ABuildingSquashesWithItsGroundEachBackToItsOwnScale) {
    open();
    eng::Node* step = child("step", 2);
    eng::Node* ground = child("dibiao", 2);
    // This point is higher up, on the building alone, so here the building is the node taken.
    ASSERT_TRUE(game->tap(onScreen(eng::Vec2(450, 340))));
    EXPECT_EQ(map->getClickNode(), step);
    game->advance(0.05f);
    EXPECT_NE(step->getScaleX(), 0.92f);
    EXPECT_NE(ground->getScaleX(), 1.0f);
    // The two rest at different scales, 0.92 and 1, so each has to return to its own and not to a
    // common value.
    game->advance(0.3f);
    EXPECT_FLOAT_EQ(step->getScaleX(), 0.92f);
    EXPECT_FLOAT_EQ(ground->getScaleX(), 1.0f);
}

TEST_F(MapViewTest, ClosedStopCannotBePressed) {
    open();
    // The list counts from 0, so entry 1 is stop 2. It is closed after the map was built, which
    // shows that the flag is read at the time of the press.
    MapManager::getInstance()->getMapList().at(1).open = false;
    EXPECT_FALSE(game->tapNode(child("step", 2)));
    EXPECT_FALSE(game->tapNode(child("dibiao", 2)));
    EXPECT_FALSE(map->getIsClose());
}

// Counts the daily boards directly under the map.
size_t boards(MapView* map) {
    size_t n = 0;
    for (eng::Node* node : map->getChildren())
        n += dynamic_cast<DailyView*>(node) != nullptr;
    return n;
}

TEST_F(MapViewTest, DailyCheckRunsOneAndAHalfSecondsAfterOpening) {
    open();
    // With the 0.05 s from open() this is 1.45 s, just before the check; the next step reaches 1.6
    // s.
    game->advance(1.4f);
    EXPECT_EQ(boards(map), 0u);
    // 0 means that no day has been awarded yet; afterwards the value is today's day of the month.
    EXPECT_EQ(DailyManager::getInstance()->getDailyTime(), 0);
    game->advance(0.15f);
    EXPECT_EQ(boards(map), 1u);
    EXPECT_EQ(DailyManager::getInstance()->getDailyTime(),
              eng::Engine::getInstance().getClock().dayOfMonth());
}

TEST_F(MapViewTest, ChecksDoNotRunWhenTheMapWasLeftEarlier) {
    open();
    // Stop 1 is the current one, so the map is left after about half a second, well before the
    // checks are due at 1.5 s.
    ASSERT_TRUE(game->tapNode(child("step", 1)));
    game->advance(2);
    EXPECT_NE(scene(), SCENE_MAP);
    EXPECT_EQ(DailyManager::getInstance()->getDailyTime(), 0);
    EXPECT_FALSE(game->settings().has("dailyTime"));
    // Nor did the rating check count this visit: the prompt still comes on the third check.
    PingFenManager* rating = PingFenManager::getInstance();
    // These calls count as checks themselves. Had the map made one as well, the second call here
    // would already return true.
    EXPECT_FALSE(rating->check_add_pingfen());
    EXPECT_FALSE(rating->check_add_pingfen());
    EXPECT_TRUE(rating->check_add_pingfen());
}

}  // namespace
