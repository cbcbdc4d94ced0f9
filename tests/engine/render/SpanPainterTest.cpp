// Turned pictures and meshes drawn through the renderer's own span painting, against pixman
// compositing the same images with the same transforms: the bytes must be the same.
#include "engine/render/SpanPainter.h"

#include <gtest/gtest.h>

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/PictureHulls.h"
#include "engine/render/PixmanImage.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

using test::makeImage;

constexpr int kSize = 96;

// A picture with soft alpha, varied colour and a transparent corner, so that edges, blending
// and interpolation all show.
Image softPicture(int w, int h) {
    return makeImage(w, h, [&](int x, int y) {
        const uint8_t a = (x + y) % 7 == 0 ? 0 : static_cast<uint8_t>(60 + (x * 13 + y * 7) % 196);
        return Color4B(static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h),
                       static_cast<uint8_t>((x * y) % 256), a);
    });
}

// A background of every channel value, so that blending rules differ somewhere.
pixman_image_t* background(int size = kSize) {
    Image image = makeImage(size, size, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 2),
                       static_cast<uint8_t>((x + y) * 5), static_cast<uint8_t>(120 + x + y / 2));
    });
    return createPremultipliedImage(image);
}

bool sameBytes(pixman_image_t* a, pixman_image_t* b) {
    for (int y = 0; y < kSize; ++y) {
        const auto* ra = reinterpret_cast<const uint8_t*>(pixman_image_get_data(a)) +
                         y * pixman_image_get_stride(a);
        const auto* rb = reinterpret_cast<const uint8_t*>(pixman_image_get_data(b)) +
                         y * pixman_image_get_stride(b);
        if (std::memcmp(ra, rb, kSize * 4) != 0) {
            ADD_FAILURE() << "row " << y << " differs";
            return false;
        }
    }
    return true;
}

pixman_transform_t pixelToTexel(const AffineTransform& t) {
    pixman_f_transform forward;
    pixman_f_transform_init_identity(&forward);
    forward.m[0][0] = t.a;
    forward.m[0][1] = t.c;
    forward.m[0][2] = t.tx;
    forward.m[1][0] = t.b;
    forward.m[1][1] = t.d;
    forward.m[1][2] = t.ty;
    pixman_f_transform inverse;
    pixman_f_transform_invert(&inverse, &forward);
    pixman_transform_t fixed;
    pixman_transform_from_pixman_f_transform(&fixed, &inverse);
    return fixed;
}

pixman_image_t* solid(uint32_t argb, bool componentAlpha) {
    auto wide = [](uint32_t v) { return static_cast<uint16_t>(v * 257); };
    pixman_color_t color{wide((argb >> 16) & 255), wide((argb >> 8) & 255), wide(argb & 255),
                         wide(argb >> 24)};
    pixman_image_t* image = pixman_image_create_solid_fill(&color);
    pixman_image_set_component_alpha(image, componentAlpha);
    return image;
}

uint32_t premultiplied(const Color3B& c, uint8_t a) {
    auto mul = [](uint32_t x, uint32_t y) {
        uint32_t t = x * y + 128;
        return (t + (t >> 8)) >> 8;
    };
    return (uint32_t{a} << 24) | (mul(c.r, a) << 16) | (mul(c.g, a) << 8) | mul(c.b, a);
}

// What the renderer's blending means in pixman's terms: OVER (or ADD) through an opacity mask,
// and a tint as removal by coverage then the tinted colour added. `mask` (a8r8g8b8, may be
// null) limits the draw to its covered pixels.
void referenceBlend(pixman_image_t* source, pixman_image_t* mask, pixman_image_t* target,
                    uint8_t opacity, const Color3B& color, BlendMode blend, int x = 0, int y = 0,
                    int w = kSize, int h = kSize) {
    auto masked = [&](uint32_t argb, bool ca) {
        if (!mask)
            return solid(argb, ca);
        pixman_image_t* m = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
        pixman_image_t* s = solid(argb, false);
        pixman_image_composite32(PIXMAN_OP_SRC, s, mask, m, 0, 0, 0, 0, 0, 0, w, h);
        pixman_image_unref(s);
        pixman_image_set_component_alpha(m, ca);
        return m;
    };
    auto run = [&](pixman_op_t op, pixman_image_t* m) {
        pixman_image_composite32(op, source, m, target, x, y, 0, 0, x, y, w, h);
        pixman_image_unref(m);
    };
    if (color == Color3B::WHITE) {
        run(blend == BlendMode::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER,
            masked(uint32_t{opacity} << 24, false));
        return;
    }
    if (blend == BlendMode::Normal)
        run(PIXMAN_OP_OUT_REVERSE, masked(uint32_t{opacity} << 24, false));
    run(PIXMAN_OP_ADD, masked(premultiplied(color, opacity), true));
}

// The picture drawn: the inside of a larger one (whose rest must not show), or all of it.
struct AtlasRegion {
    explicit AtlasRegion(bool inside)
        : whole(createPremultipliedImage(softPicture(40, 34))),
          width(inside ? 29 : 40),
          height(inside ? 25 : 34) {
        const int x = inside ? 5 : 0, y = inside ? 3 : 0;
        const int stride = pixman_image_get_stride(whole);
        region = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, width, height,
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixman_image_get_data(whole)) +
                                        y * stride + x * 4),
            stride);
    }
    ~AtlasRegion() {
        pixman_image_unref(region);
        pixman_image_unref(whole);
    }
    AtlasRegion(const AtlasRegion&) = delete;
    AtlasRegion& operator=(const AtlasRegion&) = delete;

    pixman_image_t* whole;
    pixman_image_t* region = nullptr;
    int width, height;
};

// The renderer's drawing of `picture` placed by `place` over the background, with and without
// the processor's vector units (where it has them), must give the bytes of `expected`.
void expectDrawnAs(pixman_image_t* picture, const AffineTransform& place, Renderer::Filter filter,
                   uint8_t opacity, const Color3B& color, pixman_image_t* expected) {
    pixman_image_set_transform(picture, nullptr);
    pixman_image_set_repeat(picture, PIXMAN_REPEAT_NONE);
    for (bool vectors : {true, false}) {
        SCOPED_TRACE(vectors ? "vector rows" : "scalar rows");
        SpanPainter::setVectorUnits(vectors);
        pixman_image_t* drawn = background();
        {
            Renderer renderer(drawn);
            renderer.setFilter(filter);
            renderer.drawImage(picture, place, opacity, color);
        }
        EXPECT_TRUE(sameBytes(drawn, expected));
        pixman_image_unref(drawn);
    }
    SpanPainter::setVectorUnits(true);
}

struct TurnCase {
    const char* name;
    float degrees;
    float scale;
    Renderer::Filter filter;
    uint8_t opacity;
    Color3B color;
    bool atlasRegion;  // drawn from the inside of a larger picture, whose rest it must not show
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class TurnedPictureTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnedPictureTest, MatchesPixmanAffineCompositeByteForByte) {
    const TurnCase& c = GetParam();
    // Sampling past the region must see transparency.
    const AtlasRegion atlas(c.atlasRegion);
    pixman_image_t* region = atlas.region;

    const double r = c.degrees * M_PI / 180.0;
    AffineTransform place;
    place.a = static_cast<float>(std::cos(r) * c.scale);
    place.b = static_cast<float>(std::sin(r) * c.scale);
    place.c = static_cast<float>(-std::sin(r) * c.scale);
    place.d = static_cast<float>(std::cos(r) * c.scale);
    place.tx = 47.3f;
    place.ty = 9.71f;

    pixman_image_t* expected = background();
    pixman_transform_t fixed = pixelToTexel(place);
    pixman_image_set_transform(region, &fixed);
    pixman_image_set_filter(
        region,
        c.filter == Renderer::Filter::Bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
        nullptr, 0);
    pixman_image_set_repeat(region, PIXMAN_REPEAT_NONE);
    referenceBlend(region, nullptr, expected, c.opacity, c.color, BlendMode::Normal);
    expectDrawnAs(region, place, c.filter, c.opacity, c.color, expected);
    pixman_image_unref(expected);
}

const Color3B kTint(200, 90, 30);

INSTANTIATE_TEST_SUITE_P(
    Cases, TurnedPictureTest,
    ::testing::Values(
        TurnCase{"bilinear_30", 30, 1, Renderer::Filter::Bilinear, 255, Color3B::WHITE, false},
        TurnCase{"bilinear_137_scaled", 137, 1.7f, Renderer::Filter::Bilinear, 255, Color3B::WHITE,
                 false},
        TurnCase{"bilinear_minus_12_shrunk", -12, 0.6f, Renderer::Filter::Bilinear, 255,
                 Color3B::WHITE, true},
        TurnCase{"nearest_45", 45, 1.3f, Renderer::Filter::Nearest, 255, Color3B::WHITE, false},
        TurnCase{"faded", 71, 1, Renderer::Filter::Bilinear, 140, Color3B::WHITE, true},
        TurnCase{"tinted_faded", 200, 1.1f, Renderer::Filter::Bilinear, 180, kTint, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct StretchCase {
    const char* name;
    float scaleX;
    float scaleY;
    Renderer::Filter filter;
    uint8_t opacity;
    bool atlasRegion;
};

void PrintTo(const StretchCase& c, std::ostream* os) {
    *os << c.name;
}

class TintedStretchTest : public ::testing::TestWithParam<StretchCase> {};

// A tinted picture kept square to the pixel grid is painted by rows: it must give what pixman's
// two passes (removal by coverage, then the tinted colour added) give over the pixels whose
// centres it covers, its edge texels padded outwards.
TEST_P(TintedStretchTest, MatchesPixmansTwoPassesByteForByte) {
    const StretchCase& c = GetParam();
    const AtlasRegion atlas(c.atlasRegion);
    pixman_image_t* region = atlas.region;
    const int rw = atlas.width, rh = atlas.height;
    AffineTransform place;
    place.a = c.scaleX;
    place.d = c.scaleY;
    place.tx = c.scaleX < 0 ? 70.6f : 11.3f;
    place.ty = 4.71f;
    auto edge = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    const double ends[4] = {place.tx, place.tx + rw * c.scaleX, place.ty, place.ty + rh * c.scaleY};
    const int x0 = std::max(0, edge(std::min(ends[0], ends[1])));
    const int x1 = std::min(kSize, edge(std::max(ends[0], ends[1])));
    const int y0 = std::max(0, edge(std::min(ends[2], ends[3])));
    const int y1 = std::min(kSize, edge(std::max(ends[2], ends[3])));

    pixman_image_t* expected = background();
    pixman_transform_t fixed = pixelToTexel(place);
    pixman_image_set_transform(region, &fixed);
    pixman_image_set_filter(
        region,
        c.filter == Renderer::Filter::Bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
        nullptr, 0);
    pixman_image_set_repeat(region, PIXMAN_REPEAT_PAD);
    referenceBlend(region, nullptr, expected, c.opacity, kTint, BlendMode::Normal, x0, y0, x1 - x0,
                   y1 - y0);
    expectDrawnAs(region, place, c.filter, c.opacity, kTint, expected);
    pixman_image_unref(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TintedStretchTest,
    ::testing::Values(
        StretchCase{"enlarged", 2.0f, 2.0f, Renderer::Filter::Bilinear, 255, false},
        StretchCase{"shrunk_faded", 0.63f, 0.71f, Renderer::Filter::Bilinear, 170, true},
        StretchCase{"stretched_one_way", 1.7f, 0.9f, Renderer::Filter::Bilinear, 255, true},
        StretchCase{"mirrored", -1.4f, 1.4f, Renderer::Filter::Bilinear, 230, false},
        StretchCase{"nearest", 1.3f, 2.2f, Renderer::Filter::Nearest, 200, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Long rows, most of whose samples lie inside the picture, painted eight pixels at a time and
// one by one, and cut into pieces of 1 to 19 pixels (a mesh's rows, ending in partial groups),
// under every sampling, edge rule and blend: the bytes must be the same.
TEST(SpanPainterRowsTest, VectorRowsGiveTheScalarBytes) {
    const Image image = softPicture(83, 71);
    pixman_image_t* picture = createPremultipliedImage(image);
    const SpanPainter::Picture texels{pixman_image_get_data(picture),
                                      pixman_image_get_stride(picture) / 4, image.width,
                                      image.height};
    struct Blend {
        uint8_t opacity;
        Color3B color;
        BlendMode blend;
    };
    const Blend blends[] = {{255, Color3B::WHITE, BlendMode::Normal},
                            {133, Color3B::WHITE, BlendMode::Normal},
                            {190, Color3B::WHITE, BlendMode::Additive},
                            {222, kTint, BlendMode::Normal},
                            {170, kTint, BlendMode::Additive}};
    // Turns both ways and past a quarter, shrunk and grown, so that rows step every direction.
    const double turns[][2] = {{17, 1}, {-33, 1.4}, {101, 0.7}, {200, 1.1}, {0.5, 0.9}};
    for (const Blend& b : blends) {
        for (const auto& turn : turns) {
            const double r = turn[0] * M_PI / 180.0;
            AffineTransform place;
            place.a = static_cast<float>(std::cos(r) * turn[1]);
            place.b = static_cast<float>(std::sin(r) * turn[1]);
            place.c = static_cast<float>(-std::sin(r) * turn[1]);
            place.d = static_cast<float>(std::cos(r) * turn[1]);
            place.tx = 48.6f - (place.a * 41.5f + place.c * 35.5f);
            place.ty = 48.2f - (place.b * 41.5f + place.d * 35.5f);
            const pixman_transform_t fixed = pixelToTexel(place);
            for (bool bilinear : {true, false}) {
                for (SpanPainter::Edges edges :
                     {SpanPainter::Edges::Transparent, SpanPainter::Edges::Pad}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "turn " << turn[0] << " scale " << turn[1] << " opacity "
                                 << int{b.opacity} << (bilinear ? " bilinear" : " nearest")
                                 << (edges == SpanPainter::Edges::Pad ? " pad" : ""));
                    pixman_image_t* painted[3];
                    for (int k = 0; k < 3; ++k) {
                        SpanPainter::setVectorUnits(k != 1);
                        painted[k] = background();
                        SpanPainter painter(painted[k], texels, bilinear, edges, b.opacity, b.color,
                                            b.blend);
                        painter.setTransform(fixed);
                        for (int y = 0; y < kSize; ++y) {
                            if (k < 2) {
                                painter.paintRow(y, 0, kSize);
                                continue;
                            }
                            for (int x = 0, piece = y; x < kSize; ++piece) {
                                const int end = std::min(kSize, x + 1 + piece % 19);
                                painter.paintRow(y, x, end);
                                x = end;
                            }
                        }
                    }
                    SpanPainter::setVectorUnits(true);
                    EXPECT_TRUE(sameBytes(painted[0], painted[1]));
                    EXPECT_TRUE(sameBytes(painted[2], painted[1]));
                    for (pixman_image_t* p : painted)
                        pixman_image_unref(p);
                }
            }
        }
    }
    pixman_image_unref(picture);
}

// A region of a picture whose rows are longer than the vector lanes take in 16 bits: its rows
// must give the same bytes with and without the vector units.
TEST(SpanPainterRowsTest, RegionOfAVeryWidePictureGivesTheScalarBytes) {
    const Image image = softPicture(33100, 6);
    pixman_image_t* picture = createPremultipliedImage(image);
    const int stride = pixman_image_get_stride(picture) / 4;
    const SpanPainter::Picture region{pixman_image_get_data(picture) + 32800, stride, 250,
                                      image.height};
    // Rows stepping along the region, a little down it.
    pixman_transform_t fixed{};
    const double m[2][3] = {{0.93, -0.21, 100.3}, {0.03, 0.04, 0.7}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column)
            fixed.matrix[row][column] = pixman_double_to_fixed(m[row][column]);
    }
    fixed.matrix[2][2] = pixman_fixed_1;
    pixman_image_t* painted[2];
    for (int k = 0; k < 2; ++k) {
        SpanPainter::setVectorUnits(k == 0);
        painted[k] = background();
        SpanPainter painter(painted[k], region, true, SpanPainter::Edges::Transparent, 255,
                            Color3B::WHITE, BlendMode::Normal);
        painter.setTransform(fixed);
        painter.paintReach(0, 0, kSize, kSize);
    }
    SpanPainter::setVectorUnits(true);
    EXPECT_TRUE(sameBytes(painted[0], painted[1]));
    for (pixman_image_t* p : painted)
        pixman_image_unref(p);
    pixman_image_unref(picture);
}

// A grid of cells over the picture, each cut into two triangles, its inner corners pushed about
// by up to `jitter` of a cell so that the triangles are uneven; the outer corners stay on the
// rectangle's sides.
struct Mesh {
    std::vector<Vec2> positions;  // node space, y up
    std::vector<Vec2> texels;
    std::vector<int> indices;
};

Mesh gridMesh(int cells, float x0, float y0, float size, float texSize, float jitter = 0.6f) {
    Mesh mesh;
    uint32_t seed = 7;
    auto push = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % 1000) / 1000.0f - 0.5f;
    };
    const float step = size / static_cast<float>(cells);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const bool inner = i > 0 && j > 0 && i < cells && j < cells;
            const float dx = inner ? push() * step * jitter : 0;
            const float dy = inner ? push() * step * jitter : 0;
            mesh.positions.emplace_back(x0 + static_cast<float>(i) * step + dx,
                                        y0 + static_cast<float>(j) * step + dy);
            mesh.texels.emplace_back(
                static_cast<float>(i) * texSize / static_cast<float>(cells),
                texSize - static_cast<float>(j) * texSize / static_cast<float>(cells));
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
            // Alternate diagonals, so that edges run both ways.
            const bool flip = (i + j) % 2 == 0;
            for (int k :
                 flip ? std::vector<int>{a, b, d, a, d, c} : std::vector<int>{a, b, c, b, d, c})
                mesh.indices.push_back(k);
        }
    }
    return mesh;
}

// The triangles one at a time through pixman: each one's pixel-centre coverage as an a1 image,
// its texel map as the picture's transform, its bounding box composited.
void referenceTriangles(pixman_image_t* target, pixman_image_t* picture, const Mesh& mesh,
                        uint8_t opacity, const Color3B& color, BlendMode blend, bool bilinear,
                        int size = kSize) {
    pixman_image_set_filter(picture, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                            nullptr, 0);
    pixman_image_set_repeat(picture, PIXMAN_REPEAT_PAD);
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        double px[3], py[3];
        const Vec2* tex[3];
        for (int k = 0; k < 3; ++k) {
            const int i = mesh.indices[t + k];
            px[k] = mesh.positions[i].x;
            py[k] = size - static_cast<double>(mesh.positions[i].y);
            tex[k] = &mesh.texels[i];
        }
        // The renderer's own sampling map: what is checked is the painting through it.
        const double us[3] = {tex[0]->x, tex[1]->x, tex[2]->x};
        const double vs[3] = {tex[0]->y, tex[1]->y, tex[2]->y};
        pixman_transform_t fixed;
        ASSERT_TRUE(SpanPainter::triangleSampling(px, py, us, vs, &fixed));
        const int x0 = static_cast<int>(std::floor(std::min({px[0], px[1], px[2]})));
        const int y0 = static_cast<int>(std::floor(std::min({py[0], py[1], py[2]})));
        const int w = static_cast<int>(std::ceil(std::max({px[0], px[1], px[2]}))) - x0;
        const int h = static_cast<int>(std::ceil(std::max({py[0], py[1], py[2]}))) - y0;
        pixman_image_t* cover = pixman_image_create_bits(PIXMAN_a1, w, h, nullptr, 0);
        auto fx = [](double v, int base) { return pixman_double_to_fixed(v - base); };
        pixman_triangle_t tri{{fx(px[0], x0), fx(py[0], y0)},
                              {fx(px[1], x0), fx(py[1], y0)},
                              {fx(px[2], x0), fx(py[2], y0)}};
        pixman_add_triangles(cover, 0, 0, 1, &tri);
        // The cover as an a8r8g8b8 mask of the target, at the box.
        pixman_image_t* white = solid(0xffffffffu, false);
        pixman_image_t* boxMask = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_SRC, white, cover, boxMask, 0, 0, 0, 0, x0, y0, w, h);
        pixman_image_set_transform(picture, &fixed);
        referenceBlend(picture, boxMask, target, opacity, color, blend, 0, 0, size, size);
        for (pixman_image_t* image : {cover, white, boxMask})
            pixman_image_unref(image);
    }
    pixman_image_set_transform(picture, nullptr);
}

struct MeshCase {
    const char* name;
    Renderer::Filter filter;
    uint8_t opacity;
    Color3B color;
    BlendMode blend;
};

void PrintTo(const MeshCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshTest : public ::testing::TestWithParam<MeshCase> {
  protected:
    void TearDown() override { AutoreleasePool::drain(); }
};

// Draws the mesh over a picture of `size` texels and checks it against each of its triangles
// composited by pixman.
void expectMeshAsPixman(const MeshCase& c, const Mesh& mesh, int size) {
    RefPtr<Texture> texture = Texture::createWithImage(softPicture(size, size));
    RefPtr<Node> node = Node::create();
    pixman_image_t* drawn = background();
    {
        Renderer renderer(drawn);
        renderer.setFilter(c.filter);
        renderer.drawTriangles(node.get(), texture.get(), mesh.positions, mesh.texels, mesh.indices,
                               c.opacity, c.color, c.blend);
    }
    pixman_image_t* expected = background();
    pixman_image_t* picture = copyPremultipliedImage(texture->getPremultipliedImage());
    referenceTriangles(expected, picture, mesh, c.opacity, c.color, c.blend,
                       c.filter == Renderer::Filter::Bilinear);
    EXPECT_TRUE(sameBytes(drawn, expected));
    for (pixman_image_t* image : {drawn, expected, picture})
        pixman_image_unref(image);
}

TEST_P(MeshTest, OnePassMatchesEachTriangleCompositedByPixman) {
    const MeshCase& c = GetParam();
    // 16 x 16 cells: 512 triangles, some of them poking past the target's left side.
    const Mesh mesh = gridMesh(16, -6.5f, 3.25f, 90.0f, 64.0f);
    expectMeshAsPixman(c, mesh, 64);
}

// An even grid whose every triangle has the same texel map, exactly: spans of neighbours meet
// and go as one run. Some triangles come twice and one large one lies over many, so that
// overlapping spans of one map show too.
TEST_P(MeshTest, TrianglesOfOneMapMatchEachCompositedByPixman) {
    const MeshCase& c = GetParam();
    // Cells of 8 pixels showing 6 texels: a map of 0.75 that 16.16 holds exactly.
    Mesh mesh = gridMesh(8, 9.0f, 11.0f, 64.0f, 48.0f, 0.0f);
    const std::vector<int> cell(mesh.indices.begin(), mesh.indices.begin() + 6);
    mesh.indices.insert(mesh.indices.begin() + 30, cell.begin(), cell.end());
    mesh.indices.insert(mesh.indices.begin() + 60, mesh.indices.begin() + 57,
                        mesh.indices.begin() + 60);
    for (int corner : {0, 7 * 9 + 5, 3 * 9 + 8})  // grid corners: the grid's own map
        mesh.indices.push_back(corner);
    // With and without the processor's vector units, where it has them.
    for (bool vectors : {true, false}) {
        SCOPED_TRACE(vectors ? "vector rows" : "scalar rows");
        SpanPainter::setVectorUnits(vectors);
        expectMeshAsPixman(c, mesh, 48);
    }
    SpanPainter::setVectorUnits(true);
}

// Two meshes of different maps over each other, then some of the first again: where spans of a
// row overlap, each pixel shows the triangles in the order they are listed.
TEST_P(MeshTest, OverlappingTrianglesGoInTheirOrder) {
    const MeshCase& c = GetParam();
    Mesh mesh = gridMesh(6, 4.0f, 6.0f, 70.0f, 64.0f);
    const Mesh over = gridMesh(5, 17.5f, 2.25f, 61.0f, 40.0f);
    const int base = static_cast<int>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), over.positions.begin(), over.positions.end());
    mesh.texels.insert(mesh.texels.end(), over.texels.begin(), over.texels.end());
    const std::vector<int> again(mesh.indices.begin() + 18, mesh.indices.begin() + 48);
    for (int i : over.indices)
        mesh.indices.push_back(base + i);
    mesh.indices.insert(mesh.indices.end(), again.begin(), again.end());
    expectMeshAsPixman(c, mesh, 64);
}

// An even grid of one map over each side of the target, a cell of it listed twice, once with
// its corners the other way round: its triangles walk down the rows together by their outline,
// clipped, each pixel painted as often as triangles hold it.
TEST_P(MeshTest, OneMapPastTheTargetsSidesMatchesEachCompositedByPixman) {
    const MeshCase& c = GetParam();
    struct Place {
        float x, y;
    };
    for (const Place& at :
         {Place{-21.0f, 40.0f}, Place{50.0f, -17.0f}, Place{-13.0f, -9.0f}, Place{45.0f, 52.0f}}) {
        SCOPED_TRACE(::testing::Message() << "at " << at.x << ", " << at.y);
        Mesh mesh = gridMesh(8, at.x, at.y, 64.0f, 48.0f, 0.0f);
        const std::vector<int> cell(mesh.indices.begin() + 12, mesh.indices.begin() + 18);
        mesh.indices.insert(mesh.indices.end(), cell.begin(), cell.end());
        mesh.indices.insert(mesh.indices.end(), cell.rbegin(), cell.rend());
        expectMeshAsPixman(c, mesh, 48);
    }
    // Few enough to walk triangle by triangle.
    const Mesh few = gridMesh(2, -5.0f, 70.0f, 16.0f, 12.0f, 0.0f);
    expectMeshAsPixman(c, few, 48);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeshTest,
    ::testing::Values(
        MeshCase{"bilinear", Renderer::Filter::Bilinear, 255, Color3B::WHITE, BlendMode::Normal},
        MeshCase{"nearest", Renderer::Filter::Nearest, 255, Color3B::WHITE, BlendMode::Normal},
        MeshCase{"faded", Renderer::Filter::Bilinear, 101, Color3B::WHITE, BlendMode::Normal},
        MeshCase{"tinted", Renderer::Filter::Bilinear, 230, kTint, BlendMode::Normal},
        MeshCase{"additive", Renderer::Filter::Bilinear, 255, Color3B::WHITE, BlendMode::Additive},
        MeshCase{"additive_tinted", Renderer::Filter::Bilinear, 200, kTint, BlendMode::Additive}),
    [](const auto& info) { return std::string(info.param.name); });

// Each pixel whose centre the mesh covers is painted once: added light shows a gap as black
// and a pixel painted twice as twice as bright.
TEST_F(MeshTest, NeighbouringTrianglesNeitherGapNorOverlap) {
    RefPtr<Texture> texture = Texture::createWithImage(
        makeImage(4, 4, [](int, int) { return Color4B(255, 255, 255, 16); }));
    Mesh grid = gridMesh(12, 10.3f, 7.6f, 71.5f, 4.0f);
    // A fan of thin triangles about one corner: many edges meet there.
    Mesh fan;
    fan.positions.emplace_back(30.37f, 60.21f);
    fan.texels.emplace_back(2, 2);
    for (int k = 0; k <= 40; ++k) {
        const double angle = k * 2 * M_PI / 40;
        fan.positions.emplace_back(static_cast<float>(30.37 + 20.3 * std::cos(angle)),
                                   static_cast<float>(60.21 + 20.3 * std::sin(angle)));
        fan.texels.emplace_back(static_cast<float>(2 + 1.5 * std::cos(angle)),
                                static_cast<float>(2 + 1.5 * std::sin(angle)));
        if (k > 0) {
            for (int i : {0, k, k + 1})
                fan.indices.push_back(i);
        }
    }
    for (const Mesh* mesh : {&grid, &fan}) {
        Renderer renderer(kSize, kSize);
        RefPtr<Node> node = Node::create();
        renderer.drawTriangles(node.get(), texture.get(), mesh->positions, mesh->texels,
                               mesh->indices, 255, Color3B::WHITE, BlendMode::Additive);
        Image out = renderer.readPixels();
        int once = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const uint8_t alpha = out.pixels[(static_cast<size_t>(y) * kSize + x) * 4 + 3];
                ASSERT_TRUE(alpha == 0 || alpha == 16) << x << ", " << y << ": " << int(alpha);
                once += alpha == 16;
            }
        }
        if (mesh == &grid) {
            // The grid's outline is a rectangle: exactly the pixels whose centres it holds.
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    const double cx = x + 0.5, cy = kSize - (y + 0.5);
                    const bool inside =
                        cx >= 10.3 && cx < 10.3 + 71.5 && cy > 7.6 && cy <= 7.6 + 71.5;
                    EXPECT_EQ(out.pixels[(static_cast<size_t>(y) * kSize + x) * 4 + 3],
                              inside ? 16 : 0)
                        << x << ", " << y;
                }
            }
        } else {
            EXPECT_GT(once, 1200);  // about pi * 20.3^2
        }
    }
}

// A box of target pixels, right and bottom edges out.
struct PixelBox {
    int x0, y0, x1, y1;
};

// A grid of `cells` squared over a picture of `texSide` texels, `side` pixels wide in node space
// (y up), turned clockwise by `degrees` about (cx, cy): one rigid piece, its corners floats.
Mesh turnedGrid(int cells, double side, double texSide, double degrees, double cx, double cy) {
    Mesh mesh;
    const double r = -degrees * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const double u = (i * side / cells) - side / 2, v = (j * side / cells) - side / 2;
            mesh.positions.emplace_back(static_cast<float>(cx + cs * u - sn * v),
                                        static_cast<float>(cy + sn * u + cs * v));
            mesh.texels.emplace_back(static_cast<float>(i * texSide / cells),
                                     static_cast<float>(texSide - j * texSide / cells));
            if (i < cells && j < cells) {
                const int a = j * (cells + 1) + i;
                for (int k : {a, a + 1, a + cells + 2, a, a + cells + 2, a + cells + 1})
                    mesh.indices.push_back(k);
            }
        }
    }
    return mesh;
}

// Each triangle's corners in pixels (y down in a target `height` high) and its texels.
struct Corners {
    double xs[3], ys[3], us[3], vs[3];
};

std::vector<Corners> cornersOf(const Mesh& mesh, int height) {
    std::vector<Corners> out;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        Corners c;
        for (int k = 0; k < 3; ++k) {
            const size_t i = static_cast<size_t>(mesh.indices[t + static_cast<size_t>(k)]);
            c.xs[k] = mesh.positions[i].x;
            c.ys[k] = height - static_cast<double>(mesh.positions[i].y);
            c.us[k] = mesh.texels[i].x;
            c.vs[k] = mesh.texels[i].y;
        }
        out.push_back(c);
    }
    return out;
}

// A rigid grid's triangles, far out and turned, all agree with the first one's map fitted at its
// centre, as the renderer joins them; those of a mesh bent by a fraction of a pixel agree with
// none of their neighbours'.
TEST(SamplesAgreeTest, JoinsARigidGridAndKeepsABentOneApart) {
    for (double degrees : {0.0, 7.0, 20.0, 45.0, 71.0}) {
        SCOPED_TRACE(::testing::Message() << degrees << " degrees");
        const Mesh grid = turnedGrid(16, 256, 256, degrees, 340, 512);
        const std::vector<Corners> corners = cornersOf(grid, 1024);
        const Corners& c0 = corners[0];
        pixman_transform_t own, first;
        ASSERT_TRUE(SpanPainter::triangleSampling(c0.xs, c0.ys, c0.us, c0.vs, &own));
        auto centre = [](const double* v) { return (v[0] + v[1] + v[2]) / 3; };
        ASSERT_TRUE(SpanPainter::fittedAt(own, centre(c0.xs), centre(c0.ys), centre(c0.us),
                                          centre(c0.vs), &first));
        int agree = 0;
        for (const Corners& c : corners)
            agree += SpanPainter::samplesAgree(first, c.xs, c.ys, c.us, c.vs);
        EXPECT_EQ(agree, static_cast<int>(corners.size()));
    }
    // Inner corners moved by up to a twentieth of a 16-pixel cell.
    const int cells = 16;
    const Mesh bent = gridMesh(cells, 200.0f, 300.0f, 256.0f, 256.0f, 0.05f);
    const std::vector<Corners> corners = cornersOf(bent, 1024);
    int checked = 0;
    for (size_t t = 1; t < corners.size(); ++t) {
        // Only cells clear of the mesh's sides, whose corners all moved.
        const int cell = static_cast<int>(t / 2), i = cell % cells, j = cell / cells;
        if (i == 0 || j == 0 || i >= cells - 1 || j >= cells - 1)
            continue;
        const Corners& before = corners[t - 1];
        pixman_transform_t map;
        ASSERT_TRUE(
            SpanPainter::triangleSampling(before.xs, before.ys, before.us, before.vs, &map));
        const Corners& c = corners[t];
        EXPECT_FALSE(SpanPainter::samplesAgree(map, c.xs, c.ys, c.us, c.vs)) << "triangle " << t;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

// The limit is in 16.16 units of a texel at the triangle's corners, either way in either
// coordinate; a triangle with no area in texels joins nothing.
TEST(SamplesAgreeTest, HoldsSamplesWithinTheLimit) {
    // Corners on whole pixels, 0.75 of a texel apart: a map 16.16 holds exactly.
    const Corners c{{10, 30, 10}, {20, 20, 44}, {7.5, 22.5, 7.5}, {15, 15, 33}};
    pixman_transform_t own;
    ASSERT_TRUE(SpanPainter::triangleSampling(c.xs, c.ys, c.us, c.vs, &own));
    struct Case {
        int row, moved;
        bool agrees;
    };
    for (const Case& k :
         {Case{0, 0, true}, Case{0, SpanPainter::kAgreement, true},
          Case{0, -SpanPainter::kAgreement - 1, false}, Case{1, -SpanPainter::kAgreement, true},
          Case{1, SpanPainter::kAgreement + 1, false}}) {
        pixman_transform_t shared = own;
        shared.matrix[k.row][2] += k.moved;
        EXPECT_EQ(SpanPainter::samplesAgree(shared, c.xs, c.ys, c.us, c.vs), k.agrees)
            << "row " << k.row << " moved " << k.moved;
    }
    // A slope one unit steeper moves the far corner by its distance from the origin.
    pixman_transform_t steeper = own;
    steeper.matrix[0][1] += 1;
    EXPECT_TRUE(SpanPainter::samplesAgree(steeper, c.xs, c.ys, c.us, c.vs));
    steeper.matrix[0][1] += SpanPainter::kAgreement / 44;
    EXPECT_FALSE(SpanPainter::samplesAgree(steeper, c.xs, c.ys, c.us, c.vs));
    const double flat[3] = {7.5, 22.5, 37.5}, line[3] = {15, 15, 15};
    EXPECT_FALSE(SpanPainter::samplesAgree(own, c.xs, c.ys, flat, line));
}

// Colour and alpha in waves, premultiplied neighbours at most 32 apart: a sample moved by up to
// two steps of bilinear weights each way changes by at most one.
Image wavePicture(int side, bool opaque) {
    auto wave = [](int v) { return static_cast<uint8_t>(std::abs(v % 510 - 255)); };
    return makeImage(side, side, [&](int x, int y) {
        return Color4B(wave(x * 23 + 40), wave(y * 21 + 7), wave(x * 11 + y * 12),
                       opaque ? 255 : static_cast<uint8_t>(255 - wave(x * 4 + y * 3 + 100) / 3));
    });
}

// A rigid grid turned as the benchmark's, far out in a large target, drawn through one map:
// each pixel within one of each triangle composited by pixman through its own (two where a
// translucent sample's colour and alpha move apart, each by one, and blending over adds the
// two), and few of them off. Nearest sampling joins only equal maps: the same bytes.
TEST(MeshJoinTest, RigidGridPaintsWithinOneOfEachTriangleCompositedByPixman) {
    constexpr int kTarget = 400;
    constexpr int kSide = 150;  // pixels; the grid's pixels number about its square
    RefPtr<Node> node = Node::create();
    struct Case {
        const char* name;
        bool opaque;
        Renderer::Filter filter;
        uint8_t opacity;
        Color3B color;
        BlendMode blend;
        int most;  // difference in a channel
    };
    const Case cases[] = {
        {"opaque", true, Renderer::Filter::Bilinear, 255, Color3B::WHITE, BlendMode::Normal, 1},
        {"faded", false, Renderer::Filter::Bilinear, 200, Color3B::WHITE, BlendMode::Normal, 2},
        {"additive_tinted", false, Renderer::Filter::Bilinear, 200, kTint, BlendMode::Additive, 1},
        {"nearest", false, Renderer::Filter::Nearest, 255, Color3B::WHITE, BlendMode::Normal, 0}};
    for (const Case& c : cases) {
        RefPtr<Texture> texture = Texture::createWithImage(wavePicture(64, c.opaque));
        for (double degrees : {7.0, 20.0, 45.0, 71.0}) {
            SCOPED_TRACE(::testing::Message() << c.name << " " << degrees << " degrees");
            const Mesh mesh = turnedGrid(16, kSide, 64, degrees, 290, 270);
            pixman_image_t* drawn = background(kTarget);
            {
                Renderer renderer(drawn);
                renderer.setFilter(c.filter);
                renderer.drawTriangles(node.get(), texture.get(), mesh.positions, mesh.texels,
                                       mesh.indices, c.opacity, c.color, c.blend);
            }
            pixman_image_t* expected = background(kTarget);
            pixman_image_t* picture = copyPremultipliedImage(texture->getPremultipliedImage());
            referenceTriangles(expected, picture, mesh, c.opacity, c.color, c.blend,
                               c.filter == Renderer::Filter::Bilinear, kTarget);
            int off = 0, most = 0;
            for (int y = 0; y < kTarget; ++y) {
                const auto* a = reinterpret_cast<const uint8_t*>(pixman_image_get_data(drawn)) +
                                y * pixman_image_get_stride(drawn);
                const auto* b = reinterpret_cast<const uint8_t*>(pixman_image_get_data(expected)) +
                                y * pixman_image_get_stride(expected);
                for (int x = 0; x < kTarget * 4; x += 4) {
                    int worst = 0;
                    for (int k = 0; k < 4; ++k)
                        worst = std::max(worst, std::abs(a[x + k] - b[x + k]));
                    most = std::max(most, worst);
                    off += worst > 0;
                }
            }
            EXPECT_LE(most, c.most);
            EXPECT_LE(off, kSide * kSide / 10);
            for (pixman_image_t* image : {drawn, expected, picture})
                pixman_image_unref(image);
        }
    }
}

// `picture` turned by `degrees` and scaled about its centre, put at the target's, painted only
// where `hulls` reach within `box`, plain and tinted, with and without the vector units: every
// sample in the box that reads a non-clear texel must be painted, with the bytes of pixman's
// composite over the box, and nothing outside it.
void expectHullsPaintAsPixman(pixman_image_t* picture, const PictureHulls& hulls, double degrees,
                              double scale, float centreX = 48.3f, float centreY = 47.6f,
                              const PixelBox& box = {0, 0, kSize, kSize}) {
    const int w = pixman_image_get_width(picture), h = pixman_image_get_height(picture);
    const SpanPainter::Picture texels{pixman_image_get_data(picture),
                                      pixman_image_get_stride(picture) / 4, w, h};
    const double r = degrees * M_PI / 180.0;
    AffineTransform place;
    place.a = static_cast<float>(std::cos(r) * scale);
    place.b = static_cast<float>(std::sin(r) * scale);
    place.c = static_cast<float>(-std::sin(r) * scale);
    place.d = static_cast<float>(std::cos(r) * scale);
    place.tx = centreX - (place.a * w + place.c * h) / 2;
    place.ty = centreY - (place.b * w + place.d * h) / 2;
    pixman_transform_t fixed = pixelToTexel(place);
    struct Blend {
        uint8_t opacity;
        Color3B color;
    };
    for (bool bilinear : {true, false}) {
        for (const Blend& b : {Blend{255, Color3B::WHITE}, Blend{170, kTint}}) {
            SCOPED_TRACE(::testing::Message()
                         << "turn " << degrees << " scale " << scale
                         << (bilinear ? " bilinear" : " nearest") << " opacity " << int{b.opacity});
            pixman_image_t* expected = background();
            pixman_image_set_transform(picture, &fixed);
            pixman_image_set_filter(
                picture, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
            referenceBlend(picture, nullptr, expected, b.opacity, b.color, BlendMode::Normal,
                           box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
            for (bool vectors : {true, false}) {
                SpanPainter::setVectorUnits(vectors);
                pixman_image_t* painted = background();
                SpanPainter painter(painted, texels, bilinear, SpanPainter::Edges::Transparent,
                                    b.opacity, b.color, BlendMode::Normal);
                painter.setTransform(fixed);
                painter.paintHulls(hulls, box.x0, box.y0, box.x1, box.y1);
                EXPECT_TRUE(sameBytes(painted, expected));
                pixman_image_unref(painted);
            }
            SpanPainter::setVectorUnits(true);
            pixman_image_unref(expected);
        }
    }
}

PictureHulls hullsOf(pixman_image_t* picture) {
    return PictureHulls(pixman_image_get_data(picture), pixman_image_get_stride(picture) / 4,
                        pixman_image_get_width(picture), pixman_image_get_height(picture));
}

// A star of `rays` rays with clear gaps, `side` texels square.
Image starPicture(int side, int rays, double within) {
    return makeImage(side, side, [&](int x, int y) {
        const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
        const bool ray =
            std::cos(rays * std::atan2(dy, dx)) > within && dx * dx + dy * dy < side * side * 0.22;
        return ray ? Color4B(255, 230, 150, static_cast<uint8_t>(90 + (x + y) % 160))
                   : Color4B(0, 0, 0, 0);
    });
}

// Pictures clear but for one texel (in the middle, at a corner, on the edges), and two with
// clear texels strewn over them, turned every few degrees, shrunk and grown.
TEST(PictureHullsTest, NoSampleOfAVisibleTexelIsPassedOver) {
    constexpr int kW = 21, kH = 17;
    std::vector<Image> images;
    const int spots[][2] = {{10, 8}, {0, 0}, {kW - 1, 5}, {3, kH - 1}};
    for (const auto& spot : spots) {
        images.push_back(makeImage(kW, kH, [&](int x, int y) {
            return x == spot[0] && y == spot[1] ? Color4B(250, 120, 40, 255) : Color4B(0, 0, 0, 0);
        }));
    }
    images.push_back(softPicture(kW, kH));
    images.push_back(makeImage(kW, kH, [](int x, int y) {
        return (x * 5 + y) % 3 == 0 ? Color4B(0, 0, 0, 0) : Color4B(90, 200, 30, 200);
    }));
    for (size_t k = 0; k < images.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "picture " << k);
        pixman_image_t* picture = createPremultipliedImage(images[k]);
        const PictureHulls hulls = hullsOf(picture);
        // The strewn picture's hulls cover it all and overlap; with fewer clear texels it gets
        // one round it all.
        ASSERT_EQ(hulls.count(), k < 5 ? 1 : 4);
        EXPECT_GT(hulls.share(), k < 4 ? 0.0 : 0.95);
        EXPECT_LT(hulls.share(), k < 4 ? 0.05 : 1.3);
        for (double degrees = 1.3; degrees < 360; degrees += 11.9) {
            for (double scale : {1.0, 0.37, 3.3})
                expectHullsPaintAsPixman(picture, hulls, degrees, scale);
        }
        pixman_image_unref(picture);
    }
}

// Quarter turns placed in 64ths of a pixel put the hulls' corners, and so level edges, on whole
// rows and columns of pixels: the walk takes both ends of such an edge.
TEST(PictureHullsTest, CornersOnWholeRowsPaintAsPixman) {
    pixman_image_t* star = createPremultipliedImage(starPicture(40, 5, 0.4));
    const PictureHulls hulls = hullsOf(star);
    for (double degrees : {0.0, 90.0, 180.0, 270.0}) {
        for (int k : {0, 1, 31, 32, 33, 63})
            expectHullsPaintAsPixman(star, hulls, degrees, 1, 48 + k / 64.0f, 47 + k / 64.0f);
    }
    pixman_image_unref(star);
}

// A box cutting through the rays, its sides at every remainder of eight from the rows' spans:
// the spans stop at its sides.
TEST(PictureHullsTest, SpansStopAtTheBox) {
    pixman_image_t* star = createPremultipliedImage(starPicture(64, 6, 0.3));
    const PictureHulls hulls = hullsOf(star);
    for (int k = 0; k < 8; ++k) {
        const PixelBox box{9 + k, 11, 53 + 3 * k, 83};
        SCOPED_TRACE(::testing::Message() << "box " << box.x0 << " .. " << box.x1);
        expectHullsPaintAsPixman(star, hulls, 21 + 7 * k, 1.1, 48.3f, 47.6f, box);
    }
    pixman_image_unref(star);
}

// A star keeps a hull per ray (the gaps hold none); a star of more rays than there are hulls
// shares them out; a clear picture has none.
TEST(PictureHullsTest, RaysKeepAHullEachUpToTheMost) {
    pixman_image_t* six = createPremultipliedImage(starPicture(64, 6, 0.3));
    EXPECT_EQ(hullsOf(six).count(), 6);
    EXPECT_LT(hullsOf(six).share(), 0.5);
    expectHullsPaintAsPixman(six, hullsOf(six), 33, 1.2);
    pixman_image_unref(six);
    pixman_image_t* many = createPremultipliedImage(starPicture(400, 40, 0.5));
    const PictureHulls shared = hullsOf(many);
    EXPECT_EQ(shared.count(), PictureHulls::kMostHulls);
    for (double degrees : {12.0, 97.0, 250.0})
        expectHullsPaintAsPixman(many, shared, degrees, 0.2);
    pixman_image_unref(many);
    const uint32_t clear[12] = {};
    EXPECT_EQ(PictureHulls(clear, 4, 4, 3).count(), 0);
    EXPECT_EQ(PictureHulls(nullptr, 0, 0, 0).count(), 0);
}

// A turned sprite drawn frame after frame by one renderer (which finds its picture's hulls and
// keeps them) must give the bytes of a fresh renderer each frame (which samples its whole
// reach), also after the picture's pixels change where they were clear.
TEST(PictureHullsTest, KeptHullsFollowThePicturesPixels) {
    Image star = makeImage(48, 48, [](int x, int y) {
        const double dx = x + 0.5 - 24, dy = y + 0.5 - 24;
        const bool ray = std::cos(5 * std::atan2(dy, dx)) > 0 && dx * dx + dy * dy < 22 * 22;
        return ray ? Color4B(255, 236, 150, static_cast<uint8_t>(90 + x + y)) : Color4B(0, 0, 0, 0);
    });
    RefPtr<Texture> texture(Texture::createWithImage(star));
    RefPtr<Node> root(Node::create());
    Sprite* sprite = Sprite::createWithTexture(texture.get());
    sprite->setPosition(47.4f, 49.1f);
    root->addChild(sprite);
    pixman_image_t* kept = background();
    Renderer keeping(kept);
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        if (frame == 3) {
            // A lone texel in a clear corner, and one in a gap between rays.
            star.pixels[(2 * 48 + 45) * 4 + 3] = 255;
            star.pixels[(24 * 48 + 3) * 4 + 3] = 0;
            star.pixels[(30 * 48 + 41) * 4 + 3] = 255;
            texture->updateRectWithImage(star, 0, 0, 48, 48);
        }
        sprite->setRotation(17.0f + frame * 3.3f);
        pixman_image_t* fresh = background();
        {
            Renderer once(fresh);
            once.render(root.get());
        }
        pixman_image_t* reset = background();
        std::memcpy(pixman_image_get_data(kept), pixman_image_get_data(reset),
                    static_cast<size_t>(pixman_image_get_stride(kept)) * kSize);
        pixman_image_unref(reset);
        keeping.render(root.get());
        EXPECT_TRUE(sameBytes(kept, fresh));
        pixman_image_unref(fresh);
    }
    pixman_image_unref(kept);
}

}  // namespace
}  // namespace eng
