// Painting as a drag does it, on a 512 x 512 picture: four strokes of three 100-unit moves at
// radius 20, with the copy rule and with the clear rule, the texture brought up to date every
// third move and the renderer's premultiplied copy picked up after every move, as a frame
// would. Beside it in the same run, a memcpy of as many bytes as the moves change: a pixel
// counts once a move, and only when its value changes.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/storage/FileLocator.h"
#include "framework/managers/LumoDrawManager.h"

namespace {

constexpr int kSize = 512;
constexpr int kRadius = 20;
constexpr int kStrokes = 4;
constexpr int kMovesPerStroke = 3;
constexpr float kStrokeStart = 106;
constexpr float kMoveLength = 100;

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

float strokeRow(int stroke) {
    return 64.0f + 128.0f * static_cast<float>(stroke);
}

// Runs one sweep of strokes; `afterMove(move)` follows every move.
template <class AfterMove>
void sweep(eng::Sprite* sprite, DRAWTYPE type, AfterMove afterMove) {
    LumoDrawManager* draw = LumoDrawManager::getInstance();
    int move = 0;
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
        const float y = strokeRow(stroke);
        draw->onDrawBegan(eng::Vec2(kStrokeStart, y));
        for (int m = 1; m <= kMovesPerStroke; ++m) {
            const float x = kStrokeStart + kMoveLength * static_cast<float>(m);
            draw->onDrawImage(sprite, eng::Vec2(x, y), "base.png", "brush.png", type, kRadius,
                              true);
            // What the next frame's drawing of the sprite looks up.
            benchmark::DoNotOptimize(sprite->getTexture()->getPremultipliedImage());
            afterMove(move++);
        }
    }
}

size_t changedPixels(const eng::Image& before, const eng::Image& after) {
    size_t changed = 0;
    for (size_t i = 0; i < before.pixels.size(); i += 4)
        changed += std::memcmp(&before.pixels[i], &after.pixels[i], 4) != 0;
    return changed;
}

void paintSweep(benchmark::State& state, DRAWTYPE type) {
    using Clock = std::chrono::steady_clock;
    preparePictures();
    eng::Sprite* sprite = eng::Sprite::create("base.png");
    sprite->retain();
    sprite->setAnchorPoint(eng::Vec2(0, 0));
    LumoDrawManager* draw = LumoDrawManager::getInstance();
    // A first move decodes the pictures and gives the sprite the texture later moves update.
    draw->onDrawBegan(eng::Vec2(1, 1));
    draw->onDrawImage(sprite, eng::Vec2(1, 1), "base.png", "brush.png", type, kRadius, false);
    draw->onUploadPending();
    // Paint left by an earlier run goes.
    draw->onClearDrawImage("base.png");
    eng::Image* picture = draw->getInitImage();
    const eng::Image pristine = *picture;
    const auto restart = [&] {
        *picture = pristine;
        draw->setDrawLockNum(0);
    };

    // The bytes each move of a sweep changes.
    restart();
    std::vector<size_t> changedBytes;
    eng::Image before = *picture;
    sweep(sprite, type, [&](int) {
        changedBytes.push_back(changedPixels(before, *picture) * 4);
        before = *picture;
    });
    size_t total = 0;
    for (size_t bytes : changedBytes)
        total += bytes;
    const size_t largest = *std::max_element(changedBytes.begin(), changedBytes.end());
    std::vector<uint8_t> from(largest, 7);
    std::vector<uint8_t> to(largest, 0);

    double paintSeconds = 0;
    double memcpySeconds = 0;
    for (auto _ : state) {
        restart();
        const Clock::time_point start = Clock::now();
        sweep(sprite, type, [](int) {});
        const Clock::time_point painted = Clock::now();
        for (size_t bytes : changedBytes) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        const Clock::time_point copied = Clock::now();
        const double paint = std::chrono::duration<double>(painted - start).count();
        paintSeconds += paint;
        memcpySeconds += std::chrono::duration<double>(copied - painted).count();
        state.SetIterationTime(paint);
    }
    const double moves = static_cast<double>(changedBytes.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
    state.counters["changed_bytes_per_move"] = static_cast<double>(total) / moves;
    state.counters["move_us"] =
        paintSeconds * 1e6 / moves / static_cast<double>(state.iterations());
    state.counters["memcpy_us"] =
        memcpySeconds * 1e6 / moves / static_cast<double>(state.iterations());
    // Above 1 the moves beat the memcpy; the goal is at least 0.5.
    state.counters["vs_memcpy"] = paintSeconds > 0 ? memcpySeconds / paintSeconds : 0;
    sprite->release();
}

void PaintMoveCopy(benchmark::State& state) {
    paintSweep(state, DRAW_COPY);
}
void PaintMoveClear(benchmark::State& state) {
    paintSweep(state, DRAW_CLEAR);
}

BENCHMARK(PaintMoveCopy)->UseManualTime();
BENCHMARK(PaintMoveClear)->UseManualTime();

}  // namespace
