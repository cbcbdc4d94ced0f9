// A 680 x 1024 frame of 200 sprites through the node renderer, beside pixman compositing the
// same 200 premultiplied images at the same places directly: the difference is the renderer's
// own cost (tree walk, transforms, per-quad set-up).
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/render/PixmanImage.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"

namespace {

constexpr int kWidth = 680;
constexpr int kHeight = 1024;
constexpr int kSprites = 200;

struct Placed {
    eng::Image image;
    int x;
    int y;
};

// Deterministic pictures of 48-127 pixels a side with a soft alpha edge, scattered over the frame.
const std::vector<Placed>& pictures() {
    static const std::vector<Placed> all = [] {
        std::vector<Placed> out;
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int i = 0; i < kSprites; ++i) {
            int w = 48 + static_cast<int>(next() % 80);
            int h = 48 + static_cast<int>(next() % 80);
            eng::Image image;
            image.width = w;
            image.height = h;
            image.pixels.resize(static_cast<size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint8_t* p = &image.pixels[(static_cast<size_t>(y) * w + x) * 4];
                    p[0] = static_cast<uint8_t>(x * 255 / w);
                    p[1] = static_cast<uint8_t>(y * 255 / h);
                    p[2] = static_cast<uint8_t>(i);
                    bool edge = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
                    p[3] = edge ? 96 : 255;
                }
            }
            out.push_back({image, static_cast<int>(next() % (kWidth - w)),
                           static_cast<int>(next() % (kHeight - h))});
        }
        return out;
    }();
    return all;
}

// The frame through the scene graph: one sprite per picture under a root node.
class RenderPath {
  public:
    RenderPath() : renderer_(kWidth, kHeight) {
        for (const Placed& p : pictures()) {
            eng::Sprite* sprite =
                eng::Sprite::createWithTexture(eng::Texture::createWithImage(p.image));
            sprite->setAnchorPoint(eng::Vec2(0, 0));
            // Scene y points up: the same top-left pixel as the direct composite.
            sprite->setPosition(static_cast<float>(p.x),
                                static_cast<float>(kHeight - p.y - p.image.height));
            root_->addChild(sprite);
        }
        frame();  // makes the textures' premultiplied copies, as the first frame would
    }
    void frame() {
        renderer_.clear();
        renderer_.render(root_.get());
    }
    pixman_image_t* target() const { return renderer_.getTarget(); }

  private:
    eng::RefPtr<eng::Node> root_ = eng::Node::create();
    eng::Renderer renderer_;
};

// The same pictures composited straight onto a pixman image.
class DirectPath {
  public:
    DirectPath() {
        for (const Placed& p : pictures())
            images_.push_back(eng::createPremultipliedImage(p.image));
        target_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, nullptr, 0);
    }
    ~DirectPath() {
        pixman_image_unref(target_);
        for (pixman_image_t* image : images_)
            pixman_image_unref(image);
    }
    void frame() {
        pixman_color_t clear{0, 0, 0, 0};
        pixman_rectangle16_t all{0, 0, kWidth, kHeight};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, target_, &clear, 1, &all);
        for (size_t i = 0; i < images_.size(); ++i) {
            const Placed& p = pictures()[i];
            pixman_image_composite32(PIXMAN_OP_OVER, images_[i], nullptr, target_, 0, 0, 0, 0, p.x,
                                     p.y, p.image.width, p.image.height);
        }
    }
    pixman_image_t* target() const { return target_; }

  private:
    std::vector<pixman_image_t*> images_;
    pixman_image_t* target_ = nullptr;
};

bool sameFrame(pixman_image_t* a, pixman_image_t* b) {
    int rowBytes = kWidth * 4;
    const auto* pa = reinterpret_cast<const uint8_t*>(pixman_image_get_data(a));
    const auto* pb = reinterpret_cast<const uint8_t*>(pixman_image_get_data(b));
    for (int y = 0; y < kHeight; ++y)
        if (std::memcmp(pa + y * pixman_image_get_stride(a), pb + y * pixman_image_get_stride(b),
                        rowBytes) != 0)
            return false;
    return true;
}

void BM_RenderPath(benchmark::State& state) {
    RenderPath path;
    for (auto _ : state) {
        path.frame();
        benchmark::DoNotOptimize(pixman_image_get_data(path.target()));
    }
}
BENCHMARK(BM_RenderPath)->Unit(benchmark::kMicrosecond);

void BM_DirectPixman(benchmark::State& state) {
    DirectPath path;
    for (auto _ : state) {
        path.frame();
        benchmark::DoNotOptimize(pixman_image_get_data(path.target()));
    }
}
BENCHMARK(BM_DirectPixman)->Unit(benchmark::kMicrosecond);

// Both paths interleaved frame by frame, so a busy machine slows them alike; reports each one's
// mean frame time and the ratio. Fails when the two frames differ.
void BM_RenderAgainstDirect(benchmark::State& state) {
    RenderPath render;
    DirectPath direct;
    direct.frame();
    if (!sameFrame(render.target(), direct.target())) {
        state.SkipWithError("the render path and the direct composite disagree");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration renderTime{}, directTime{};
    bool renderFirst = true;
    auto timed = [](auto& path) {
        auto start = Clock::now();
        path.frame();
        return Clock::now() - start;
    };
    for (auto _ : state) {
        // Alternating the order keeps either path from always finding the caches warm.
        if (renderFirst) {
            renderTime += timed(render);
            directTime += timed(direct);
        } else {
            directTime += timed(direct);
            renderTime += timed(render);
        }
        renderFirst = !renderFirst;
        benchmark::DoNotOptimize(pixman_image_get_data(render.target()));
        benchmark::DoNotOptimize(pixman_image_get_data(direct.target()));
    }
    double n = static_cast<double>(state.iterations());
    double renderUs = std::chrono::duration<double, std::micro>(renderTime).count() / n;
    double directUs = std::chrono::duration<double, std::micro>(directTime).count() / n;
    state.counters["render_us"] = renderUs;
    state.counters["direct_us"] = directUs;
    state.counters["ratio"] = renderUs / directUs;
}
BENCHMARK(BM_RenderAgainstDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
