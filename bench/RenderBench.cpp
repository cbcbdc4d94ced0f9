// A 680 x 1024 frame of 200 sprites through the node renderer, beside pixman compositing the
// same 200 premultiplied images at the same places directly: the difference is the renderer's
// own cost (tree walk, transforms, per-quad set-up). The sprites hang either straight under the
// root or under three levels of moved parents, placed so that both frames match byte for byte.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>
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

enum class Tree { Flat, Nested };

// Parents of the nested tree: 5 groups of 2 of 2, ten sprites under each innermost one, each
// level moved by whole points so the pictures keep their pixels.
constexpr int kGroups = 5;
constexpr int kSplit = 2;
constexpr int kPerLeaf = kSprites / (kGroups * kSplit * kSplit);
static_assert(kPerLeaf * kGroups * kSplit * kSplit == kSprites, "every picture has a parent");

// The frame through the scene graph: one sprite per picture.
class RenderPath {
  public:
    explicit RenderPath(Tree tree) : renderer_(kWidth, kHeight) {
        std::vector<std::pair<eng::Node*, eng::Vec2>> leaves;  // parent and its scene offset
        if (tree == Tree::Flat) {
            leaves.emplace_back(root_.get(), eng::Vec2(0, 0));
        } else {
            for (int g = 0; g < kGroups; ++g) {
                eng::Node* group = child(root_.get(), eng::Vec2(17.0f * g, -11.0f * g));
                for (int s = 0; s < kSplit; ++s) {
                    eng::Node* split = child(group, eng::Vec2(-5.0f - s, 9.0f * s));
                    for (int t = 0; t < kSplit; ++t) {
                        eng::Node* leaf = child(split, eng::Vec2(3.0f * t, -2.0f - t));
                        eng::Vec2 at(17.0f * g - 5.0f - s + 3.0f * t,
                                     -11.0f * g + 9.0f * s - 2 - t);
                        leaves.emplace_back(leaf, at);
                    }
                }
            }
        }
        const size_t perParent = kSprites / leaves.size();
        for (size_t i = 0; i < pictures().size(); ++i) {
            const Placed& p = pictures()[i];
            const auto& [parent, offset] = leaves[i / perParent];
            eng::Sprite* sprite =
                eng::Sprite::createWithTexture(eng::Texture::createWithImage(p.image));
            sprite->setAnchorPoint(eng::Vec2(0, 0));
            // Scene y points up: the same top-left pixel as the direct composite.
            sprite->setPosition(static_cast<float>(p.x) - offset.x,
                                static_cast<float>(kHeight - p.y - p.image.height) - offset.y);
            parent->addChild(sprite);
        }
        frame();  // makes the textures' premultiplied copies, as the first frame would
    }
    void frame() {
        renderer_.clear();
        renderer_.render(root_.get());
    }
    pixman_image_t* target() const { return renderer_.getTarget(); }

  private:
    static eng::Node* child(eng::Node* parent, const eng::Vec2& position) {
        eng::Node* node = eng::Node::create();
        node->setPosition(position);
        parent->addChild(node);
        return node;
    }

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

void BM_RenderPath(benchmark::State& state, Tree tree) {
    RenderPath path(tree);
    for (auto _ : state) {
        path.frame();
        benchmark::DoNotOptimize(pixman_image_get_data(path.target()));
    }
}
BENCHMARK_CAPTURE(BM_RenderPath, flat, Tree::Flat)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPath, nested, Tree::Nested)->Unit(benchmark::kMicrosecond);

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
void BM_RenderAgainstDirect(benchmark::State& state, Tree tree) {
    RenderPath render(tree);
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
    if (!sameFrame(render.target(), direct.target())) {
        state.SkipWithError("the render path and the direct composite disagree after the run");
        return;
    }
    double n = static_cast<double>(state.iterations());
    double renderUs = std::chrono::duration<double, std::micro>(renderTime).count() / n;
    double directUs = std::chrono::duration<double, std::micro>(directTime).count() / n;
    state.counters["render_us"] = renderUs;
    state.counters["direct_us"] = directUs;
    state.counters["ratio"] = renderUs / directUs;
}
BENCHMARK_CAPTURE(BM_RenderAgainstDirect, flat, Tree::Flat)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderAgainstDirect, nested, Tree::Nested)->Unit(benchmark::kMicrosecond);

}  // namespace
