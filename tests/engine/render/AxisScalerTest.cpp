// Pictures scaled along the axes, sampled by rows and columns apart, against pixman resampling
// the same picture with padded edges: the bytes must be the same.
#include "engine/render/AxisScaler.h"

#include <gtest/gtest.h>

#include <pixman.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render/PixmanImage.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

struct ScaleCase {
    const char* name;
    double scaleX, scaleY;  // pixels a texel
    double offsetX, offsetY;
    bool bilinear;
    int pictureWidth = 35, pictureHeight = 23;
    int x0 = -7;  // the first pixel column sampled
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class AxisScalerTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(AxisScalerTest, SamplesAsPixmanDoesWithPaddedEdges) {
    const ScaleCase& c = GetParam();
    // Soft alpha, every channel varied, clear texels here and there, drawn from inside a larger
    // picture whose rest must not show.
    Image atlas = test::makeImage(41, 29, [](int x, int y) {
        const uint8_t a =
            (x * 3 + y) % 11 == 0 ? 0 : static_cast<uint8_t>(40 + (x * 29 + y * 13) % 216);
        return Color4B(static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8),
                       static_cast<uint8_t>((x * y) % 256), a);
    });
    pixman_image_t* whole = createPremultipliedImage(atlas);
    const int rx = 3, ry = 2, rw = c.pictureWidth, rh = c.pictureHeight;
    const int stride = pixman_image_get_stride(whole);
    uint32_t* regionBits = reinterpret_cast<uint32_t*>(
        reinterpret_cast<uint8_t*>(pixman_image_get_data(whole)) + ry * stride + rx * 4);
    pixman_image_t* region = pixman_image_create_bits(PIXMAN_a8r8g8b8, rw, rh, regionBits, stride);
    pixman_f_transform forward;
    pixman_f_transform_init_scale(&forward, c.scaleX, c.scaleY);
    forward.m[0][2] = c.offsetX;
    forward.m[1][2] = c.offsetY;
    pixman_f_transform inverse;
    ASSERT_TRUE(pixman_f_transform_invert(&inverse, &forward));
    pixman_transform_t fixed;
    ASSERT_TRUE(pixman_transform_from_pixman_f_transform(&fixed, &inverse));
    ASSERT_TRUE(AxisScaler::takes(fixed));

    // Past the picture on every side, so the padding shows too.
    const int x0 = c.x0, y0 = -5, w = 173, h = 131;
    pixman_image_t* expected = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    pixman_transform_t moved = fixed;
    moved.matrix[0][2] += fixed.matrix[0][0] * x0;
    moved.matrix[1][2] += fixed.matrix[1][1] * y0;
    pixman_image_set_transform(region, &moved);
    pixman_image_set_filter(region, c.bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                            nullptr, 0);
    pixman_image_set_repeat(region, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, region, nullptr, expected, 0, 0, 0, 0, 0, 0, w, h);

    for (bool vectors : {true, false}) {
        SCOPED_TRACE(vectors ? "vector rows" : "scalar rows");
        SpanPainter::setVectorUnits(vectors);
        std::vector<uint32_t> drawn(static_cast<size_t>(w) * h, 0xdeadbeef);
        AxisScaler scaler(SpanPainter::Picture{regionBits, stride / 4, rw, rh}, fixed, c.bilinear);
        // In strips, as a strip-by-strip draw makes them, one starting on an even row and one on
        // an odd row, and between two of them two rows drawn again over fewer columns.
        for (const auto& [from, to] :
             {std::pair(0, h / 2), std::pair(h / 2, h / 2 + 1), std::pair(h / 2 + 1, h)}) {
            scaler.sampleRows(x0, y0 + from, x0 + w, y0 + to,
                              drawn.data() + static_cast<size_t>(from) * w, w);
            if (from == 0)
                scaler.sampleRows(x0 + 3, y0 + 40, x0 + w - 5, y0 + 42, &drawn[40 * w + 3], w);
        }
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            const uint32_t* want = reinterpret_cast<const uint32_t*>(
                reinterpret_cast<const uint8_t*>(pixman_image_get_data(expected)) +
                y * pixman_image_get_stride(expected));
            for (int x = 0; x < w; ++x) {
                if (drawn[static_cast<size_t>(y) * w + x] != want[x] && wrong++ < 3) {
                    ADD_FAILURE() << "pixel " << x + x0 << ", " << y + y0 << ": " << std::hex
                                  << drawn[static_cast<size_t>(y) * w + x] << " against "
                                  << want[x];
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    SpanPainter::setVectorUnits(true);
    for (pixman_image_t* image : {whole, region, expected})
        pixman_image_unref(image);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AxisScalerTest,
    ::testing::Values(ScaleCase{"twice_on_whole_pixels", 2, 2, 0, 0, true},
                      // Exactly 2 x, the first pixel on the other weight,
                      // even sizes and starts.
                      ScaleCase{"twice_half_texel_on", 2, 2, 1, -3, true, 34, 22, -6},
                      ScaleCase{"twice_from_inside", 2, 2, 1, 0, true, 35, 22, 5},
                      ScaleCase{"enlarged_off_the_grid", 2.6, 2.6, 3.3, -1.7, true},
                      ScaleCase{"logo_scale", 2.1151, 2.1151, 0.4, 2.25, true},
                      ScaleCase{"shrunk", 0.57, 0.61, 10.2, 7.9, true},
                      ScaleCase{"one_way", 4.5, 0.9, -2.5, 4.0, true},
                      ScaleCase{"mirrored", -2.2, 1.8, 120.3, 3.1, true},
                      ScaleCase{"stretched_shade", 85, 128, 0, 0, true},
                      ScaleCase{"nearest", 1.7, 2.3, 1.2, 0.6, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eng
