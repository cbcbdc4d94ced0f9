/*
 * Checks a node that draws its children as a grid of separately scaled tiles, and the action that
 * shrinks those tiles in a diagonal wave. The action tests run a scene through the engine
 * singleton, step it by fixed frame times and read the tile scales back. The drawing tests skip
 * the action: they set the scales by hand, render off screen and compare pixels. Tile (0, 0) is
 * bottom-left, whereas pixel row 0 is the top row.
 */
#include "engine/render/TiledNode.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/TileShrink.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

using test::pixelAt;
using test::solidImage;

constexpr Color4B kWhite(255, 255, 255, 255);
constexpr Color4B kClear(0, 0, 0, 0);

struct TileCase {
    int steps;  // frames of 0.125 s into a 1 s shrink on an 8 x 8 grid
    int i;
    int j;
    float scale;
};
// Test listings name the case instead of dumping its bytes.
void PrintTo(const TileCase& c, std::ostream* os) {
    *os << "tile " << c.i << "," << c.j << " after " << c.steps << " frames";
}

class TileShrinkTest : public ::testing::TestWithParam<TileCase> {};

// The expected scales fit 1 + (i + j) / 14 - 2t, clamped to 0..1, where t is the elapsed share of
// the action. After 4 frames t is 0.5, so tile (1, 0) has 1 + 1/14 - 1 = 1/14 and tile (7, 7) is
// still whole. After 6 frames tile (6, 7) has 1 + 13/14 - 1.5 = 3/7.
TEST_P(TileShrinkTest, TilesShrinkFromBottomLeftToTopRight) {
    const TileCase& c = GetParam();
    Scene* scene = Scene::create();
    Engine::getInstance().runWithScene(scene);
    TiledNode* tiled = TiledNode::create();
    scene->addChild(tiled);
    tiled->runAction(TileShrink::create(1.0f, 8));
    // 0.125 is exact in binary, so the summed time carries no rounding error into the expected
    // scales.
    for (int k = 0; k < c.steps; ++k)
        Engine::getInstance().stepFrame(0.125f);
    EXPECT_TRUE(tiled->isGridActive());
    EXPECT_EQ(tiled->getGridSize(), 8);
    EXPECT_NEAR(tiled->getTileScale(c.i, c.j), c.scale, 1e-5)
        << "tile " << c.i << "," << c.j << " after " << c.steps << " frames";
}

INSTANTIATE_TEST_SUITE_P(Progress, TileShrinkTest,
                         ::testing::Values(TileCase{2, 0, 0, 0.5f}, TileCase{2, 3, 4, 1.0f},
                                           TileCase{2, 7, 7, 1.0f}, TileCase{4, 0, 0, 0.0f},
                                           TileCase{4, 1, 0, 1.0f / 14}, TileCase{4, 3, 4, 0.5f},
                                           TileCase{4, 7, 0, 0.5f}, TileCase{4, 7, 7, 1.0f},
                                           TileCase{6, 3, 4, 0.0f}, TileCase{6, 6, 7, 3.0f / 7},
                                           TileCase{6, 7, 7, 0.5f}, TileCase{8, 7, 7, 0.0f},
                                           TileCase{8, 0, 7, 0.0f}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, such as frame2_tile0_0.
                             const TileCase& c = info.param;
                             return "frame" + std::to_string(c.steps) + "_tile" +
                                    std::to_string(c.i) + "_" + std::to_string(c.j);
                         });

// With one tile there is no diagonal to spread the start over, and a divisor of grid size minus
// one would be zero. The tile then shrinks at double speed from the start: 1 - 2 * 0.25 = 0.5.
TEST(TileShrinkFormula, OneTileGridShrinksEvenly) {
    EXPECT_FLOAT_EQ(TileShrink::tileScale(0, 0, 1, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(TileShrink::tileScale(0, 0, 1, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(TileShrink::tileScale(0, 0, 1, 1.0f), 0.0f);
}

TEST(TileShrinkAction, EndsWithEveryTileGone) {
    Scene* scene = Scene::create();
    Engine::getInstance().runWithScene(scene);
    TiledNode* tiled = TiledNode::create();
    scene->addChild(tiled);
    Action* shrink = tiled->runAction(TileShrink::create(1.5f, 8));
    // Our own reference keeps the action alive for isDone() after it has finished; the release()
    // at the end balances it.
    shrink->retain();
    // 90 frames of 1/60 s add up to the 1.5 s duration, so the last step has to land on the end
    // state exactly.
    for (int k = 0; k < 90; ++k)
        Engine::getInstance().stepFrame(1.0f / 60);
    EXPECT_TRUE(shrink->isDone());
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(tiled->getTileScale(i, j), 0.0f) << i << "," << j;
    shrink->release();
}

class TiledNodeDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Sprite* sprite =
            Sprite::createWithTexture(Texture::createWithImage(solidImage(8, 8, kWhite)));
        sprite->setAnchorPoint(Vec2(0, 0));
        tiled_->addChild(sprite);
        root_->addChild(tiled_.get());
    }
    void TearDown() override { AutoreleasePool::drain(); }

    Image draw() {
        Renderer renderer(8, 8);
        // Nearest sampling keeps edge pixels either fully white or fully clear, which the exact
        // colour comparisons rely on.
        renderer.setFilter(Renderer::Filter::Nearest);
        renderer.render(root_.get());
        return renderer.readPixels();
    }

    RefPtr<Node> root_ = Node::create();
    RefPtr<TiledNode> tiled_ = TiledNode::create();
};

// A 2 x 2 grid over 8 pixels gives tiles 4 wide. Tile (1, 1) has its centre at 6, so at half scale
// it covers 5 to 7, that is pixels 5 and 6 on each axis.
TEST_F(TiledNodeDrawTest, EachTileScalesAboutItsOwnCentre) {
    tiled_->setGridSize(2);
    tiled_->setTileScale(0, 0, 0.0f);  // bottom-left: pixels x 0-3, rows 4-7
    tiled_->setTileScale(1, 1, 0.5f);  // top-right: x 4-7, rows 0-3, shrunk to x 5-6, rows 1-2
    Image inactive = draw();
    EXPECT_EQ(pixelAt(inactive, 0, 7), kWhite);  // the grid is off: drawn as usual

    tiled_->setGridActive(true);
    Image out = draw();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            Color4B expected = kWhite;
            if (x < 4 && y >= 4)
                expected = kClear;
            if (x >= 4 && y < 4)
                expected = (x >= 5 && x <= 6 && y >= 1 && y <= 2) ? kWhite : kClear;
            EXPECT_EQ(pixelAt(out, x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(TiledNodeDrawTest, HiddenTiledNodeDrawsNothing) {
    // The grid is on so that hiding is tested against the tiled drawing path, not just the usual
    // one.
    tiled_->setGridActive(true);
    tiled_->setVisible(false);
    EXPECT_EQ(pixelAt(draw(), 3, 3), kClear);
}

}  // namespace
}  // namespace eng
