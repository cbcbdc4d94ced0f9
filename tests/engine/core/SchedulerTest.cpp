/*
 * Pins down when timers fire and in what order the engine does its work within a frame. The
 * harness steps the engine in frames of 1/60 s, and the callbacks append to local lists that are
 * then compared with the exact expected sequence. Inside a frame actions come first, then timers,
 * then frame hooks, and nodes left only to the release pool are gone by the frame's end. Several
 * tests change the lists of targets from within a callback, because work added there must wait for
 * the next frame without disturbing what is already due.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/base/WeakPtr.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"

using namespace eng;

namespace {

// Gives each test a running engine and one node already in the scene, so that its timers count
// from the next frame.
class SchedulerTiming : public ::testing::Test {
  protected:
    void SetUp() override {
        node = Node::create();
        harness.scene()->addChild(node);
    }
    uint64_t frame() const { return Engine::getInstance().getFrameCount(); }

    EngineHarness harness;
    Node* node = nullptr;
};

TEST_F(SchedulerTiming, FiringFramesForIntervalRepeatAndDelay) {
    struct Case {
        std::string name;
        float interval;
        unsigned repeat;
        float delay;
        float runFor;
        std::vector<uint64_t> frames;  // counted from scheduling
    };
    // At 60 frames a second 0.05 s is 3 frames and 0.1 s is 6. A repeat of 2 means three runs, at
    // 6, 12 and 18. A delay of 0.5 s puts the first run at frame 30, and the interval applies only
    // after it, giving 36. In the last case frame 2 ends at 33 ms, so the runs due at 20 and 30 ms
    // both happen in it, and the fourth and last run follows in frame 3.
    const std::vector<Case> cases = {
        {"every frame", 0, Node::kRepeatForever, 0, 0.05f, {1, 2, 3}},
        {"0.05 s ticks: the first one interval after scheduling",
         0.05f,
         Node::kRepeatForever,
         0,
         0.2f,
         {3, 6, 9, 12}},
        {"repeat counts extra runs", 0.1f, 2, 0, 1, {6, 12, 18}},
        {"delay then interval", 0.1f, 1, 0.5f, 1, {30, 36}},
        {"once after a delay", 0, 0, 0.3f, 1, {18}},
        {"catch up: two runs in one long frame", 0.01f, 3, 0, 0.07f, {1, 2, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case keeps the shared key from replacing another case's timer.
        Node* target = Node::create();
        harness.scene()->addChild(target);
        std::vector<uint64_t> fired;
        const uint64_t start = frame();
        target->schedule([&](float) { fired.push_back(frame() - start); }, c.interval, c.repeat,
                         c.delay, "k");
        harness.advance(c.runFor);
        EXPECT_EQ(fired, c.frames);
        // Some of these timers repeat forever and refer to this iteration's locals, so they must
        // go before the locals do.
        target->removeFromParent();
    }
}

TEST_F(SchedulerTiming, TenTicksOfFiftyMillisecondsTakeHalfASecond) {
    int ticks = 0;
    node->schedule(
        [&](float dt) {
            ++ticks;
            // The callback receives the timer's interval, not the 1/60 s of the frame it runs in.
            EXPECT_FLOAT_EQ(dt, 0.05f);
        },
        0.05f, "tick");
    harness.advance(0.5f);
    EXPECT_EQ(ticks, 10);
}

// Actions step before timers inside a frame; a timer scheduled from an action's callback, or
// whose node enters the scene there, still counts time from the next frame, as an action would.
TEST_F(SchedulerTiming, TimersStartedFromAnActionCallbackWaitForTheNextFrame) {
    Node* off = Node::create();
    // The retain keeps the node alive while it has no parent, both before it joins the scene and
    // after it is removed; the release at the end balances it.
    off->retain();
    std::vector<uint64_t> fired;
    uint64_t startedIn = 0;
    node->runAction(CallFunc::create([&] {
        startedIn = frame();
        node->scheduleOnce([&](float) { fired.push_back(frame() - startedIn); }, 0.1f, "once");
        off->schedule([&](float) { fired.push_back(frame() - startedIn); }, 0.05f, 0, 0, "tick");
        harness.scene()->addChild(off);
    }));
    harness.advance(0.5f);
    EXPECT_EQ(startedIn, 1u);
    // 0.05 s and 0.1 s take 3 and 6 frames after the one that started them. Counting the starting
    // frame as well would give 2 and 5.
    EXPECT_EQ(fired, (std::vector<uint64_t>{3, 6}));
    off->removeFromParent();
    off->release();
}

TEST_F(SchedulerTiming, ReschedulingAKeyReplacesItsTimer) {
    std::vector<std::string> fired;
    node->schedule([&](float) { fired.push_back("old"); }, 0.1f, "k");
    // The old timer is now one frame short of its 6, so it would fire in the next frames if the
    // new one did not take its place and start counting from zero.
    harness.advanceFrames(5);
    node->schedule([&](float) { fired.push_back("new"); }, 0.1f, "k");
    harness.advanceFrames(6);
    EXPECT_EQ(fired, (std::vector<std::string>{"new"}));
    EXPECT_TRUE(node->isScheduled("k"));
    node->unschedule("k");
    EXPECT_FALSE(node->isScheduled("k"));
}

TEST_F(SchedulerTiming, ATimerMayReplaceOrCancelItselfFromItsCallback) {
    int first = 0, second = 0;
    // One frame of about 16 ms holds many runs of a 1 ms timer. The first run replaces the timer,
    // so the remaining runs must be dropped and first stays at 1.
    node->schedule(
        [&](float) {
            ++first;
            node->schedule([&](float) { ++second; }, 0.01f, "k");  // replaced mid-catch-up
        },
        0.001f, "k");
    harness.advanceFrames(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);  // a timer scheduled in a frame counts from the next
    harness.advanceFrames(1);
    EXPECT_EQ(second, 1);
    node->schedule(
        [&](float) {
            // The timer removes itself while its callback is still running, and the callback goes
            // on to use its captures afterwards, so they have to stay valid until it returns.
            node->unscheduleAllCallbacks();
            ++first;
        },
        0, "k");
    harness.advanceFrames(3);
    EXPECT_EQ(first, 2);
}

TEST_F(SchedulerTiming, PausedWithTheNodeAndWaitingWhileOffTheScene) {
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.05f, "tick");
    // Two of the three frames needed for a tick are counted before the pause. The one frame after
    // resume completes it; counting the paused second would give about 20 more ticks.
    harness.advanceFrames(2);
    node->pause();
    harness.advance(1);
    EXPECT_EQ(ticks, 0);
    node->resume();
    harness.advanceFrames(1);  // no catching up for the paused second
    EXPECT_EQ(ticks, 1);
    Node* off = Node::create();
    off->retain();
    int offTicks = 0;
    off->schedule([&](float) { ++offTicks; }, 0.05f, "tick");
    harness.advance(1);
    EXPECT_EQ(offTicks, 0);
    harness.scene()->addChild(off);
    harness.advanceFrames(3);
    EXPECT_EQ(offTicks, 1);
    off->removeFromParent();
    // Leaving the scene drops the node's timers, even though the retain keeps the node itself
    // alive.
    EXPECT_FALSE(off->isScheduled("tick"));
    off->release();
}

TEST(FrameLoop, OrderInsideAFrameAndStopStart) {
    EngineHarness harness;
    Engine& engine = Engine::getInstance();
    std::vector<std::string> order;
    Node* node = Node::create();
    harness.scene()->addChild(node);
    engine.addFrameHook([&] { order.push_back("hook"); });
    engine.setRenderHook([&](Scene*) { order.push_back("render"); });
    node->schedule([&](float) { order.push_back("timer"); }, 0, "t");
    node->runAction(CallFunc::create([&] { order.push_back("action"); }));
    // This node has no parent and is held by the release pool alone, so the weak pointer turns
    // null once the pool is drained. The hook below still finds it, which places the draining
    // after the frame hooks.
    WeakPtr<Node> pooled = Node::create();
    engine.addFrameHook([&] { order.push_back(pooled ? "pool full" : "pool drained"); });
    harness.advanceFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"action", "timer", "hook", "pool full", "render"}));
    EXPECT_FALSE(pooled);
    order.clear();
    engine.stop();
    // A whole second passes while the engine is stopped. It must add neither frames nor time: the
    // total at the end is 2/60 s, from the two frames that ran.
    harness.advance(1);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(engine.getFrameCount(), 1u);
    engine.start();
    harness.advanceFrames(1);
    EXPECT_EQ(engine.getFrameCount(), 2u);
    EXPECT_NEAR(engine.getTotalTime(), 2.0 / 60, 1e-6);
}

// A hook registered by a hook while the hooks run (which may grow their list) runs from the next
// frame, and the running hook's captures stay valid through the growth.
TEST(FrameLoop, AHookAddedByAHookRunsFromTheNextFrame) {
    EngineHarness harness;
    Engine& engine = Engine::getInstance();
    std::vector<std::string> order;
    int added = 0;
    // The label is too long for the usual inline string buffer, so its text lives on the heap. It
    // is read again after 64 hooks were added, which would fail if growing the list had destroyed
    // the running closure.
    engine.addFrameHook([&, label = std::string(40, 'a')] {
        order.push_back(label.substr(0, 1));
        for (int i = 0; i < 64 && added < 64; ++i, ++added)
            engine.addFrameHook([&order, i] {
                if (i == 0)
                    order.push_back("b");
            });
        order.push_back(label.substr(1, 1));
    });
    harness.advanceFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a"}));
    harness.advanceFrames(1);
    // The counter has reached 64, so the second frame adds nothing. The first hook logs its two
    // letters again, and of the added hooks only number 0 logs.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a", "a", "a", "b"}));
}

// Removing nodes leaves the others' order (first use) as it was, and a target used again after
// all of its actions or timers went comes last, as a new one would.
TEST(FrameLoop, RemovedNodesLeaveTheOthersInOrderOfFirstUse) {
    EngineHarness harness;
    Engine& engine = Engine::getInstance();
    std::vector<std::string> order;
    std::vector<Node*> nodes;
    for (int i = 0; i < 6; ++i) {
        Node* node = Node::create();
        harness.scene()->addChild(node);
        const std::string name = std::to_string(i);
        // The 100 s action outlasts the test and so holds the node's place in the action list.
        node->runAction(DelayTime::create(100));
        node->schedule([&order, name](float) { order.push_back("t" + name); }, 0, "t");
        auto* listener = TouchListener::create();
        listener->onTouchBegan = [&order, name](Touch*, Event*) {
            order.push_back("touch" + name);
            return false;
        };
        engine.getTouchDispatcher().addListenerWithSceneGraphPriority(listener, node);
        nodes.push_back(node);
    }
    harness.advanceFrames(1);
    for (int i : {1, 3, 4})
        nodes[static_cast<size_t>(i)]->removeFromParent();
    // With no action or timer left, node 0 loses its place, and the new ones put it behind 2 and
    // 5.
    nodes[0]->stopAllActions();
    nodes[0]->unscheduleAllCallbacks();
    nodes[0]->runAction(DelayTime::create(100));
    nodes[0]->schedule([&order](float) { order.push_back("t0"); }, 0, "t");
    harness.advanceFrames(1);  // the nodes go with the release pool
    order.clear();
    // The actions are started in the order 0, 5, 2 but must run as 2, 5, 0, since the target's
    // place in the list decides and not the moment an action is added.
    for (int i : {0, 5, 2}) {
        const std::string name = std::to_string(i);
        nodes[static_cast<size_t>(i)]->runAction(
            CallFunc::create([&order, name] { order.push_back("a" + name); }));
    }
    harness.advanceFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a2", "a5", "a0", "t2", "t5", "t0"}));
    EXPECT_EQ(engine.getActionManager().getNumberOfRunningActions(), 3u);
    EXPECT_EQ(engine.getScheduler().getTimerCount(), 3u);
    EXPECT_EQ(engine.getTouchDispatcher().getListenerCount(), 3u);
    order.clear();
    engine.getTouchDispatcher().touchBegan(1, Vec2(0, 0));
    // Touches go to the node added to the scene last first, so restarting node 0's actions does
    // not matter here. Each listener returns false, which passes the touch on to the next.
    EXPECT_EQ(order, (std::vector<std::string>{"touch5", "touch2", "touch0"}));
}

// A callback that starts many targets moves the lists the frame walks: the rest of the frame
// still steps what was due, and what was added waits for the next frame.
TEST(FrameLoop, TargetsAddedFromACallbackMoveNothingThatIsDue) {
    EngineHarness harness;
    std::vector<std::string> order;
    // The text is captured by value because the action runs long after this helper has returned.
    auto log = [&order](const std::string& what) {
        return CallFunc::create([&order, what] { order.push_back(what); });
    };
    Node* a = Node::create();
    Node* b = Node::create();
    harness.scene()->addChild(a);
    harness.scene()->addChild(b);
    a->runAction(CallFunc::create([&] {
        for (int i = 0; i < 64; ++i) {
            Node* added = Node::create();
            harness.scene()->addChild(added);
            added->runAction(log("new"));
            added->schedule([&order](float) { order.push_back("new timer"); }, 0, "t");
        }
        for (int i = 0; i < 8; ++i)
            a->runAction(log("a later"));
        a->schedule([&order](float) { order.push_back("a timer"); }, 0, "t");
    }));
    a->runAction(log("a"));
    b->runAction(log("b"));
    b->schedule([&order](float) { order.push_back("b timer"); }, 0, "t");
    harness.advanceFrames(1);
    // Both the second action of a and the work of b were due before the callback ran, so they
    // still happen in this frame, and nothing added by the callback does.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "b timer"}));
    order.clear();
    harness.advanceFrames(1);
    // Node a kept its place as the first action target, so its 8 new actions precede those of the
    // 64 nodes. Among the timers b was there first, and a scheduled its own after the loop, so it
    // comes last.
    std::vector<std::string> expected(8, "a later");
    expected.insert(expected.end(), 64, "new");
    expected.push_back("b timer");
    expected.insert(expected.end(), 64, "new timer");
    expected.push_back("a timer");
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Engine::getInstance().getActionManager().getNumberOfRunningActions(), 0u);
}

// Nodes destroyed in the middle of a frame by another's callback, before and after their own
// turn, are never touched again; the survivors still find their own actions and timers once the
// lists are compacted.
TEST(FrameLoop, NodesDestroyedMidFrameLeaveTheSurvivorsTheirOwn) {
    EngineHarness harness;
    Engine& engine = Engine::getInstance();
    std::vector<Node*> nodes;
    std::vector<WeakPtr<Node>> weak;
    int fired = 0;
    for (int i = 0; i < 10; ++i) {
        Node* node = Node::create();
        harness.scene()->addChild(node);
        // The tag equals the node's index, so a lookup that landed on another node's entry after
        // compaction would be noticed.
        node->runAction(DelayTime::create(100))->setTag(i);
        node->schedule([&fired](float) { ++fired; }, 0, "t");
        nodes.push_back(node);
        weak.emplace_back(node);
    }
    // Node 5's action and timer remove nodes on both sides of it.
    nodes[5]->runAction(CallFunc::create([&] {
        // Nodes 1 and 2 have had their turn in this frame, node 8 has not. The timer below does
        // the same with 3 and 4 before it and 9 after it.
        for (int i : {1, 2, 8})
            nodes[static_cast<size_t>(i)]->removeFromParent();
    }));
    nodes[5]->schedule(
        [&](float) {
            for (int i : {3, 4, 9})
                nodes[static_cast<size_t>(i)]->removeFromParent();
        },
        0, 0, 0, "remover");
    harness.advanceFrames(2);
    for (int i : {1, 2, 3, 4, 8, 9})
        EXPECT_FALSE(weak[static_cast<size_t>(i)]) << i;
    // Nodes 0, 5, 6 and 7 are left, each with its long delay and its repeating timer; node 5's
    // remover ran once and is gone.
    EXPECT_EQ(engine.getActionManager().getNumberOfRunningActions(), 4u);
    EXPECT_EQ(engine.getScheduler().getTimerCount(), 4u);
    for (int i : {0, 5, 6, 7}) {
        Node* node = nodes[static_cast<size_t>(i)];
        ASSERT_NE(node->getActionByTag(i), nullptr) << i;
        EXPECT_TRUE(node->isScheduled("t")) << i;
    }
    nodes[6]->stopActionByTag(6);
    nodes[7]->unschedule("t");
    EXPECT_EQ(nodes[6]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(nodes[7]->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(nodes[7]->isScheduled("t"));
    EXPECT_TRUE(nodes[0]->isScheduled("t"));
    fired = 0;
    harness.advanceFrames(1);
    // Nodes 0, 5 and 6 still tick. Stopping the action of 6 leaves its timer alone, and 7 has lost
    // its timer.
    EXPECT_EQ(fired, 3);
}

TEST(FrameLoop, PurgeRunsItsHooks) {
    EngineHarness harness;
    int purged = 0;
    Engine::getInstance().addPurgeHook([&] { ++purged; });
    Engine::getInstance().purgeCaches();
    EXPECT_EQ(purged, 1);
}

TEST(FrameLoop, HttpCompletionsArriveInTheFrameAfterTheAnswer) {
    EngineHarness harness;
    auto transport = std::make_unique<ScriptedHttpTransport>();
    // The transport is moved into the client, which the engine then owns, so this plain pointer is
    // kept to script the answer and is valid as long as that client exists.
    ScriptedHttpTransport* scripted = transport.get();
    Engine::getInstance().setHttpClient(std::make_unique<HttpClient>(std::move(transport)));
    std::vector<std::string> bodies;
    Engine::getInstance().getHttpClient().send(
        {"http://example.invalid/a", "a"},
        [&](HttpClient&, const HttpResponse& r) { bodies.push_back(r.body); });
    ASSERT_TRUE(scripted->respondTo("a", 200, "ok"));
    // Answering a request does not call back at once; the completion waits for the frame loop to
    // deliver it.
    EXPECT_TRUE(bodies.empty());
    harness.advanceFrames(1);
    EXPECT_EQ(bodies, (std::vector<std::string>{"ok"}));
}

}  // namespace
