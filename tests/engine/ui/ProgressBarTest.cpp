/*
 * Checks that a progress bar keeps its percentage between 0 and 100 and draws the matching left
 * part of its texture. The clamp cases read the value back, while the drawing test renders the bar
 * into a tiny image and compares pixels.
 */
#include "engine/ui/ProgressBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/Renderer.h"
#include "engine/scene/Texture.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

struct ClampCase {
    float in;
    float out;
};

void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.in;
}

class ProgressClampTest : public testing::TestWithParam<ClampCase> {};

TEST_P(ProgressClampTest, KeepsPercentInRange) {
    ProgressBar* bar = ProgressBar::create();
    bar->setPercent(GetParam().in);
    EXPECT_EQ(bar->getPercent(), GetParam().out);
}

// Infinities go to the nearer end of the range. NaN compares false with every bound, so an
// ordinary min/max clamp could let it through; the expected result is 0.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressClampTest,
                         testing::Values(ClampCase{-5, 0}, ClampCase{0, 0}, ClampCase{42.5f, 42.5f},
                                         ClampCase{100, 100}, ClampCase{150, 100},
                                         ClampCase{std::numeric_limits<float>::infinity(), 100},
                                         ClampCase{-std::numeric_limits<float>::infinity(), 0},
                                         ClampCase{std::nanf(""), 0}));

// Only the left part of the picture is drawn, whatever the anchor.
TEST(ProgressBarTest, DrawsTheLeftPercentOfThePicture) {
    const Color4B red(255, 0, 0, 255);
    RefPtr<Texture> texture(Texture::createWithImage(test::solidImage(4, 2, red)));
    ProgressBar* bar = ProgressBar::create();
    bar->setTexture(texture.get());
    EXPECT_EQ(bar->getContentSize(), Size(4, 2));
    // The bar fills the 4 x 2 target exactly, so image columns match picture columns.
    bar->setPosition(Vec2(2, 1));  // anchor (0.5, 0.5): the bar covers pixels 0..3 by 0..1

    struct Case {
        float percent;
        int filledColumns;
    };
    // Each percentage gives whole columns, such as 75% of 4 = 3, so no pixel is partly covered.
    // 130 is clamped to 100 and fills 4.
    for (const Case& c : {Case{0, 0}, Case{50, 2}, Case{75, 3}, Case{100, 4}, Case{130, 4}}) {
        bar->setPercent(c.percent);
        // A fresh renderer per case keeps pixels of an earlier, fuller bar out of the result.
        Renderer renderer(4, 2);
        // Nearest sampling avoids blending at the cut edge, which the exact colour comparison
        // needs.
        renderer.setFilter(Renderer::Filter::Nearest);
        renderer.render(bar);
        const Image image = renderer.readPixels();
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(test::pixelAt(image, x, y),
                          x < c.filledColumns ? red : Color4B(0, 0, 0, 0))
                    << "percent " << c.percent << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace eng
