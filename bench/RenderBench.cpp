// A 680 x 1024 frame of 200 sprites through the node renderer, beside pixman compositing the
// same 200 premultiplied images at the same places directly: the difference is the renderer's
// own cost (tree walk, transforms, per-quad set-up). The sprites hang either straight under the
// root or under three levels of moved parents, placed so that both frames match byte for byte;
// or straight under the root, each held at a scale or turned, against pixman's own scaled
// (bilinear, edges padded) and turned (bilinear, transparent outside) composites of the same
// images with the same transforms. The paired run draws both paths from the very same images
// into the very same target.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/render/AxisScaler.h"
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

enum class Tree { Flat, Nested, Scaled, Turned };

// How the scaled and turned trees hold picture i.
float scaleOf(Tree tree, size_t i) {
    static const float scales[] = {0.8f, 1.058f, 1.25f, 0.9375f, 1.5f};
    return tree == Tree::Scaled ? scales[i % 5] : 1.0f;
}
float rotationOf(Tree tree, size_t i) {
    static const float degrees[] = {17, 33, 61, 118, 200, 290, 345};
    return tree == Tree::Turned ? degrees[i % 7] : 0.0f;
}
// Scene position of picture i's lower-left corner (its anchor).
eng::Vec2 cornerOf(Tree tree, const Placed& p, size_t i) {
    const float scaled = static_cast<float>(p.image.height) * scaleOf(tree, i);
    const float fraction = tree == Tree::Scaled ? 0.3f : tree == Tree::Turned ? 0.41f : 0.0f;
    return eng::Vec2(static_cast<float>(p.x) + fraction,
                     static_cast<float>(kHeight - p.y) - scaled + fraction * 0.5f);
}

// The renderer's texel-to-pixel placement of a sprite held so (anchor at its corner, directly
// under an unmoved root), computed in the same steps so that pixman samples the same points.
struct Placement {
    double a, b, c, d, tx, ty;
};
Placement compose(const Placement& l, const Placement& r) {
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,          l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d, l.a * r.tx + l.c * r.ty + l.tx, l.b * r.tx + l.d * r.ty + l.ty};
}
Placement spritePlacement(const eng::Vec2& corner, float scale, float rotation, int height) {
    const double radians = -static_cast<double>(rotation) * M_PI / 180.0;
    const float cs = rotation == 0 ? 1.0f : static_cast<float>(std::cos(radians));
    const float sn = rotation == 0 ? 0.0f : static_cast<float>(std::sin(radians));
    const Placement node{cs * scale, sn * scale, -sn * scale, cs * scale, corner.x, corner.y};
    const Placement toPixel = compose(Placement{1, 0, 0, -1, 0, kHeight}, node);
    Placement m = compose(toPixel, Placement{1, 0, 0, -1, 0, static_cast<double>(height)});
    auto snap = [](double& v, double within) {
        if (std::fabs(v - std::round(v)) < within)
            v = std::round(v);
    };
    for (double* v : {&m.a, &m.b, &m.c, &m.d})
        snap(*v, 1e-6);
    snap(m.tx, 2e-4);
    snap(m.ty, 2e-4);
    return m;
}

// Parents of the nested tree: 5 groups of 2 of 2, ten sprites under each innermost one, each
// level moved by whole points so the pictures keep their pixels.
constexpr int kGroups = 5;
constexpr int kSplit = 2;
constexpr int kPerLeaf = kSprites / (kGroups * kSplit * kSplit);
static_assert(kPerLeaf * kGroups * kSplit * kSplit == kSprites, "every picture has a parent");

// The frame through the scene graph: one sprite per picture.
class RenderPath {
  public:
    // Draws into `target` when given one, else into a target of its own.
    explicit RenderPath(Tree tree, pixman_image_t* target = nullptr)
        : renderer_(target ? std::make_unique<eng::Renderer>(target)
                           : std::make_unique<eng::Renderer>(kWidth, kHeight)) {
        std::vector<std::pair<eng::Node*, eng::Vec2>> leaves;  // parent and its scene offset
        if (tree != Tree::Nested) {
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
            const eng::Vec2 corner = cornerOf(tree, p, i);
            sprite->setPosition(corner.x - offset.x, corner.y - offset.y);
            sprite->setScale(scaleOf(tree, i));
            sprite->setRotation(rotationOf(tree, i));
            parent->addChild(sprite);
            textures_.push_back(sprite->getTexture());
        }
        frame();  // makes the textures' premultiplied copies, as the first frame would
    }
    void frame() {
        renderer_->clear();
        renderer_->render(root_.get());
    }
    pixman_image_t* target() const { return renderer_->getTarget(); }
    void setLanes(int lanes) { renderer_->setLanes(lanes); }
    // The premultiplied images the sprites draw, in picture order.
    std::vector<pixman_image_t*> images() const {
        std::vector<pixman_image_t*> out;
        for (eng::Texture* texture : textures_)
            out.push_back(texture->getPremultipliedImage());
        return out;
    }

  private:
    static eng::Node* child(eng::Node* parent, const eng::Vec2& position) {
        eng::Node* node = eng::Node::create();
        node->setPosition(position);
        parent->addChild(node);
        return node;
    }

    eng::RefPtr<eng::Node> root_ = eng::Node::create();
    std::unique_ptr<eng::Renderer> renderer_;
    std::vector<eng::Texture*> textures_;  // held by the sprites
};

// The same pictures composited straight onto a pixman image: the given premultiplied images
// and target, or copies of their own.
class DirectPath {
  public:
    DirectPath() : DirectPath(ownImages(), nullptr) {
        for (pixman_image_t* image : images_)
            pixman_image_unref(image);  // the path's own references remain
    }
    DirectPath(const std::vector<pixman_image_t*>& images, pixman_image_t* target,
               Tree tree = Tree::Flat)
        : images_(images),
          target_(target ? pixman_image_ref(target)
                         : pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, nullptr, 0)) {
        for (pixman_image_t* image : images_)
            pixman_image_ref(image);
        transformed_ = tree == Tree::Scaled || tree == Tree::Turned;
        for (size_t i = 0; i < images_.size() && transformed_; ++i) {
            const Placed& p = pictures()[i];
            const Placement m = spritePlacement(cornerOf(tree, p, i), scaleOf(tree, i),
                                                rotationOf(tree, i), p.image.height);
            const bool turned = tree == Tree::Turned;
            // The pixels the renderer's composite covers: those whose centres the scaled
            // picture holds, or the whole bounds of a turned one.
            double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
            for (const auto& [u, v] : {std::pair{0, 0},
                                       {p.image.width, 0},
                                       {0, p.image.height},
                                       {p.image.width, p.image.height}}) {
                const double x = m.a * u + m.c * v + m.tx, y = m.b * u + m.d * v + m.ty;
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
            Box box = turned ? Box{static_cast<int>(std::floor(x0 + 1e-6)),
                                   static_cast<int>(std::floor(y0 + 1e-6)),
                                   static_cast<int>(std::ceil(x1 - 1e-6)),
                                   static_cast<int>(std::ceil(y1 - 1e-6))}
                             : Box{static_cast<int>(std::floor(x0 + 0.5)),
                                   static_cast<int>(std::floor(y0 + 0.5)),
                                   static_cast<int>(std::floor(x1 + 0.5)),
                                   static_cast<int>(std::floor(y1 + 0.5))};
            boxes_.push_back(box);
            pixman_f_transform forward;
            pixman_f_transform_init_identity(&forward);
            forward.m[0][0] = m.a;
            forward.m[0][1] = m.c;
            forward.m[0][2] = m.tx;
            forward.m[1][0] = m.b;
            forward.m[1][1] = m.d;
            forward.m[1][2] = m.ty;
            pixman_f_transform inverse;
            pixman_f_transform_invert(&inverse, &forward);
            pixman_transform_t fixed;
            pixman_transform_from_pixman_f_transform(&fixed, &inverse);
            transforms_.push_back(fixed);
            repeats_.push_back(turned ? PIXMAN_REPEAT_NONE : PIXMAN_REPEAT_PAD);
        }
    }
    ~DirectPath() {
        pixman_image_unref(target_);
        for (pixman_image_t* image : images_)
            pixman_image_unref(image);
    }
    DirectPath(const DirectPath&) = delete;
    DirectPath& operator=(const DirectPath&) = delete;
    void frame() {
        pixman_color_t clear{0, 0, 0, 0};
        pixman_rectangle16_t all{0, 0, kWidth, kHeight};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, target_, &clear, 1, &all);
        for (size_t i = 0; i < images_.size(); ++i) {
            const Placed& p = pictures()[i];
            if (!transformed_) {
                pixman_image_composite32(PIXMAN_OP_OVER, images_[i], nullptr, target_, 0, 0, 0, 0,
                                         p.x, p.y, p.image.width, p.image.height);
                continue;
            }
            // Set for each draw, as any program drawing one image several ways must.
            pixman_image_set_transform(images_[i], &transforms_[i]);
            pixman_image_set_filter(images_[i], PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(images_[i], repeats_[i]);
            const Box& b = boxes_[i];
            pixman_image_composite32(PIXMAN_OP_OVER, images_[i], nullptr, target_, b.x0, b.y0, 0, 0,
                                     b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        }
    }
    pixman_image_t* target() const { return target_; }

  private:
    static std::vector<pixman_image_t*> ownImages() {
        std::vector<pixman_image_t*> out;
        for (const Placed& p : pictures())
            out.push_back(eng::createPremultipliedImage(p.image));
        return out;
    }

    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<pixman_image_t*> images_;
    pixman_image_t* target_ = nullptr;
    bool transformed_ = false;
    std::vector<Box> boxes_;
    std::vector<pixman_transform_t> transforms_;
    std::vector<pixman_repeat_t> repeats_;
};

// Draws a frame by each path into their shared target and compares the two.
template <class First, class Second>
bool sameFrame(First& first, Second& second) {
    first.frame();
    pixman_image_t* kept = eng::copyPremultipliedImage(first.target());
    second.frame();
    pixman_image_t* now = second.target();
    const auto* pa = reinterpret_cast<const uint8_t*>(pixman_image_get_data(kept));
    const auto* pb = reinterpret_cast<const uint8_t*>(pixman_image_get_data(now));
    bool same = true;
    for (int y = 0; y < kHeight && same; ++y)
        same = std::memcmp(pa + y * pixman_image_get_stride(kept),
                           pb + y * pixman_image_get_stride(now), kWidth * 4) == 0;
    pixman_image_unref(kept);
    return same;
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

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Both paths interleaved frame by frame, so a busy machine slows them alike; reports the median
// of each one's frame time and of the ratio of frames drawn side by side (a burst of load on
// the machine skews a pair or two, not the figure). Fails when the two frames differ, before
// the run or after it.
void BM_RenderAgainstDirect(benchmark::State& state, Tree tree) {
    // One target and one set of images serve both paths: where each path's memory happened to
    // lie alone moved the ratio by several per cent.
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, nullptr, 0);
    RenderPath render(tree, target);
    // One lane: the figure weighs the renderer's own work against pixman's on one core, not
    // threads against one (the 2 x runs measure the lanes).
    render.setLanes(1);
    DirectPath direct(render.images(), target, tree);
    pixman_image_unref(target);
    if (!sameFrame(render, direct)) {
        state.SkipWithError("the render path and the direct composite disagree");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> renderUs, directUs, ratios;
    bool renderFirst = true;
    auto timed = [](auto& path) {
        auto start = Clock::now();
        path.frame();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        // Alternating the order keeps either path from always finding the caches warm.
        double r = 0, d = 0;
        if (renderFirst) {
            r = timed(render);
            d = timed(direct);
        } else {
            d = timed(direct);
            r = timed(render);
        }
        renderFirst = !renderFirst;
        benchmark::DoNotOptimize(pixman_image_get_data(render.target()));
        benchmark::DoNotOptimize(pixman_image_get_data(direct.target()));
        renderUs.push_back(r);
        directUs.push_back(d);
        ratios.push_back(r / d);
    }
    if (!sameFrame(direct, render)) {
        state.SkipWithError("the render path and the direct composite disagree after the run");
        return;
    }
    state.counters["render_us"] = median(renderUs);
    state.counters["direct_us"] = median(directUs);
    state.counters["ratio"] = median(ratios);
}
BENCHMARK_CAPTURE(BM_RenderAgainstDirect, flat, Tree::Flat)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderAgainstDirect, nested, Tree::Nested)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderAgainstDirect, scaled, Tree::Scaled)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderAgainstDirect, turned, Tree::Turned)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Nanoseconds of `draw`, once.
template <class F>
double timedNs(F&& draw) {
    const auto start = std::chrono::steady_clock::now();
    draw();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

// A 560 x 560 light of soft rays about its centre, transparent between them and past its
// rim, as the achievement pop-up spins it.
eng::Image lightPicture() {
    constexpr int kSide = 560;
    eng::Image image;
    image.width = kSide;
    image.height = kSide;
    image.pixels.resize(static_cast<size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const double dx = x + 0.5 - kSide / 2.0, dy = y + 0.5 - kSide / 2.0;
            const double r = std::sqrt(dx * dx + dy * dy) / (kSide / 2.0);
            const double ray = std::max(0.0, std::cos(12 * std::atan2(dy, dx)));
            const double a = r >= 1 ? 0 : ray * ray * (1 - r);
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * kSide + x) * 4];
            p[0] = 255;
            p[1] = 236;
            p[2] = 150;
            p[3] = static_cast<uint8_t>(a * 255);
        }
    }
    return image;
}

// A sprite of `image` centred at the scene point, under a root of its own.
eng::RefPtr<eng::Node> centredSprite(const eng::Image& image, float x, float y) {
    eng::RefPtr<eng::Node> root = eng::Node::create();
    eng::Sprite* sprite = eng::Sprite::createWithTexture(eng::Texture::createWithImage(image));
    sprite->setPosition(x, y);
    root->addChild(sprite);
    return root;
}

// The spinning light turned a little further each frame (never a quarter turn), beside the
// same light drawn upright at whole pixels (a blit of its pixels) and beside pixman's affine
// composite of it over its whole bounding box, as the renderer drew it before.
void BM_TurningLight(benchmark::State& state) {
    const eng::Image light = lightPicture();
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, nullptr, 0);
    eng::Renderer renderer(target);
    // One lane: the figure weighs the turned painting against a blit, not threads against one.
    renderer.setLanes(1);
    eng::RefPtr<eng::Node> turned = centredSprite(light, 340, 560);
    eng::RefPtr<eng::Node> upright = centredSprite(light, 340, 560);
    eng::Node* spinning = turned->getChildren().front();
    pixman_image_t* image = eng::createPremultipliedImage(light);
    pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    float degrees = 1.3f;
    std::vector<double> turnedNs, blitNs, affineNs, ratios, affineRatios;
    for (auto _ : state) {
        degrees = std::fmod(degrees + 3.1f, 360.0f);
        spinning->setRotation(degrees);
        const double t = timedNs([&] { renderer.render(turned.get()); });
        const double b = timedNs([&] { renderer.render(upright.get()); });
        // The old way: the inverse turn about the centre, sampled over the whole bounds.
        const double r = degrees * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
        const double cx = 340, cy = kHeight - 560.0;
        pixman_f_transform forward;
        pixman_f_transform_init_identity(&forward);
        forward.m[0][0] = cs;
        forward.m[0][1] = -sn;
        forward.m[1][0] = sn;
        forward.m[1][1] = cs;
        forward.m[0][2] = cx - (cs * 280 - sn * 280);
        forward.m[1][2] = cy - (sn * 280 + cs * 280);
        pixman_f_transform inverse;
        pixman_f_transform_invert(&inverse, &forward);
        pixman_transform_t fixed;
        pixman_transform_from_pixman_f_transform(&fixed, &inverse);
        const double half = 280 * (std::fabs(cs) + std::fabs(sn));
        const int x0 = std::max(0, static_cast<int>(std::floor(cx - half)));
        const int y0 = std::max(0, static_cast<int>(std::floor(cy - half)));
        const int x1 = std::min(kWidth, static_cast<int>(std::ceil(cx + half)));
        const int y1 = std::min(kHeight, static_cast<int>(std::ceil(cy + half)));
        const double a = timedNs([&] {
            pixman_image_set_transform(image, &fixed);
            pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, target, x0, y0, 0, 0, x0, y0,
                                     x1 - x0, y1 - y0);
        });
        benchmark::DoNotOptimize(pixman_image_get_data(target));
        turnedNs.push_back(t);
        blitNs.push_back(b);
        affineNs.push_back(a);
        ratios.push_back(t / b);
        affineRatios.push_back(a / b);
    }
    pixman_image_unref(image);
    pixman_image_unref(target);
    state.counters["turned_us"] = median(turnedNs) / 1000;
    state.counters["blit_us"] = median(blitNs) / 1000;
    state.counters["affine_us"] = median(affineNs) / 1000;
    state.counters["vs_blit"] = median(ratios);
    state.counters["affine_vs_blit"] = median(affineRatios);
}
BENCHMARK(BM_TurningLight)->Unit(benchmark::kMicrosecond);

// A picture drawn through Renderer::drawTriangles.
class MeshNode : public eng::Node {
  public:
    static MeshNode* create() { return eng::createView<MeshNode>(); }
    void draw(eng::Renderer& renderer) override {
        renderer.drawTriangles(this, texture.get(), positions, texels, indices);
    }

    eng::RefPtr<eng::Texture> texture;
    std::vector<eng::Vec2> positions;
    std::vector<eng::Vec2> texels;
    std::vector<int> indices;
};

// A 256 x 256 picture turned 20 degrees, drawn as a mesh of 16 x 16 cells (512 triangles) and
// as one turned sprite at the same place, paired frame by frame.
void BM_MeshAgainstSprite(benchmark::State& state) {
    constexpr int kSide = 256;
    constexpr int kCells = 16;
    const eng::Image& picture = [] {
        eng::Image image;
        image.width = kSide;
        image.height = kSide;
        image.pixels.resize(static_cast<size_t>(kSide) * kSide * 4);
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            const size_t x = (i / 4) % kSide, y = (i / 4) / kSide;
            image.pixels[i] = static_cast<uint8_t>(x);
            image.pixels[i + 1] = static_cast<uint8_t>(y);
            image.pixels[i + 2] = static_cast<uint8_t>(x ^ y);
            image.pixels[i + 3] = static_cast<uint8_t>(x < 6 || y < 6 ? 90 : 255);
        }
        return image;
    }();
    constexpr float kDegrees = 20;
    const eng::Vec2 centre(340, 512);
    eng::RefPtr<eng::Node> sprite = centredSprite(picture, centre.x, centre.y);
    sprite->getChildren().front()->setRotation(kDegrees);
    eng::RefPtr<eng::Node> meshRoot = eng::Node::create();
    MeshNode* mesh = MeshNode::create();
    mesh->texture = eng::Texture::createWithImage(picture);
    // The sprite's corners: clockwise with y up about the centre.
    const double r = -kDegrees * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            const double u = i * kSide / kCells - kSide / 2.0, v = j * kSide / kCells - kSide / 2.0;
            mesh->positions.emplace_back(static_cast<float>(centre.x + cs * u - sn * v),
                                         static_cast<float>(centre.y + sn * u + cs * v));
            mesh->texels.emplace_back(static_cast<float>(i * kSide / kCells),
                                      static_cast<float>(kSide - j * kSide / kCells));
            if (i < kCells && j < kCells) {
                const int a = j * (kCells + 1) + i;
                for (int k : {a, a + 1, a + kCells + 2, a, a + kCells + 2, a + kCells + 1})
                    mesh->indices.push_back(k);
            }
        }
    }
    meshRoot->addChild(mesh);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, nullptr, 0);
    eng::Renderer renderer(target);
    // One lane: meshes are painted on one, so the sprite is too for the pair to weigh alike.
    renderer.setLanes(1);
    std::vector<double> meshNs, spriteNs, ratios;
    bool meshFirst = true;
    for (auto _ : state) {
        double m = 0, s = 0;
        if (meshFirst) {
            m = timedNs([&] { renderer.render(meshRoot.get()); });
            s = timedNs([&] { renderer.render(sprite.get()); });
        } else {
            s = timedNs([&] { renderer.render(sprite.get()); });
            m = timedNs([&] { renderer.render(meshRoot.get()); });
        }
        meshFirst = !meshFirst;
        benchmark::DoNotOptimize(pixman_image_get_data(target));
        meshNs.push_back(m);
        spriteNs.push_back(s);
        ratios.push_back(m / s);
    }
    pixman_image_unref(target);
    state.counters["mesh_us"] = median(meshNs) / 1000;
    state.counters["sprite_us"] = median(spriteNs) / 1000;
    state.counters["per_triangle_ns"] = median(meshNs) / (2 * kCells * kCells);
    state.counters["vs_sprite"] = median(ratios);
}
BENCHMARK(BM_MeshAgainstSprite)->Unit(benchmark::kMicrosecond);

// A 680 x 1024 picture sampled bilinear into a 1360 x 2048 frame in 32-row strips, as a screen's
// first frames at 2 x draw it: at exactly 2 x and at a scale off the grid.
void BM_AxisScaler(benchmark::State& state, double scale) {
    std::vector<uint32_t> texels(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint32_t>(i * 2654435761u) | 0xff000000u;
    constexpr int kOutWidth = 2 * kWidth, kOutHeight = 2 * kHeight;
    std::vector<uint32_t> out(static_cast<size_t>(kOutWidth) * kOutHeight);
    pixman_transform_t map;
    pixman_transform_init_scale(&map, pixman_double_to_fixed(1 / scale),
                                pixman_double_to_fixed(1 / scale));
    eng::AxisScaler scaler(eng::SpanPainter::Picture{texels.data(), kWidth, kWidth, kHeight}, map,
                           true);
    std::vector<double> ns;
    for (auto _ : state) {
        ns.push_back(timedNs([&] {
            for (int y = 0; y < kOutHeight; y += 32)
                scaler.sampleRows(0, y, kOutWidth, y + 32, out.data() + y * kOutWidth, kOutWidth);
        }));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["sample_us"] = median(ns) / 1000;
}
BENCHMARK_CAPTURE(BM_AxisScaler, twice, 2.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AxisScaler, off_grid, 2.116)->Unit(benchmark::kMicrosecond);

}  // namespace
