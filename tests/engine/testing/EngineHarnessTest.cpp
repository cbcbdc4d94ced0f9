/*
 * Tests the harness that other engine tests drive the engine with: stepping frames, setting up the
 * window, finding and touching nodes, and collecting asset errors. The tests build a harness on
 * the stack and then reach the same engine through the harness or through Engine::getInstance().
 * Touch tests register a listener first, let the harness send the touch, and compare what the
 * listener recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Settings.h"
#include "engine/testing/EngineHarness.h"

using namespace eng;

namespace {

TEST(EngineHarness, AdvanceRunsWholeFramesOfTheFrameInterval) {
    EngineHarness harness;
    struct Case {
        float seconds;
        int frames;
    };
    // A part of a frame counts as a whole one: 0.31 s is 18.6 frames at 60 per second and runs 19,
    // 1.44 s is 86.4 and runs 87. 0.3f lies slightly above 0.3, yet must still give 18.
    for (const Case& c :
         {Case{0.3f, 18}, Case{0.31f, 19}, Case{1.0f / 60, 1}, Case{0, 0}, Case{1.44f, 87}}) {
        EXPECT_EQ(harness.advance(c.seconds), c.frames) << c.seconds;
    }
}

TEST(EngineHarness, WindowSafeAreaAndSettingsDirectory) {
    EngineHarness::Options options;
    options.window = Size(720, 1280);
    options.safeArea = Rect(0, 40, 720, 1200);
    std::string dir;
    {
        EngineHarness harness(options);
        dir = harness.directory();
        EXPECT_EQ(Engine::getInstance().getWindow().getSize(), Size(720, 1280));
        EXPECT_EQ(Engine::getInstance().getWindow().getSafeArea(), Rect(0, 40, 720, 1200));
        EXPECT_EQ(harness.scene()->getContentSize(), Size(720, 1280));
        harness.settings().setInt("k", 3);
        // An empty path would not exist either, so without this the check after the block could
        // pass for nothing.
        EXPECT_FALSE(dir.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir));  // a fresh directory goes with its harness
}

TEST(EngineHarness, TapsNodesByPathAtTheirWorldCentre) {
    EngineHarness harness;
    Node* panel = Node::create();
    panel->setName("panel");
    panel->setPosition(100, 200);
    panel->setScale(2);
    Node* button = Node::create();
    button->setName("ok");
    button->setContentSize(Size(30, 10));
    button->setPosition(10, 10);
    panel->addChild(button);
    harness.scene()->addChild(panel);
    std::vector<Vec2> at;
    TouchListener* l = TouchListener::create();
    // The callback does not test whether the touch hit the button, so only the recorded point
    // shows where the tap went.
    l->onTouchBegan = [&](Touch* t, Event*) {
        at.push_back(t->getLocation());
        return true;
    };
    Engine::getInstance().getTouchDispatcher().addListenerWithSceneGraphPriority(l, button);
    EXPECT_EQ(harness.find("panel/ok"), button);
    EXPECT_EQ(harness.find("panel/missing"), nullptr);
    EXPECT_EQ(EngineHarness::pathOf(button), "panel/ok");
    EXPECT_TRUE(harness.tapNode("panel/ok"));
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], Vec2(150, 230));  // (100 + 2 * (10 + 15), 200 + 2 * (10 + 5))
}

TEST(EngineHarness, DragVisitsEveryWaypointOneMovePerFrame) {
    EngineHarness harness;
    std::vector<std::pair<uint64_t, Vec2>> moves;
    TouchListener* l = TouchListener::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        moves.emplace_back(Engine::getInstance().getFrameCount(), t->getLocation());
    };
    Vec2 endedAt;
    l->onTouchEnded = [&](Touch* t, Event*) { endedAt = t->getLocation(); };
    Engine::getInstance().getTouchDispatcher().addListenerWithFixedPriority(l, -1);
    harness.drag({{0, 0}, {100, 0}, {100, 50}}, 0.1f);
    ASSERT_EQ(moves.size(), 6u);
    // 0.1 s is six frames, shared equally by the two legs although one is twice as long: the
    // corner is reached at the third move, the end at the sixth.
    EXPECT_EQ(moves[2].second, Vec2(100, 0));
    EXPECT_EQ(moves[5].second, Vec2(100, 50));
    EXPECT_EQ(moves[0].first, 1u);
    EXPECT_EQ(moves[5].first, 6u);
    EXPECT_EQ(endedAt, Vec2(100, 50));
}

TEST(EngineHarness, ReportsAssetLogLines) {
    EngineHarness harness;
    ENG_LOGE(kAssetLogTag, "missing picture %s", "x.png");
    ENG_LOGE("other", "not an asset line");
    // Only the line with the asset tag is reported, as its formatted text.
    EXPECT_EQ(harness.assetErrors(), (std::vector<std::string>{"missing picture x.png"}));
    // The line logged on purpose above has to go first, or the next check would find it.
    harness.log().clear();
    harness.expectNoAssetErrors();
}

}  // namespace
