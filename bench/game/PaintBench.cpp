// Painting as a drag does it, on a 512 x 512 picture: four strokes of three 100-unit moves at
// radius 20, with the copy rule and with the clear rule, the texture brought up to date every
// third move and the renderer's premultiplied copy picked up after every move, as a frame
// would. Beside it in the same run, what a move must write at the least: the pixels it changes
// copied as spans at their rows of a picture-sized buffer (from the first to the last changed
// pixel of each row), and at every third move the texture's dirty rectangle (the changes since
// the last upload) copied and premultiplied into texture-sized buffers. A memcpy of only the
// changed bytes, which stays in the cache, is kept as a counter but no longer the measure.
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

// What one move changed: its pixels, the span of each row it changed, and their bounds.
struct MoveChange {
    struct Span {
        int row, from, to;  // columns from .. to - 1
    };
    size_t pixels = 0;
    std::vector<Span> spans;
    int left = kSize, top = kSize, right = 0, bottom = 0;  // bounds, right and bottom past them
};

MoveChange changeOf(const eng::Image& before, const eng::Image& after) {
    MoveChange change;
    for (int y = 0; y < kSize; ++y) {
        int from = -1;
        int to = -1;
        for (int x = 0; x < kSize; ++x) {
            const size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
            if (std::memcmp(&before.pixels[i], &after.pixels[i], 4) != 0) {
                ++change.pixels;
                from = from < 0 ? x : from;
                to = x + 1;
            }
        }
        if (from < 0)
            continue;
        change.spans.push_back({y, from, to});
        change.left = std::min(change.left, from);
        change.right = std::max(change.right, to);
        change.top = std::min(change.top, y);
        change.bottom = y + 1;
    }
    return change;
}

// The least a sweep must write (see the top of the file), from `source` into `picture`,
// `straight` and `premultiplied`.
void writeFloor(const std::vector<MoveChange>& moves, const std::vector<uint8_t>& source,
                std::vector<uint8_t>& picture, std::vector<uint8_t>& straight,
                std::vector<uint32_t>& premultiplied) {
    int left = kSize, top = kSize, right = 0, bottom = 0;
    for (size_t m = 0; m < moves.size(); ++m) {
        const MoveChange& move = moves[m];
        for (const MoveChange::Span& span : move.spans) {
            const size_t at = (static_cast<size_t>(span.row) * kSize + span.from) * 4;
            std::memcpy(&picture[at], &source[at], static_cast<size_t>(span.to - span.from) * 4);
        }
        left = std::min(left, move.left);
        top = std::min(top, move.top);
        right = std::max(right, move.right);
        bottom = std::max(bottom, move.bottom);
        if (m % 3 != 2 || right <= left)
            continue;
        const auto mul = [](unsigned c, unsigned a) { return (c * a + 127) / 255; };
        for (int y = top; y < bottom; ++y) {
            const size_t at = static_cast<size_t>(y) * kSize + left;
            std::memcpy(&straight[at * 4], &source[at * 4], static_cast<size_t>(right - left) * 4);
            const uint8_t* p = &source[at * 4];
            uint32_t* out = &premultiplied[at];
            for (int x = 0; x < right - left; ++x, p += 4) {
                const unsigned a = p[3];
                out[x] = (a << 24) | (mul(p[0], a) << 16) | (mul(p[1], a) << 8) | mul(p[2], a);
            }
        }
        left = kSize, top = kSize, right = 0, bottom = 0;
    }
    benchmark::DoNotOptimize(picture.data());
    benchmark::DoNotOptimize(straight.data());
    benchmark::DoNotOptimize(premultiplied.data());
    benchmark::ClobberMemory();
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
    std::vector<MoveChange> changes;
    eng::Image before = *picture;
    sweep(sprite, type, [&](int) {
        changes.push_back(changeOf(before, *picture));
        changedBytes.push_back(changes.back().pixels * 4);
        before = *picture;
    });
    const std::vector<uint8_t> source = picture->pixels;
    std::vector<uint8_t> floorPicture(source.size(), 0);
    std::vector<uint8_t> floorStraight(source.size(), 0);
    std::vector<uint32_t> floorPremultiplied(source.size() / 4, 0);
    size_t total = 0;
    for (size_t bytes : changedBytes)
        total += bytes;
    const size_t largest = *std::max_element(changedBytes.begin(), changedBytes.end());
    std::vector<uint8_t> from(largest, 7);
    std::vector<uint8_t> to(largest, 0);

    double paintSeconds = 0;
    double memcpySeconds = 0;
    double floorSeconds = 0;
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
        writeFloor(changes, source, floorPicture, floorStraight, floorPremultiplied);
        floorSeconds += std::chrono::duration<double>(Clock::now() - copied).count();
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
    state.counters["vs_memcpy"] = paintSeconds > 0 ? memcpySeconds / paintSeconds : 0;
    // Above 1 the moves beat the least they must write; the goal is at least 0.8.
    state.counters["vs_floor"] = paintSeconds > 0 ? floorSeconds / paintSeconds : 0;
    state.counters["floor_us"] =
        floorSeconds * 1e6 / moves / static_cast<double>(state.iterations());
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
