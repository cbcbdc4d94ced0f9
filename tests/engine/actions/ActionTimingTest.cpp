/*
 * Steps the engine one frame at a time and checks in which frame actions finish and what they
 * leave on their node. A test gives a node an action, usually with a CallFunc that records a frame
 * number or a count, advances the harness by a chosen number of frames and compares the result
 * with the duration at 60 frames a second. A table drives the basic check through many kinds of
 * action, started both between frames and during one. The later tests cover time carried over
 * between repeats, stopping, pausing, leaving the scene and the order of callbacks. Frame numbers
 * come from the shared engine's running count, so tests compare differences from a start value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseBackIn.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/EaseElasticOut.h"
#include "engine/actions/EaseExponentialOut.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/JumpTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Place.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/TintTo.h"
#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/EngineHarness.h"

using namespace eng;

namespace {

// Gives a test its own harness and a node already in the scene, so an action run on the node
// starts with the next frame.
class ActionTiming : public ::testing::Test {
  protected:
    // The node has to be in the scene: actions on a detached node keep waiting and take no steps.
    void SetUp() override {
        node = Node::create();
        harness.scene()->addChild(node);
    }
    // Inside a callback the count already includes the frame in progress: an instant action
    // started after frame 100 reads 101.
    uint64_t frame() const { return Engine::getInstance().getFrameCount(); }
    // Runs frames until the node has no action left; the frame count of the last one.
    int runToEnd(int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            harness.advanceFrames(1);
            if (node->getNumberOfRunningActions() == 0)
                return i;
        }
        return -1;
    }

    EngineHarness harness;
    // A plain pointer, kept alive by the scene that SetUp adds it to. A test that takes the node
    // out of the scene and still reads it must hold a reference of its own.
    Node* node = nullptr;
};

// One row of the table. It holds functions instead of a finished action because a row is played
// twice, and each run needs a new node and a new action. setUp and check may be null, so callers
// test them first.
struct TimingCase {
    std::string name;
    std::function<void(Node*)> setUp;
    // Builds a new action per call; the test puts it in a Sequence ahead of the callback that
    // records the end.
    std::function<FiniteTimeAction*()> make;
    int frames;  // frames at 60 fps until done, counted from the first step
    std::function<void(Node*)> check;
};

// Rows with an absolute target compare with EXPECT_EQ, because the last step must land on the
// target itself and not on a sum of rounded steps. Moves, turns and scalings by an amount get a
// float tolerance. Frames are seconds times 60, so 0.3 s is 18, while instant actions take 1: they
// run at the first step, not in runAction.
std::vector<TimingCase> timingCases() {
    return {
        {"MoveTo", [](Node* n) { n->setPosition(5, 5); },
         [] {
             return MoveTo::create(0.3f, {100, 50});
         },
         18, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 50)); }},
        {"MoveBy", [](Node* n) { n->setPosition(5, 5); },
         [] {
             return MoveBy::create(0.3f, {10, -20});
         },
         18,
         [](Node* n) {
             // Relative to the start set above: 5 + 10 = 15 and 5 - 20 = -15.
             EXPECT_NEAR(n->getPositionX(), 15, 1e-4);
             EXPECT_NEAR(n->getPositionY(), -15, 1e-4);
         }},
        {"ScaleTo uniform", [](Node* n) { n->setScale(0); },
         [] { return ScaleTo::create(0.3f, 2); }, 18,
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 2);
             EXPECT_EQ(n->getScaleY(), 2);
         }},
        {"ScaleTo per axis", nullptr, [] { return ScaleTo::create(0.5f, 2, -3); }, 30,
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 2);
             // Starting from 1, the y scale passes through 0 on the way, and the sign must survive
             // to the end.
             EXPECT_EQ(n->getScaleY(), -3);
         }},
        {"ScaleBy", [](Node* n) { n->setScale(1.5f); }, [] { return ScaleBy::create(0.3f, 2); }, 18,
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScale(), 3); }},
        {"ScaleBy per axis", nullptr, [] { return ScaleBy::create(0.3f, 2, 0.5f); }, 18,
         [](Node* n) {
             // With no setUp the scale starts at 1, so the factors themselves are the result.
             EXPECT_FLOAT_EQ(n->getScaleX(), 2);
             EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
         }},
        {"RotateTo", [](Node* n) { n->setRotation(-20); },
         [] { return RotateTo::create(0.3f, 20); }, 18,
         [](Node* n) { EXPECT_EQ(n->getRotation(), 20); }},
        {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(1.0f, 90); },
         60, [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 100); }},
        {"JumpTo", nullptr,
         [] {
             return JumpTo::create(0.3f, {100, 0}, 50, 2);
         },
         18, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 0)); }},
        {"JumpBy", [](Node* n) { n->setPosition(1, 2); },
         [] {
             return JumpBy::create(0.3f, {0, 10}, 40, 3);
         },
         18,
         [](Node* n) {
             // Only the offset is left at the end: x stays at 1 and y is 2 + 10 = 12. The hops
             // must come back down completely.
             EXPECT_NEAR(n->getPositionX(), 1, 1e-4);
             EXPECT_NEAR(n->getPositionY(), 12, 1e-4);
         }},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.3f); }, 18,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", nullptr, [] { return FadeOut::create(0.5f); }, 30,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeTo", [](Node* n) { n->setOpacity(1); }, [] { return FadeTo::create(0.3f, 254); }, 18,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 254); }},
        {"TintTo", nullptr, [] { return TintTo::create(0.3f, 166, 166, 166); }, 18,
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(166, 166, 166)); }},
        {"DelayTime", nullptr, [] { return DelayTime::create(0.3f); }, 18, nullptr},
        {"Sequence", nullptr,
         [] {
             // The parts' durations add up: 6 frames of delay and 12 of movement make 18.
             return Sequence::create({DelayTime::create(0.1f), MoveTo::create(0.2f, {3, 4})});
         },
         18, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(3, 4)); }},
        {"Spawn", nullptr,
         [] {
             // Lasts as long as its longest part, so the 0.1 s delay does not shorten the 18
             // frames of the fade.
             return Spawn::create({DelayTime::create(0.1f), FadeTo::create(0.3f, 7)});
         },
         18, [](Node* n) { EXPECT_EQ(n->getOpacity(), 7); }},
        {"Repeat", nullptr, [] { return Repeat::create(RotateBy::create(0.1f, 10), 3); }, 18,
         [](Node* n) { EXPECT_NEAR(n->getRotation(), 30, 1e-3); }},
        {"EaseBackOut", [](Node* n) { n->setScale(0); },
         [] { return EaseBackOut::create(ScaleTo::create(0.5f, 1.25f)); }, 30,
         [](Node* n) { EXPECT_EQ(n->getScale(), 1.25f); }},
        {"EaseBackIn", nullptr, [] { return EaseBackIn::create(ScaleTo::create(0.5f, 0)); }, 30,
         [](Node* n) { EXPECT_EQ(n->getScale(), 0); }},
        {"EaseElasticOut", nullptr,
         [] {
             // An elastic curve swings around its target, yet the final step has to leave the node
             // exactly on it.
             return EaseElasticOut::create(MoveTo::create(0.3f, {9, 9}), 0.4f);
         },
         18, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(9, 9)); }},
        {"EaseExponentialOut", nullptr,
         [] {
             return EaseExponentialOut::create(MoveTo::create(0.3f, {-9, 9}));
         },
         18, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(-9, 9)); }},
        {"CallFunc", nullptr, [] { return CallFunc::create([] {}); }, 1, nullptr},
        {"Hide", nullptr, [] { return Hide::create(); }, 1,
         [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Show", [](Node* n) { n->setVisible(false); }, [] { return Show::create(); }, 1,
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"Place", nullptr,
         [] {
             return Place::create({7, 8});
         },
         1, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 8)); }},
    };
}

// Every action kind, started between frames and from inside a frame: the frame it completes
// in, its final value, and a trailing callback in the same frame.
TEST_F(ActionTiming, CompletionFrameAndFinalValueOfEveryKind) {
    for (const TimingCase& c : timingCases()) {
        // Both ways of starting must give the same length, because an action started during a
        // frame gets its first step in the next one.
        for (bool insideFrame : {false, true}) {
            SCOPED_TRACE(c.name +
                         (insideFrame ? " started inside a frame" : " started between frames"));
            // A new target per run, so that no position, scale or colour from an earlier row leaks
            // into this one.
            Node* target = Node::create();
            harness.scene()->addChild(target);
            if (c.setUp)
                c.setUp(target);
            uint64_t startedAfter = 0;
            uint64_t doneAt = 0;
            // Shared by both ways of starting. The counters are captured by reference, which holds
            // because the callbacks run in the advanceFrames calls below, before this scope ends.
            auto start = [&, target] {
                startedAfter = frame();
                // The callback takes no time of its own, so the sequence must reach it in the very
                // frame in which the tested action completes.
                target->runAction(
                    Sequence::create({c.make(), CallFunc::create([&] { doneAt = frame(); })}));
            };
            if (insideFrame) {
                // The scene's own callback makes the call to start happen in the middle of the
                // next frame.
                harness.scene()->runAction(CallFunc::create(start));
                harness.advanceFrames(1);
                EXPECT_EQ(startedAfter, frame());
                // Not stepped in the frame that started it.
                EXPECT_EQ(doneAt, 0u);
            } else {
                start();
            }
            // Two spare frames let an action that ends slightly late still record its frame, so
            // the failure shows by how much. They also check that the final value stays put
            // afterwards.
            harness.advanceFrames(c.frames + 2);
            // For a 0.3 s action started after frame 100, this expects 118.
            EXPECT_EQ(doneAt, startedAfter + static_cast<uint64_t>(c.frames));
            if (c.check)
                c.check(target);
            target->removeFromParent();
        }
    }
}

TEST_F(ActionTiming, ToActionsReadTheirStartAtTheFirstStep) {
    node->setPosition(0, 0);
    node->runAction(MoveTo::create(0.1f, {60, 0}));
    node->setPosition(30, 0);  // after runAction, before the first step
    harness.advanceFrames(3);  // half way
    // Half of the way from 30 to 60 is 45. Had the start been read in runAction, the node would
    // move from 0 and stand at 30.
    EXPECT_NEAR(node->getPositionX(), 45, 1e-3);
}

TEST_F(ActionTiming, FadeAndTintTruncateIntermediateValues) {
    node->setOpacity(0);
    node->setColor(Color3B(255, 255, 255));
    // Both last six frames, so the single frame below covers one sixth of the change.
    node->runAction(Spawn::create({FadeTo::create(0.1f, 100), TintTo::create(0.1f, 0, 100, 200)}));
    harness.advanceFrames(1);                             // t = 1/6
    // Rounding to the nearest value would give 17 here, and 246 for the blue below.
    EXPECT_EQ(node->getOpacity(), 16);                    // 16.67
    EXPECT_EQ(node->getColor(), Color3B(212, 229, 245));  // 212.5, 229.17, 245.83
}

// A frame is about 0.0167 s, so neither delay fits whole frames and the time left over from one
// run must count towards the next. If each run began on a new frame, the 0.01 s case would take
// 100 frames instead of 60, and the 0.04 s case 3 frames a run, 108 instead of 87.
TEST_F(ActionTiming, SequenceAndRepeatCarryFrameTimeOver) {
    struct Case {
        float delay;
        unsigned times;
        // The delay times the number of runs: 0.01 * 100 = 1.0 and 0.04 * 36 = 1.44.
        double endsAt;
    };
    for (const Case& c : {Case{0.01f, 100, 1.0}, Case{0.04f, 36, 1.44}}) {
        SCOPED_TRACE(c.times);
        Node* target = Node::create();
        harness.scene()->addChild(target);
        std::vector<uint64_t> calls;
        target->runAction(
            Repeat::create(Sequence::create({DelayTime::create(c.delay),
                                             CallFunc::create([&] { calls.push_back(frame()); })}),
                           c.times));
        const uint64_t start = frame();
        // The extra half second lets a repeat that falls behind still finish, so it fails on its
        // end frame, and one that runs too often shows in the count.
        harness.advance(static_cast<float>(c.endsAt) + 0.5f);
        // Must stop the test on failure, since front() and back() below need a vector that is not
        // empty. The first call is due in frame 1 for 0.01 s and in frame 3 for 0.04 s.
        ASSERT_EQ(calls.size(), c.times);
        // The first frame whose time reaches the end: 1.0 s is frame 60, 1.44 s frame 87 (1.45 s).
        EXPECT_EQ(calls.back() - start, static_cast<uint64_t>(std::ceil(c.endsAt * 60 - 1e-6)));
        // Several runs complete in one frame when the frame spans them.
        EXPECT_LE(calls.front() - start, 3u);
        target->removeFromParent();
    }
}

TEST_F(ActionTiming, ThirtySixStepsOfFortyMillisecondsInRepeatForeverKeepPace) {
    int count = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.04f), CallFunc::create([&] { ++count; })})));
    harness.advance(1.44f);
    // 36 * 0.04 s is exactly 1.44 s. Delays stretched to three whole frames would manage only 29
    // runs in 87 frames.
    EXPECT_EQ(count, 36);
}

// An inner action that uses no time leaves the frame's time unspent, so carrying it over as usual
// would repeat without end inside one frame. The repeat therefore has to stop at one run per
// frame.
TEST_F(ActionTiming, ZeroDurationInnerRunsOncePerFrameInRepeatForever) {
    int count = 0;
    node->runAction(RepeatForever::create(Sequence::create({CallFunc::create([&] { ++count; })})));
    harness.advanceFrames(5);
    EXPECT_EQ(count, 5);
}

// The first call comes with the first step, in frame 1. Later ones follow the end of a 0.1 s
// delay, at multiples of six frames counted from the start and not from that first call; frame 30
// ends the fifth delay and begins the sixth run.
TEST_F(ActionTiming, RepeatForeverWithCallbackThenDelayRunsAtOnceThenEveryPeriod) {
    std::vector<uint64_t> at;
    const uint64_t start = frame();
    node->runAction(RepeatForever::create(Sequence::create(
        {CallFunc::create([&] { at.push_back(frame() - start); }), DelayTime::create(0.1f)})));
    harness.advance(0.5f);
    EXPECT_EQ(at, (std::vector<uint64_t>{1, 6, 12, 18, 24, 30}));
}

// A repeated sequence of a move of 1 px a frame for six frames and a count, interrupted after
// its third frame: 30 frames in, where the move and the count stand.
TEST_F(ActionTiming, RepeatedSequenceHonoursStopsPausesAndExitsMidRun) {
    struct Interruption {
        std::string name;
        // at3 is called after the third frame and at9 after the ninth, both between frames.
        std::function<void(Node*, Action*repeat, Sequence*sequence)> at3, at9;
        // Expected after 30 frames. Uninterrupted, that is five runs of six frames: 30 px and a
        // count of 5. Six frames lost to a pause or to leaving the scene give 24 and 4. Stopping
        // the sequence alone loses frames 4 to 6, so 3 px plus four full runs give 27 and 4.
        float x;
        int count;
    };
    // Does nothing, so that both moments can be called without checking for an empty function.
    auto none = [](Node*, Action*, Sequence*) {};
    const std::vector<Interruption> cases = {
        {"none", none, none, 30, 5},
        {"repeat stopped by hand", [](Node*, Action* r, Sequence*) { r->stop(); }, none, 3, 0},
        // Its sequence alone stopped: the repeat starts it again when its run would have ended.
        {"sequence stopped by hand", [](Node*, Action*, Sequence* s) { s->stop(); }, none, 27, 4},
        {"node paused for six frames", [](Node* n, Action*, Sequence*) { n->pause(); },
         [](Node* n, Action*, Sequence*) { n->resume(); }, 24, 4},
        {"node out of the scene for six frames",
         [](Node* n, Action*, Sequence*) { n->removeFromParentAndCleanup(false); },
         [this](Node* n, Action*, Sequence*) { harness.scene()->addChild(n); }, 24, 4},
        {"actions stopped", [](Node* n, Action*, Sequence*) { n->stopAllActions(); }, none, 3, 0},
    };
    for (const Interruption& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the node alive in the case that takes it out of the scene for six frames.
        RefPtr<Node> target(Node::create());
        harness.scene()->addChild(target.get());
        int count = 0;
        // Plain pointers to the sequence and its repeat are enough, because no at9 function
        // touches either of them after at3 may have stopped them.
        Sequence* sequence =
            Sequence::create({MoveBy::create(0.1f, {6, 0}), CallFunc::create([&] { ++count; })});
        Action* repeat = target->runAction(RepeatForever::create(sequence));
        harness.advanceFrames(3);
        c.at3(target.get(), repeat, sequence);
        harness.advanceFrames(6);
        c.at9(target.get(), repeat, sequence);
        // Completes the 30 frames that the expected values are given for: 3 + 6 + 21.
        harness.advanceFrames(21);
        EXPECT_NEAR(target->getPositionX(), c.x, 1e-3);
        EXPECT_EQ(count, c.count);
        target->removeFromParent();
    }
}

// Past a thousand targets a frame notes and fetches ahead what each step reads: the
// steps themselves stay as in a small scene, a second repeat on one target included.
TEST_F(ActionTiming, RepeatedSequencesStepAlikeInALargeScene) {
    std::vector<RefPtr<Node>> targets;
    // Enough targets to pass the thousand mentioned above. One run lasts 0.15 s, nine frames, and
    // its zero-length last step puts the scale back to 1 in the frame that ends the run.
    for (int i = 0; i < 1100; ++i) {
        targets.emplace_back(Node::create());
        harness.scene()->addChild(targets.back().get());
        targets.back()->runAction(RepeatForever::create(Sequence::create(
            {MoveBy::create(0.1f, {6, 0}), ScaleTo::create(0.05f, 2.0f), ScaleTo::create(0, 1)})));
    }
    // This second repeat has a period of 0.05 s, three frames, out of step with the nine-frame run
    // on the same target.
    targets[5]->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.02f), RotateBy::create(0.03f, 30)})));
    harness.advanceFrames(40);  // four runs and the fifth's first move
    for (const RefPtr<Node>& target : {targets.front(), targets[5], targets.back()}) {
        // Four runs take 36 frames and move 24 px; the remaining four frames add 4.
        EXPECT_NEAR(target->getPositionX(), 28, 1e-3);
        EXPECT_EQ(target->getScaleX(), 1.0f);
    }
    EXPECT_NEAR(targets[5]->getRotation(), 390, 1e-3);  // thirteen turns, the next in its delay
    for (const RefPtr<Node>& target : targets)
        target->removeFromParent();
}

TEST_F(ActionTiming, CallbacksOfOneFrameRunInTimeOrder) {
    std::vector<std::string> order;
    // The name is copied into the callback, which runs after this helper has returned; the list is
    // captured by reference.
    auto mark = [&](const std::string& s) {
        return CallFunc::create([&order, s] { order.push_back(s); });
    };
    // Both delays together last 0.01 s, less than a frame, so all three marks fall due in the
    // first frame.
    node->runAction(Sequence::create(
        {mark("a"), DelayTime::create(0.005f), mark("b"), DelayTime::create(0.005f), mark("c")}));
    Node* other = Node::create();
    harness.scene()->addChild(other);
    // Due at once, ahead of b and c by time, yet it runs after them: time order holds within one
    // action, not across targets.
    other->runAction(mark("other"));
    harness.advanceFrames(1);
    // Targets in order of first use; inside one action its own order.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "other"}));
}

TEST_F(ActionTiming, ActionOnANodeOutsideTheSceneWaitsUntilItEnters) {
    Node* detached = Node::create();
    // Without a parent to hold it, the node needs this reference until the release at the end.
    detached->retain();
    bool done = false;
    detached->runAction(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { done = true; })}));
    harness.advance(1.0f);
    EXPECT_FALSE(done);
    // The action is kept waiting, not dropped.
    EXPECT_EQ(detached->getNumberOfRunningActions(), 1u);
    harness.scene()->addChild(detached);
    // The second spent outside counts for nothing: the 0.1 s delay still takes its full six frames
    // from here.
    harness.advanceFrames(5);
    EXPECT_FALSE(done);
    harness.advanceFrames(1);
    EXPECT_TRUE(done);
    detached->release();
}

TEST_F(ActionTiming, RemoveSelfEndsItsOwnSequenceInTheFrameItRuns) {
    // RemoveSelf takes the node from its parent, and the checks afterwards still read it.
    RefPtr<Node> keep(node);
    bool after = false;
    node->runAction(Sequence::create(
        {DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
    harness.advanceFrames(5);
    EXPECT_EQ(node->getParent(), harness.scene());
    harness.advanceFrames(1);
    EXPECT_EQ(node->getParent(), nullptr);
    // The last callback was due in the same frame, but removal clears the node's actions, so the
    // sequence must not go on to it.
    EXPECT_FALSE(after);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, StopByTagAndStopAll) {
    Action* a = node->runAction(MoveBy::create(1, {10, 0}));
    a->setTag(7);
    node->runAction(RotateBy::create(1, 10));
    EXPECT_EQ(node->getActionByTag(7), a);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Six frames would move the node 1 px if the stopped action were still running, while the turn
    // reaches about one degree.
    harness.advanceFrames(6);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_GT(node->getRotation(), 0);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The stop comes while the sequence and its repeat are in the middle of a step. Neither the next
// callback nor the nine remaining runs may follow.
TEST_F(ActionTiming, StoppingFromACallbackEndsTheRunAtOnce) {
    int after = 0;
    node->runAction(
        Repeat::create(Sequence::create({CallFunc::create([&] { node->stopAllActions(); }),
                                         CallFunc::create([&] { ++after; })}),
                       10));
    harness.advanceFrames(3);
    EXPECT_EQ(after, 0);
}

TEST_F(ActionTiming, PausedNodeSkipsTimeAndResumesWithoutCatchingUp) {
    bool done = false;
    node->runAction(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { done = true; })}));
    harness.advanceFrames(3);
    node->pause();
    harness.advance(1.0f);
    EXPECT_FALSE(done);
    node->resume();
    // Three frames before the pause and two after make five of the six needed. Catching up on the
    // paused second would have finished the delay already in the first of these.
    harness.advanceFrames(2);
    EXPECT_FALSE(done);
    harness.advanceFrames(1);
    EXPECT_TRUE(done);
}

TEST_F(ActionTiming, AnimateCyclesPicturesAndRestoresTheFirstWhenStopped) {
    Sprite* sprite = Sprite::create("a.png");
    harness.scene()->addChild(sprite);
    // Two pictures of 0.3 s make a loop of 36 frames.
    sprite->runAction(RepeatForever::create(Animate::create({"a.png", "b.png"}, 0.3f, 1)));
    std::vector<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        harness.advanceFrames(1);
        // Read after the frame has run, so seen[i] is the picture of frame i + 1.
        seen.push_back(sprite->getFile());
    }
    EXPECT_EQ(seen[0], "a.png");
    EXPECT_EQ(seen[16], "a.png");  // frame 17: 0.283 s
    EXPECT_EQ(seen[17], "b.png");  // frame 18: 0.3 s
    EXPECT_EQ(seen[35], "a.png");  // frame 36: 0.6 s, the next loop
    // Brings the total to 60 frames, 1.0 s, which is 0.4 s into the second loop. The second
    // picture is showing there, so the return to the first can be seen when the action stops.
    harness.advanceFrames(20);
    ASSERT_EQ(sprite->getFile(), "b.png");
    sprite->stopAllActions();
    EXPECT_EQ(sprite->getFile(), "a.png");
}

}  // namespace
