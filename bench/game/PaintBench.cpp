// One painting move on a 512 x 512 picture: the disc and the strips of a 100-unit move at
// radius 20, with the copy rule and with the clear rule, beside a plain memcpy of as many bytes
// as the move touches (four a pixel visit, overlaps counted each time).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/FileLocator.h"
#include "framework/managers/LumoDrawManager.h"

namespace {

constexpr int kSize = 512;
constexpr int kRadius = 20;
const eng::Vec2 kFrom(206, 256);
const eng::Vec2 kTo(306, 256);

// Writes the base and brush pictures once into a temporary folder on the search path.
void preparePictures() {
    static bool done = false;
    if (done)
        return;
    done = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "paint-bench-XXXXXX").string();
    const std::string dir = mkdtemp(pattern.data()) ? pattern : ".";
    for (const auto& [name, value] : {std::pair<const char*, uint8_t>{"base.png", 40},
                                      std::pair<const char*, uint8_t>{"brush.png", 220}}) {
        eng::Image image;
        image.width = kSize;
        image.height = kSize;
        image.pixels.assign(static_cast<size_t>(kSize) * kSize * 4, value);
        image.savePng(dir + "/" + name);
    }
    eng::Engine::getInstance().getFileLocator().addSearchPath(dir);
}

// Pixel visits of one move, by the same clipping and disc rule the brushes walk.
size_t touchedBytes(DRAWTYPE type) {
    LumoDrawManager* draw = LumoDrawManager::getInstance();
    draw->setRadius(kRadius);
    draw->setDrawType(type);
    draw->setIsAuto(true);
    // Appended to the list, which the next move empties.
    const size_t before = draw->getDrawRects().size();
    draw->collectDrawRects(kFrom, kTo, kSize, kSize);
    const std::vector<DrawRect> stamps(draw->getDrawRects().begin() + before,
                                       draw->getDrawRects().end());
    size_t visits = 0;
    for (const DrawRect& s : stamps) {
        for (int x = std::max(0, s.left); x <= std::min(kSize - 1, s.right); ++x) {
            for (int y = std::max(1, s.bottom); y <= std::min(kSize, s.top); ++y) {
                const int dx = x - s.centreX;
                const int dy = y - s.centreY;
                visits += !s.circular || dx * dx + dy * dy < kRadius * kRadius;
            }
        }
    }
    return visits * 4;
}

void paintMove(benchmark::State& state, DRAWTYPE type) {
    preparePictures();
    eng::Sprite* sprite = eng::Sprite::create("base.png");
    sprite->retain();
    sprite->setAnchorPoint(eng::Vec2(0, 0));
    LumoDrawManager* draw = LumoDrawManager::getInstance();
    draw->onDrawImage(sprite, kTo, "base.png", "brush.png", type, kRadius, true);  // decode once
    for (auto _ : state) {
        // Only the pixel work: the counter is held below the upload.
        draw->setDrawLockNum(0);
        draw->onDrawBegan(kFrom);
        draw->onDrawImage(sprite, kTo, "base.png", "brush.png", type, kRadius, true);
        benchmark::DoNotOptimize(draw->getInitImage()->pixels.data());
    }
    const size_t bytes = touchedBytes(type);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["touched_bytes"] = static_cast<double>(bytes);
    sprite->release();
}

void PaintMoveCopy(benchmark::State& state) {
    paintMove(state, DRAW_COPY);
}
void PaintMoveClear(benchmark::State& state) {
    paintMove(state, DRAW_CLEAR);
}

void memcpyOf(benchmark::State& state, DRAWTYPE type) {
    const size_t bytes = touchedBytes(type);
    std::vector<uint8_t> from(bytes, 7);
    std::vector<uint8_t> to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["touched_bytes"] = static_cast<double>(bytes);
}

void MemcpyOfCopyBytes(benchmark::State& state) {
    memcpyOf(state, DRAW_COPY);
}
void MemcpyOfClearBytes(benchmark::State& state) {
    memcpyOf(state, DRAW_CLEAR);
}

BENCHMARK(PaintMoveCopy);
BENCHMARK(MemcpyOfCopyBytes);
BENCHMARK(PaintMoveClear);
BENCHMARK(MemcpyOfClearBytes);

}  // namespace
