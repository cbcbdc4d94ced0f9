// A policy near 1 MiB in a 640-wide scroll area drawn with the real fonts: laying it out whole,
// a frame at the top and in the middle, which should cost what a short text costs, opening it
// as the policy viewer does (goal <= 8 ms) and scrolling it to its end while the rest is laid
// out over the frames (goal: no frame over 8 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/base/WeakPtr.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/ShapedTextMetrics.h"
#include "engine/ui/TextBox.h"

namespace {

const std::string& policy(size_t bytes) {
    static std::string text;
    if (text.size() != bytes) {
        const std::string paragraph =
            "Your progress is kept in the settings folder of the host. Delete that folder to "
            "start again; nothing you do in the game leaves the machine.\n";
        text.clear();
        while (text.size() + paragraph.size() <= bytes)
            text += paragraph;
    }
    return text;
}

void useRealFonts() {
    static bool done = false;
    if (!done) {
        eng::TextMetrics::setCurrent(std::make_unique<eng::ShapedTextMetrics>());
        done = true;
    }
}

void BM_LayOutPolicy(benchmark::State& state) {
    useRealFonts();
    const std::string& text = policy(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        eng::TextLayout layout = eng::TextMetrics::current().layout(text, 24, 640);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_LayOutPolicy)->Arg(1 << 10)->Arg(1000 << 10)->Unit(benchmark::kMillisecond);

// Frames of the scrolled policy; the first frame at each place makes its strips, the rest reuse.
void BM_PolicyFrame(benchmark::State& state) {
    useRealFonts();
    eng::RefPtr<eng::ScrollArea> area(eng::ScrollArea::create(eng::Size(640, 900)));
    eng::TextBox* box = eng::TextBox::create("", 24);
    box->setAnchorPoint(eng::Vec2(0, 0));
    box->setTextAreaSize(eng::Size(640, 0));
    box->setAdaptToContent(false);
    box->setString(policy(static_cast<size_t>(state.range(0))));
    box->setTextAreaSize(eng::Size(640, box->getRenderedSize().height));
    area->addChild(box);
    area->setContentSize(box->getContentSize());
    eng::Renderer renderer(680, 1024);
    const float middle = area->getMinContainerOffset().y / 2;
    int frame = 0;
    for (auto _ : state) {
        // Scrolls a little every frame, as a drag would.
        area->setContentOffset(eng::Vec2(0, middle + static_cast<float>(frame++ % 60) * 4));
        renderer.clear();
        renderer.render(area.get());
    }
}
BENCHMARK(BM_PolicyFrame)->Arg(1 << 10)->Arg(1000 << 10)->Unit(benchmark::kMicrosecond);

// A running scroll area showing the policy from its top, sized as the policy viewer sizes it
// and kept so while the text is laid out.
struct PolicyView {
    eng::ScrollArea* area = nullptr;
    eng::TextBox* box = nullptr;

    PolicyView(eng::Scene* scene, const std::string& text) {
        area = eng::ScrollArea::create(eng::Size(640, 900));
        area->setBounceable(false);
        scene->addChild(area);
        box = eng::TextBox::create("", 24);
        box->setAnchorPoint(eng::Vec2(0, 0));
        box->setTextAreaSize(eng::Size(640, 0));
        box->setAdaptToContent(false);
        area->addChild(box);
        box->setString(text);
        place(true);
        box->setLayoutListener([this] { place(false); });
    }
    void place(bool atTop) {
        const float top = area->getContentOffset().y + area->getContentSize().height;
        const float height = box->getRenderedSize().height;
        box->setTextAreaSize(eng::Size(640, height));
        area->setContentSize(eng::Size(640, height));
        area->setContentOffset(atTop ? area->getMinContainerOffset() : eng::Vec2(0, top - height));
    }
};

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The tap that opens the viewer: the text set into its box and the first frame drawn.
void BM_OpenPolicy(benchmark::State& state) {
    useRealFonts();
    const std::string& text = policy(static_cast<size_t>(state.range(0)));
    eng::Engine& engine = eng::Engine::getInstance();
    eng::Scene* scene = eng::Scene::create();
    engine.runWithScene(scene);
    engine.stepFrame();
    eng::Renderer renderer(680, 1024);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PolicyView view(scene, text);
        renderer.clear();
        renderer.render(scene);
        state.SetIterationTime(msSince(start) / 1000);
        scene->removeChild(view.area);
        engine.stepFrame();
    }
}
BENCHMARK(BM_OpenPolicy)
    ->Arg(1 << 10)
    ->Arg(1000 << 10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From the top to the end in 300 frames (five seconds) while the rest is laid out: the worst
// frame (step and drawing) of each pass, and the end reached.
void BM_ScrollPolicyToEnd(benchmark::State& state) {
    useRealFonts();
    const std::string& text = policy(static_cast<size_t>(state.range(0)));
    eng::Engine& engine = eng::Engine::getInstance();
    eng::Scene* scene = eng::Scene::create();
    engine.runWithScene(scene);
    engine.stepFrame();
    eng::Renderer renderer(680, 1024);
    constexpr int kFrames = 300;
    double worst = 0;
    double passes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PolicyView view(scene, text);
        renderer.clear();
        renderer.render(scene);
        state.ResumeTiming();
        double passWorst = 0;
        for (int frame = 1; frame <= kFrames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            engine.stepFrame();
            // The view's distance from the text's top, as far as the frames have gone.
            const float height = view.area->getContentSize().height;
            const float travel = (height - 900) * static_cast<float>(frame) / kFrames;
            view.area->setContentOffset(eng::Vec2(0, 900 - height + travel));
            renderer.clear();
            renderer.render(scene);
            passWorst = std::max(passWorst, msSince(start));
        }
        worst += passWorst;
        ++passes;
        if (!view.box->isLayoutComplete() ||
            view.area->getContentOffset() != view.area->getMaxContainerOffset())
            state.SkipWithError("the end of the text was not reached");
        state.PauseTiming();
        scene->removeChild(view.area);
        engine.stepFrame();
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = passes > 0 ? worst / passes : 0;
}
BENCHMARK(BM_ScrollPolicyToEnd)->Arg(1000 << 10)->Unit(benchmark::kMillisecond);

}  // namespace
