// Frames and teardown of trees of 1,000 / 10,000 / 100,000 nodes, a third of them animated by
// repeating actions and a tenth with timers, as screens' layouts are: the per-node and
// per-action costs should stay flat across the sweep.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/WeakPtr.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace eng;

namespace {

FiniteTimeAction* cycle(int i, int* fired) {
    switch (i % 4) {
        case 0:
            return Sequence::create(
                {MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0})});
        case 1:
            return Sequence::create({ScaleTo::create(0.3f, 1.2f), ScaleTo::create(0.3f, 1.0f)});
        case 2:
            return Sequence::create({FadeTo::create(0.4f, 100), FadeTo::create(0.4f, 255)});
        default:
            return Sequence::create({RotateBy::create(0.2f, 20), DelayTime::create(0.05f),
                                     CallFunc::create([fired] { ++*fired; })});
    }
}

// A screen of `count` nodes under one layer: groups of nine three levels deep, every third node
// animated, every tenth with a timer, every twentieth with a touch listener.
Layer* buildScreen(Scene* scene, int count, int* fired) {
    Layer* screen = Layer::create();
    scene->addChild(screen);
    Node* group = nullptr;
    for (int i = 0; i < count - 1; ++i) {
        Node* node = Node::create();
        node->setContentSize(Size(40, 40));
        node->setPosition(static_cast<float>(i * 7 % 680), static_cast<float>(i * 13 % 1024));
        if (i % 9 == 0 || !group) {
            screen->addChild(node, i % 3 - 1);
            group = node;
        } else {
            group->addChild(node);
        }
        if (i % 3 == 0)
            node->runAction(RepeatForever::create(static_cast<ActionInterval*>(cycle(i, fired))));
        if (i % 10 == 1)
            node->schedule([fired](float) { ++*fired; }, i % 20 == 1 ? 0.05f : 0.0f,
                           "bench" + std::to_string(i));
        if (i % 20 == 2) {
            auto* listener = TouchListener::create();
            listener->onTouchBegan = [](Touch*, Event*) { return false; };
            Engine::getInstance().getTouchDispatcher().addListenerWithSceneGraphPriority(listener,
                                                                                         node);
        }
    }
    return screen;
}

// Seconds of CPU time per node and per action (printed with an SI prefix: 20n is 20 ns).
void setCounters(benchmark::State& state, double nodes, double actions) {
    const auto perItem =
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["per_node"] = benchmark::Counter(nodes, perItem);
    state.counters["per_action"] = benchmark::Counter(actions, perItem);
    state.counters["actions"] = actions;
}

// Frames of a built screen, drawn into a 680 x 1024 target after each step when `drawn`.
void frames(benchmark::State& state, bool drawn) {
    Engine& engine = Engine::getInstance();
    Scene* scene = Scene::create();
    engine.runWithScene(scene);
    int fired = 0;
    Layer* screen = buildScreen(scene, static_cast<int>(state.range(0)), &fired);
    Renderer renderer(680, 1024);
    engine.stepFrame();  // first steps start every action
    const double actions =
        static_cast<double>(engine.getActionManager().getNumberOfRunningActions());
    for (auto _ : state) {
        engine.stepFrame();
        if (drawn) {
            renderer.clear();
            renderer.render(scene);
        }
    }
    benchmark::DoNotOptimize(fired);
    setCounters(state, static_cast<double>(state.range(0)), actions);
    scene->removeChild(screen);
    engine.stepFrame();
}

void BM_Frame(benchmark::State& state) {
    frames(state, false);
}
BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FrameDrawn(benchmark::State& state) {
    frames(state, true);
}
BENCHMARK(BM_FrameDrawn)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Removing the whole screen (cleanup of every action, timer and listener, then the nodes' end),
// timed alone; building it again is left out.
void BM_Teardown(benchmark::State& state) {
    Engine& engine = Engine::getInstance();
    Scene* scene = Scene::create();
    engine.runWithScene(scene);
    int fired = 0;
    double actions = 0;
    double seconds = 0;
    for (auto _ : state) {
        Layer* screen = buildScreen(scene, static_cast<int>(state.range(0)), &fired);
        engine.stepFrame();
        actions = static_cast<double>(engine.getActionManager().getNumberOfRunningActions());
        auto start = std::chrono::steady_clock::now();
        scene->removeChild(screen);
        engine.stepFrame();  // the release pool drains: the nodes go
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        seconds += took;
    }
    benchmark::DoNotOptimize(fired);
    // Rate counters divide by CPU time, which here includes the building: divide by hand.
    const double iterations = static_cast<double>(state.iterations());
    state.counters["per_node"] = seconds / (iterations * static_cast<double>(state.range(0)));
    state.counters["per_action"] = actions > 0 ? seconds / (iterations * actions) : 0;
    state.counters["actions"] = actions;
}
BENCHMARK(BM_Teardown)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
