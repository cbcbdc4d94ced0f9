// A policy near 1 MiB in a 640-wide scroll area drawn with the real fonts: laying it out once,
// and a frame at the top and in the middle, which should cost what a short text costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/base/WeakPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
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

}  // namespace
