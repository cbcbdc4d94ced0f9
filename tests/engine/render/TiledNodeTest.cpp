/*
 * Checks a tile-by-tile shrink in three ways: the scales an action sets as the engine steps, the
 * pixels of a small white picture, and exact bytes against a reference. The action tests drive the
 * shared Engine singleton, while the drawing tests hand a node tree straight to a Renderer. The
 * byte comparison builds the same scene and content twice from shared helpers, so a change to a
 * helper reaches both sides alike. Tile row 0 is at the bottom, pixel row 0 at the top.
 */
#include "engine/render/TiledNode.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/TileShrink.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

using test::makeImage;
using test::pixelAt;
using test::solidImage;

constexpr Color4B kWhite(255, 255, 255, 255);
constexpr Color4B kClear(0, 0, 0, 0);

// The expected scales fit 1 + (i + j) / 14 - 2 * progress, limited to 0 through 1. Tile 6,7 after
// 6 frames: progress is 0.75, so 1 + 13/14 - 1.5 = 3/7.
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

TEST_P(TileShrinkTest, TilesShrinkFromBottomLeftToTopRight) {
    const TileCase& c = GetParam();
    Scene* scene = Scene::create();
    Engine::getInstance().runWithScene(scene);
    TiledNode* tiled = TiledNode::create();
    scene->addChild(tiled);
    tiled->runAction(TileShrink::create(1.0f, 8));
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
                             // GoogleTest needs unique names of letters, digits and underscores,
                             // so two cases may not share steps, i and j. The first case becomes
                             // frame2_tile0_0.
                             const TileCase& c = info.param;
                             return "frame" + std::to_string(c.steps) + "_tile" +
                                    std::to_string(c.i) + "_" + std::to_string(c.j);
                         });

TEST(TileShrinkFormula, OneTileGridShrinksEvenly) {
    // A single tile has no diagonal to stagger: a delay of (i + j) / (2 * (grid - 1)) would be 0 /
    // 0. The scale has to be plain 1 - 2 * progress, so 0.5 at 0.25.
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
    // The test's own reference keeps the action readable through isDone after it has run out; the
    // release at the end balances it.
    shrink->retain();
    // Ninety steps of 1/60 s make 1.5 s with no spare frame, so the action has to finish despite
    // rounding in the sum.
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
        // A new renderer per call means no pixels carry over between draws. Nearest filtering
        // keeps shrunk tiles hard-edged, so pixels can be compared as pure white or clear.
        Renderer renderer(8, 8);
        renderer.setFilter(Renderer::Filter::Nearest);
        renderer.render(root_.get());
        return renderer.readPixels();
    }

    RefPtr<Node> root_ = Node::create();
    RefPtr<TiledNode> tiled_ = TiledNode::create();
};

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
    tiled_->setGridActive(true);
    tiled_->setVisible(false);
    EXPECT_EQ(pixelAt(draw(), 3, 3), kClear);
}

// A tiled picture drawn over a scene gives the bytes of its tiles drawn one by one, each a
// picture of its own, over the scene drawn apart (nothing left out): whatever the tiles'
// scales, the cells' rounding, and whether the pass is known opaque (then what the tiles hide
// is left out).
struct JoinCase {
    const char* name;
    int width, height, grid;
    float (*scale)(int i, int j, int grid);
    bool opaque;  // the pass's first picture is opaque and fills it
    bool erased;  // a picture erasing part of the pass is drawn after it
    uint64_t hidden;
};

void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << c.name;
}

class TiledJoinTest : public ::testing::TestWithParam<JoinCase> {
  protected:
    void TearDown() override { AutoreleasePool::drain(); }

    static Sprite* sprite(Node* parent, const Image& image, float x, float y) {
        Sprite* s = Sprite::createWithTexture(Texture::createWithImage(image));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(x, y);
        parent->addChild(s);
        return s;
    }
    // Colour channels wrap past 255 in the cast: red at x 47 with shift 0 is 423 - 256 = 167.
    // Translucent alpha runs from 60 to 205, so no pixel of such a picture is opaque by accident.
    static Image shade(int w, int h, int shift, bool opaque) {
        return makeImage(w, h, [=](int x, int y) {
            return Color4B(static_cast<uint8_t>(9 * x + shift), static_cast<uint8_t>(13 * y),
                           static_cast<uint8_t>(7 * (x ^ y)),
                           opaque ? 255 : static_cast<uint8_t>(60 + 5 * ((x + y) % 30)));
        });
    }
    static void addScene(Node* parent) {
        sprite(parent, shade(30, 20, 40, false), 3, 5)->setScale(1.4f);
        sprite(parent, shade(6, 6, 90, true), 30, 20);
    }
    static void addContent(Node* parent, const JoinCase& c) {
        sprite(parent, shade(c.width, c.height, 0, c.opaque), 0, 0);
        // Scaled to 18 x 15, this spans x 9.5 to 27.5 and crosses the cell borders at 12 and 24 of
        // the 48-wide grid, so bleeding or a seam there would change bytes.
        Sprite* over = sprite(parent, shade(12, 10, 120, false), 9.5f, 4.25f);
        over->setScale(1.5f);
        if (c.erased)
            sprite(parent, shade(5, 5, 0, false), 20, 12)->setBlendMode(BlendMode::Erase);
    }
};

TEST_P(TiledJoinTest, JoinedTilesGiveTheBytesOfTilesDrawnOneByOne) {
    const JoinCase& c = GetParam();
    const Color4B background(20, 40, 60, 200);
    RefPtr<Node> root = Node::create();
    RefPtr<Node> scene = Node::create();
    addScene(scene.get());
    root->addChild(scene.get());
    RefPtr<TiledNode> tiled = TiledNode::create();
    addContent(tiled.get(), c);
    tiled->setGridSize(c.grid);
    tiled->setGridActive(true);
    for (int j = 0; j < c.grid; ++j)
        for (int i = 0; i < c.grid; ++i)
            tiled->setTileScale(i, j, c.scale(i, j, c.grid));
    root->addChild(tiled.get());

    // Apart: the scene, then the content into a pass of its own, then each tile in turn.
    Renderer apart(c.width, c.height);
    apart.setFilter(Renderer::Filter::Bilinear);
    apart.clear(background);
    RefPtr<Node> sceneApart = Node::create();
    addScene(sceneApart.get());
    apart.render(sceneApart.get());
    Renderer pass(c.width, c.height);
    pass.setFilter(Renderer::Filter::Bilinear);
    RefPtr<Node> content = Node::create();
    addContent(content.get(), c);
    pass.render(content.get());
    pixman_image_t* passImage = pass.getTarget();
    auto* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(passImage));
    const int stride = pixman_image_get_stride(passImage);
    for (int j = 0; j < c.grid; ++j) {
        // Integer division makes cells uneven but lets neighbours share an edge, with no gap or
        // overlap. Height 29 in 5 rows: j 0 covers pixel rows 24 to 28 and j 1 covers 18 to 23.
        // Subtracting from the height turns upward j into downward rows.
        const int y1 = c.height - (j * c.height) / c.grid;
        const int y0 = c.height - ((j + 1) * c.height) / c.grid;
        for (int i = 0; i < c.grid; ++i) {
            const int x0 = (i * c.width) / c.grid;
            const int x1 = ((i + 1) * c.width) / c.grid;
            const float scale = tiled->getTileScale(i, j);
            if (scale <= 0)
                continue;
            // The image wraps the pass's own memory without copying, so pass has to outlive it.
            // Its bounds end at the cell, so bilinear sampling cannot pick up a neighbouring
            // cell's pixels.
            pixman_image_t* tile = pixman_image_create_bits(
                PIXMAN_a8r8g8b8, x1 - x0, y1 - y0,
                reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(y0) * stride +
                                            static_cast<size_t>(x0) * 4),
                stride);
            AffineTransform place;
            place.a = place.d = scale;
            // Keeps the cell's centre fixed. Cell 12 to 24 at scale 0.4: tx = 18 - 2.4 = 15.6, and
            // the 4.8 wide result ends at 20.4. At scale 1 this is just x0.
            place.tx = 0.5f * (x0 + x1) - scale * 0.5f * (x1 - x0);
            place.ty = 0.5f * (y0 + y1) - scale * 0.5f * (y1 - y0);
            apart.drawImage(tile, place);
            pixman_image_unref(tile);
        }
    }
    EXPECT_EQ(apart.getHiddenDraws(), 0u);

    Renderer renderer(c.width, c.height);
    renderer.setFilter(Renderer::Filter::Bilinear);
    // The second frame reuses the renderer, checking that nothing kept from the first changes the
    // bytes. The hidden count runs on across frames, so a case with 4 expects 4, then 8.
    for (uint64_t frame = 1; frame <= 2; ++frame) {
        renderer.clear(background);
        renderer.render(root.get());
        EXPECT_TRUE(renderer.readPixels().pixels == apart.readPixels().pixels) << "frame " << frame;
        EXPECT_EQ(renderer.getHiddenDraws(), frame * c.hidden) << "frame " << frame;
    }
}

float atOwnSize(int, int, int) {
    return 1;
}
// At 0.3 on a grid of 4, tile 0,0 gets 0.4 and tiles with i + j of 4 or more stay at 1. Tile 2,2
// is one of these; in the 48 x 40 cases it spans x 24 to 36 and y 20 to 30, which holds the whole
// of the scene's small picture.
float shrinking(int i, int j, int grid) {
    return TileShrink::tileScale(i, j, grid, 0.3f);
}
float oneGrown(int i, int j, int) {
    // Tile 1,1 grows from 12 x 10 to 15.6 x 13, so drawing order shows: it covers the edges of 1,0
    // and 0,1, drawn before it, while 2,2, drawn later, covers its corner.
    return i == 1 && j == 1 ? 1.3f : (i + j) % 3 == 0 ? 0.7f : 1.0f;
}

// The uneven grid puts the scene's small picture, y 20 to 26, across the border at 23 between
// tiles 4,3 and 4,4, so counting it as hidden takes both tiles together.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiledJoinTest,
    ::testing::Values(
        // Hidden: the screen's clear, the scene's two pictures and the pass's clear.
        JoinCase{"opaqueAtOwnSize", 48, 40, 4, atOwnSize, true, false, 4},
        // The cells at their own size hide the scene's small picture (and the pass's clear);
        // the shrunk ones show the screen's clear and the large picture around them.
        JoinCase{"opaqueShrinking", 48, 40, 4, shrinking, true, false, 2},
        JoinCase{"opaqueShrinkingUnevenCells", 37, 29, 5, shrinking, true, false, 2},
        // Erased: only the pass's clear is hidden, under its first picture.
        JoinCase{"erasedAtOwnSize", 48, 40, 4, atOwnSize, true, true, 1},
        JoinCase{"translucentShrinking", 48, 40, 4, shrinking, false, false, 0},
        JoinCase{"oneTileGrownPastItsCell", 48, 40, 4, oneGrown, true, false, 2}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eng
