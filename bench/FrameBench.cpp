// One frame of a 1,000-node tree with 300 running actions and 100 timers.
#include <benchmark/benchmark.h>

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
#include "engine/core/ActionManager.h"
#include "engine/core/Engine.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace eng;

namespace {

constexpr int kNodes = 1000;
constexpr int kActions = 300;
constexpr int kTimers = 100;

void FrameOfThousandNodes(benchmark::State& state) {
    Engine& engine = Engine::getInstance();
    Scene* scene = Scene::create();
    engine.runWithScene(scene);
    // Ten layers of 99 nodes, three levels deep each, as a screen's layout would be.
    std::vector<Node*> nodes;
    while (static_cast<int>(nodes.size()) < kNodes - 10) {
        Layer* layer = Layer::create();
        scene->addChild(layer);
        Node* group = nullptr;
        for (int i = 0; i < 99 && static_cast<int>(nodes.size()) < kNodes - 10; ++i) {
            Node* node = Node::create();
            node->setContentSize(Size(40, 40));
            node->setPosition(static_cast<float>(i * 7 % 680), static_cast<float>(i * 13 % 1024));
            if (i % 9 == 0 || !group) {
                layer->addChild(node, i % 3 - 1);
                group = node;
            } else {
                group->addChild(node);
            }
            nodes.push_back(node);
        }
    }
    int fired = 0;
    for (int i = 0; i < kActions; ++i) {
        Node* node = nodes[static_cast<size_t>(i * 3) % nodes.size()];
        FiniteTimeAction* cycle = nullptr;
        switch (i % 4) {
            case 0:
                cycle = Sequence::create(
                    {MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0})});
                break;
            case 1:
                cycle =
                    Sequence::create({ScaleTo::create(0.3f, 1.2f), ScaleTo::create(0.3f, 1.0f)});
                break;
            case 2:
                cycle = Sequence::create({FadeTo::create(0.4f, 100), FadeTo::create(0.4f, 255)});
                break;
            default:
                cycle = Sequence::create({RotateBy::create(0.2f, 20), DelayTime::create(0.05f),
                                          CallFunc::create([&] { ++fired; })});
                break;
        }
        node->runAction(RepeatForever::create(static_cast<ActionInterval*>(cycle)));
    }
    for (int i = 0; i < kTimers; ++i) {
        Node* node = nodes[static_cast<size_t>(i * 7 + 1) % nodes.size()];
        node->schedule([&](float) { ++fired; }, i % 2 ? 0.05f : 0.0f, "bench" + std::to_string(i));
    }
    engine.stepFrame();  // first steps start every action
    for (auto _ : state) {
        engine.stepFrame();
    }
    benchmark::DoNotOptimize(fired);
    state.counters["per_node"] = benchmark::Counter(
        kNodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["actions"] =
        static_cast<double>(engine.getActionManager().getNumberOfRunningActions());
    scene->removeAllChildren();
}

BENCHMARK(FrameOfThousandNodes)->Unit(benchmark::kMicrosecond);

}  // namespace
