#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {

// Test listings name the filter; found through the enum's namespace, so it stays out of the
// unnamed one.
static void PrintTo(Renderer::Filter filter, std::ostream* os) {
    *os << (filter == Renderer::Filter::Nearest ? "nearest" : "bilinear");
}

namespace {

using test::makeImage;
using test::numbered;
using test::pixelAt;
using test::solidImage;

constexpr Color4B kBlack(0, 0, 0, 255);
constexpr Color4B kWhite(255, 255, 255, 255);
constexpr Color4B kClear(0, 0, 0, 0);

class RendererTest : public ::testing::Test {
  protected:
    void TearDown() override { AutoreleasePool::drain(); }

    // A sprite with its lower-left corner at (x, y) of its parent.
    Sprite* cornerSprite(Node* parent, const Image& image, float x = 0, float y = 0) {
        Sprite* sprite = Sprite::createWithTexture(Texture::createWithImage(image));
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(x, y);
        parent->addChild(sprite);
        return sprite;
    }

    Image draw(Node* root, int w, int h, Color4B background = kClear,
               Renderer::Filter filter = Renderer::Filter::Nearest) {
        Renderer renderer(w, h);
        renderer.setFilter(filter);
        renderer.clear(background);
        renderer.render(root);
        return renderer.readPixels();
    }

    RefPtr<Node> root_ = Node::create();
};

struct TurnCase {
    const char* name;
    float rotation;
    bool flippedX;
    bool flippedY;
    // Source pixel shown at (x, y) of a 4 x 4 output.
    int (*srcX)(int x, int y);
    int (*srcY)(int x, int y);
};
// Test listings name the case instead of dumping its bytes (pointers among them).
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class SpriteTurnTest
    : public RendererTest,
      public ::testing::WithParamInterface<std::tuple<TurnCase, Renderer::Filter>> {};

TEST_P(SpriteTurnTest, QuarterTurnsAndFlipsMoveWholePixels) {
    const auto& [turn, filter] = GetParam();
    Image picture = makeImage(4, 4, numbered);
    Sprite* sprite = Sprite::createWithTexture(Texture::createWithImage(picture));
    sprite->setPosition(2, 2);  // anchor (0.5, 0.5): the picture covers the canvas
    sprite->setRotation(turn.rotation);
    sprite->setFlippedX(turn.flippedX);
    sprite->setFlippedY(turn.flippedY);
    root_->addChild(sprite);

    Image out = draw(root_.get(), 4, 4, kClear, filter);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(out, x, y), numbered(turn.srcX(x, y), turn.srcY(x, y)))
                << turn.name << " at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Turns, SpriteTurnTest,
    ::testing::Combine(
        ::testing::Values(TurnCase{"upright", 0, false, false, [](int x, int) { return x; },
                                   [](int, int y) { return y; }},
                          // Clockwise on screen: the left column becomes the top row.
                          TurnCase{"cw90", 90, false, false, [](int, int y) { return y; },
                                   [](int x, int) { return 3 - x; }},
                          TurnCase{"cw180", 180, false, false, [](int x, int) { return 3 - x; },
                                   [](int, int y) { return 3 - y; }},
                          TurnCase{"ccw90", -90, false, false, [](int, int y) { return 3 - y; },
                                   [](int x, int) { return x; }},
                          TurnCase{"flipX", 0, true, false, [](int x, int) { return 3 - x; },
                                   [](int, int y) { return y; }},
                          TurnCase{"flipY", 0, false, true, [](int x, int) { return x; },
                                   [](int, int y) { return 3 - y; }},
                          // The flip belongs to the picture, the turn to the node.
                          TurnCase{"flipX_cw90", 90, true, false, [](int, int y) { return 3 - y; },
                                   [](int x, int) { return 3 - x; }}),
        ::testing::Values(Renderer::Filter::Nearest, Renderer::Filter::Bilinear)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Renderer::Filter::Nearest ? "_nearest" : "_bilinear");
    });

TEST_F(RendererTest, RotatedAtlasRegionShowsUprightWithoutItsNeighbours) {
    // A 3 x 2 picture stored turned clockwise at (1, 1) of a 5 x 6 atlas full of magenta.
    const Color4B junk(255, 0, 255, 255);
    Image atlas = makeImage(5, 6, [&](int x, int y) {
        int u = x - 1, v = y - 1;
        if (u < 0 || u > 1 || v < 0 || v > 2)
            return junk;
        return numbered(v, 1 - u);  // upright (p, q) = (v, h - 1 - u)
    });
    Sprite* sprite =
        Sprite::createWithTexture(Texture::createWithImage(atlas), Rect(1, 1, 3, 2), true);
    EXPECT_EQ(sprite->getContentSize(), Size(3, 2));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setScale(2);
    root_->addChild(sprite);

    Image out = draw(root_.get(), 8, 6, kBlack);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The picture fills the bottom-left 6 x 4 pixels; rows 0-1 and columns 6-7 stay black.
            bool inside = x < 6 && y >= 2;
            EXPECT_EQ(pixelAt(out, x, y), inside ? numbered(x / 2, (y - 2) / 2) : kBlack)
                << x << "," << y;
        }
    }
}

TEST_F(RendererTest, ScaledSpriteFiltering) {
    Image picture = makeImage(2, 1, [](int x, int) { return x == 0 ? kBlack : kWhite; });
    Sprite* sprite = cornerSprite(root_.get(), picture);
    sprite->setScaleX(4);

    Image nearest = draw(root_.get(), 8, 1, kClear, Renderer::Filter::Nearest);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(pixelAt(nearest, x, 0), x < 4 ? kBlack : kWhite) << x;

    // Bilinear blends between texel centres; the edges stay solid (no fade into transparency).
    Image smooth = draw(root_.get(), 8, 1, kClear, Renderer::Filter::Bilinear);
    EXPECT_EQ(pixelAt(smooth, 0, 0), kBlack);
    EXPECT_EQ(pixelAt(smooth, 1, 0), kBlack);
    EXPECT_NEAR(pixelAt(smooth, 3, 0).r, 96, 2);  // 0.375 of the way to white
    EXPECT_NEAR(pixelAt(smooth, 4, 0).r, 159, 2);
    EXPECT_EQ(pixelAt(smooth, 7, 0), kWhite);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(pixelAt(smooth, x, 0).a, 255) << x;
}

struct CascadeCase {
    uint8_t parentOpacity;
    uint8_t childOpacity;
    bool parentVisible;
    bool childVisible;
    bool cascade;
    uint8_t grey;  // white sprite over black
};
void PrintTo(const CascadeCase& c, std::ostream* os) {
    *os << "parent " << int(c.parentOpacity) << (c.parentVisible ? "" : " hidden") << ", child "
        << int(c.childOpacity) << (c.childVisible ? "" : " hidden")
        << (c.cascade ? "" : ", no cascade");
}

class OpacityCascadeTest : public RendererTest,
                           public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(OpacityCascadeTest, DisplayedOpacityAndVisibility) {
    const CascadeCase& c = GetParam();
    Node* parent = Node::create();
    parent->setOpacity(c.parentOpacity);
    parent->setVisible(c.parentVisible);
    parent->setCascadeOpacityEnabled(c.cascade);
    root_->addChild(parent);
    Sprite* child = cornerSprite(parent, solidImage(2, 2, kWhite));
    child->setOpacity(c.childOpacity);
    child->setVisible(c.childVisible);

    Image out = draw(root_.get(), 2, 2, kBlack);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixelAt(out, i % 2, i / 2), Color4B(c.grey, c.grey, c.grey, 255));
}

INSTANTIATE_TEST_SUITE_P(Cases, OpacityCascadeTest,
                         ::testing::Values(CascadeCase{255, 255, true, true, true, 255},
                                           CascadeCase{255, 128, true, true, true, 128},
                                           CascadeCase{51, 255, true, true, true, 51},
                                           CascadeCase{128, 128, true, true, true, 64},
                                           CascadeCase{128, 128, true, true, false, 128},
                                           CascadeCase{0, 255, true, true, true, 0},
                                           CascadeCase{255, 255, false, true, true, 0},
                                           CascadeCase{255, 255, true, false, true, 0}),
                         [](const auto& info) {
                             const CascadeCase& c = info.param;
                             return "p" + std::to_string(c.parentOpacity) + "_c" +
                                    std::to_string(c.childOpacity) +
                                    (c.parentVisible ? "" : "_parentHidden") +
                                    (c.childVisible ? "" : "_childHidden") +
                                    (c.cascade ? "" : "_noCascade");
                         });

struct TintCase {
    const char* name;
    Color4B pixel;
    Color3B tint;
    uint8_t opacity;
    Color4B background;
    Color4B expected;
};
void PrintTo(const TintCase& c, std::ostream* os) {
    *os << c.name;
}

class TintTest : public RendererTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(TintTest, TintMultipliesColourAndCoverageStaysTrue) {
    const TintCase& c = GetParam();
    Sprite* sprite = cornerSprite(root_.get(), solidImage(1, 1, c.pixel));
    sprite->setColor(c.tint);
    sprite->setOpacity(c.opacity);
    EXPECT_EQ(pixelAt(draw(root_.get(), 1, 1, c.background), 0, 0), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TintTest,
    ::testing::Values(
        TintCase{"opaque", {200, 100, 50, 255}, {255, 128, 0}, 255, kWhite, {200, 50, 0, 255}},
        // Half-covered pixel over white: premultiplied (100, 50, 25, 128), tinted (100, 25, 0),
        // plus white * 127/255. A per-channel coverage would let the blue background through.
        TintCase{
            "half_alpha", {200, 100, 50, 128}, {255, 128, 0}, 255, kWhite, {227, 152, 127, 255}},
        TintCase{"black_tint", {255, 255, 255, 255}, {0, 0, 0}, 255, {255, 0, 0, 255}, kBlack},
        // Opacity 128 folds into the tint: (255, 128, 0) * 128/255 over black.
        TintCase{"with_opacity", kWhite, {255, 128, 0}, 128, kBlack, {128, 64, 0, 255}},
        TintCase{"into_clear", kWhite, {0, 255, 0}, 255, kClear, {0, 255, 0, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, ParentTintCascades) {
    Node* parent = Node::create();
    parent->setColor(Color3B(255, 0, 255));
    root_->addChild(parent);
    Sprite* child = cornerSprite(parent, solidImage(1, 1, kWhite));
    child->setColor(Color3B(0, 255, 255));
    EXPECT_EQ(pixelAt(draw(root_.get(), 1, 1, kBlack), 0, 0), Color4B(0, 0, 255, 255));
}

// A node that clips its subtree to a rectangle of its own space, as scroll areas do.
class ClipNode : public Node {
  public:
    static ClipNode* create(const Rect& clip) {
        auto* node = createView<ClipNode>();
        node->clip_ = clip;
        return node;
    }
    void visit(Renderer& renderer) override {
        renderer.pushClip(this, clip_);
        Node::visit(renderer);
        renderer.popClip();
    }

  private:
    Rect clip_;
};

TEST_F(RendererTest, ClipsNestAndIntersect) {
    // Outer clip (1, 1)-(7, 6) in scene points, inner (3, 0)-(8, 4) in a child moved by (1, 0).
    ClipNode* outer = ClipNode::create(Rect(1, 1, 6, 5));
    root_->addChild(outer);
    ClipNode* inner = ClipNode::create(Rect(2, -1, 5, 4));
    inner->setPosition(1, 0);
    outer->addChild(inner);
    cornerSprite(inner, solidImage(8, 8, kWhite), -1, 0);
    // A sprite after the inner clip is popped sees the outer clip only.
    const Color4B red(255, 0, 0, 255);
    cornerSprite(outer, solidImage(1, 8, red), 1, 0);

    Image out = draw(root_.get(), 8, 8, kBlack);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            int sceneY = 7 - y;  // pixel rows run top first
            bool inOuter = x >= 1 && x < 7 && sceneY >= 1 && sceneY < 6;
            bool inInner = x >= 3 && x < 8 && sceneY >= 0 && sceneY < 3;
            Color4B expected = kBlack;
            if (inOuter && inInner)
                expected = kWhite;
            if (inOuter && x == 1)
                expected = red;
            EXPECT_EQ(pixelAt(out, x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(RendererTest, SecondClipLeavesAfterPop) {
    ClipNode* clip = ClipNode::create(Rect(0, 0, 1, 1));
    root_->addChild(clip);
    cornerSprite(clip, solidImage(2, 1, kWhite));
    cornerSprite(root_.get(), solidImage(1, 1, Color4B(0, 0, 255, 255)), 1, 0);
    Image out = draw(root_.get(), 2, 1, kBlack);
    EXPECT_EQ(pixelAt(out, 0, 0), kWhite);
    EXPECT_EQ(pixelAt(out, 1, 0), Color4B(0, 0, 255, 255));
}

TEST_F(RendererTest, ChangedTexturePixelsAreDrawnAfresh) {
    Texture* texture = Texture::createWithImage(solidImage(1, 1, kWhite));
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2(0, 0));
    root_->addChild(sprite);
    EXPECT_EQ(pixelAt(draw(root_.get(), 1, 1), 0, 0), kWhite);
    texture->updateWithImage(solidImage(1, 1, Color4B(0, 255, 0, 255)));
    EXPECT_EQ(pixelAt(draw(root_.get(), 1, 1), 0, 0), Color4B(0, 255, 0, 255));
}

TEST_F(RendererTest, RootParentPlacesTheRoot) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(3);
    Sprite* sprite = cornerSprite(parent, solidImage(1, 1, kWhite), 1, 0);
    // Only the root's own transform: the parent's offset and scale play no part.
    Image own = draw(sprite, 2, 1);
    EXPECT_EQ(pixelAt(own, 0, 0), kClear);
    EXPECT_EQ(pixelAt(own, 1, 0), kWhite);
    // With a stand-in parent transform the root moves with it.
    Renderer renderer(2, 1);
    AffineTransform shift;
    shift.tx = -1;
    renderer.render(sprite, shift);
    EXPECT_EQ(pixelAt(renderer.readPixels(), 0, 0), kWhite);
    EXPECT_EQ(pixelAt(renderer.readPixels(), 1, 0), kClear);
}

TEST_F(RendererTest, FilledRectanglesInNodeSpace) {
    struct RectNode : Node {
        Rect rect;
        Color4B color;
        void draw(Renderer& renderer) override { renderer.fillRect(this, rect, color); }
    };
    auto* box = new RectNode();
    box->autorelease();
    box->rect = Rect(1, 1, 2, 1);
    box->color = Color4B(255, 0, 0, 128);
    box->setPosition(1, 0);
    root_->addChild(box);

    Image out = draw(root_.get(), 4, 2, kBlack);
    // Scene (2, 1)-(4, 2) is pixel row 0, columns 2-3; half red over black.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(out, x, y), (y == 0 && x >= 2) ? Color4B(128, 0, 0, 255) : kBlack)
                << x << "," << y;

    // A quarter-turned box covers the turned pixels.
    box->setPosition(0, 0);
    box->rect = Rect(0, 0, 2, 1);
    box->color = kWhite;
    box->setRotation(-90);  // counter-clockwise: (0, 0)-(2, 1) -> x in [-1, 0], y in [0, 2]
    box->setPosition(1, 0);
    Image turned = draw(root_.get(), 4, 2, kBlack);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(turned, x, y), x == 0 ? kWhite : kBlack) << x << "," << y;

    // Turned by 45 degrees: a diamond about (4, 4) reaching 2.83 from its centre.
    box->rect = Rect(-2, -2, 4, 4);
    box->setRotation(45);
    box->setPosition(4, 4);
    Image diamond = draw(root_.get(), 8, 8, kBlack);
    for (auto [x, y] : {std::pair{3, 3}, {4, 3}, {3, 4}, {4, 4}})
        EXPECT_EQ(pixelAt(diamond, x, y), kWhite) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {7, 7}, {1, 1}, {6, 1}, {1, 6}})
        EXPECT_EQ(pixelAt(diamond, x, y), kBlack) << x << "," << y;

    // Corners far beyond pixman's fixed-point range (found by fuzzing): the turned box is cut
    // to the target first, so it still covers it, and half of one reaching far only to one side.
    box->rect = Rect(-1e9f, -1e9f, 2e9f, 2e9f);
    Image huge = draw(root_.get(), 8, 8, kBlack);
    for (auto [x, y] : {std::pair{0, 0}, {7, 7}, {0, 7}, {7, 0}, {4, 4}})
        EXPECT_EQ(pixelAt(huge, x, y), kWhite) << x << "," << y;
    box->setRotation(0.001f);
    box->rect = Rect(0, -1e9f, 1e9f, 2e9f);  // x from 4 to the far right
    Image half = draw(root_.get(), 8, 8, kBlack);
    EXPECT_EQ(pixelAt(half, 1, 4), kBlack);
    EXPECT_EQ(pixelAt(half, 6, 4), kWhite);
}

// A node that draws its grandchildren itself, skipping the child between (as an armature draws
// its slots through bones it does not visit).
class SkipNode : public Node {
  public:
    static SkipNode* create() { return createView<SkipNode>(); }
    void visit(Renderer& renderer) override {
        for (Node* child : getChildren())
            for (Node* grandchild : child->getChildren())
                grandchild->visit(renderer);
    }
};

TEST_F(RendererTest, NestedParentsPlaceTheirSubtreeAndFollowMoves) {
    // root -> outer (2, 0) -> inner (0, 1) -> sprite at (1, 0): scene (3, 1) on a 5 x 3 canvas.
    Node* outer = Node::create();
    outer->setPosition(2, 0);
    root_->addChild(outer);
    Node* inner = Node::create();
    inner->setPosition(0, 1);
    outer->addChild(inner);
    cornerSprite(inner, solidImage(1, 1, kWhite), 1, 0);
    // Beside it, a sprite drawn past a parent that is not visited: still moved by it.
    SkipNode* skip = SkipNode::create();
    root_->addChild(skip);
    Node* unvisited = Node::create();
    unvisited->setPosition(0, 2);
    skip->addChild(unvisited);
    const Color4B red(255, 0, 0, 255);
    cornerSprite(unvisited, solidImage(1, 1, red));

    Renderer renderer(5, 3);
    renderer.render(root_.get());
    Image out = renderer.readPixels();
    EXPECT_EQ(pixelAt(out, 3, 1), kWhite);
    EXPECT_EQ(pixelAt(out, 0, 0), red);
    // A move between frames is seen by the next one on the same renderer.
    outer->setPosition(1, 0);
    unvisited->setPosition(1, 2);
    renderer.clear();
    renderer.render(root_.get());
    out = renderer.readPixels();
    EXPECT_EQ(pixelAt(out, 2, 1), kWhite);
    EXPECT_EQ(pixelAt(out, 3, 1), kClear);
    EXPECT_EQ(pixelAt(out, 1, 0), red);
    EXPECT_EQ(pixelAt(out, 0, 0), kClear);
}

TEST_F(RendererTest, ATextureDrawnScaledAndPlainInTurnKeepsItsTexels) {
    // A red | green picture drawn doubled, as it is, and as its right half alone, twice over:
    // what one draw leaves set on the picture must not change the next.
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255);
    Texture* texture =
        Texture::createWithImage(makeImage(2, 1, [&](int x, int) { return x == 0 ? red : green; }));
    Sprite* doubled = Sprite::createWithTexture(texture);
    doubled->setAnchorPoint(Vec2(0, 0));
    doubled->setScaleX(2);
    root_->addChild(doubled);
    Sprite* plain = Sprite::createWithTexture(texture);
    plain->setAnchorPoint(Vec2(0, 0));
    plain->setPosition(4, 0);
    root_->addChild(plain);
    Sprite* half = Sprite::createWithTexture(texture, Rect(1, 0, 1, 1), false);
    half->setAnchorPoint(Vec2(0, 0));
    half->setPosition(0, 1);
    root_->addChild(half);

    for (int frame = 0; frame < 2; ++frame) {
        Image out = draw(root_.get(), 6, 2);
        const Color4B bottom[6] = {red, red, green, green, red, green};
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(pixelAt(out, x, 1), bottom[x]) << "frame " << frame << ", x " << x;
            EXPECT_EQ(pixelAt(out, x, 0), x == 0 ? green : kClear) << "frame " << frame;
        }
    }
}

// A picture held at one scale draws through its kept copy from the second frame on: every frame
// must show what the direct composite of the first did, and a change of the pixels (a painted
// rectangle keeps the texture's version), of the scale or of the filter must show at once.
TEST_F(RendererTest, PictureHeldAtOneScaleDrawsAsItsFirstFrameDid) {
    Image picture = makeImage(23, 17, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 11), static_cast<uint8_t>(y * 15),
                       static_cast<uint8_t>(x * y), static_cast<uint8_t>(90 + x * 7));
    });
    Texture* texture = Texture::createWithImage(picture);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(3.3f, 2.6f);
    sprite->setScale(1.058f);
    sprite->setOpacity(200);
    root_->addChild(sprite);
    Node* panel = Node::create();
    root_->addChild(panel);
    // The same texture drawn plain elsewhere, and a second, darker copy in a tint.
    Sprite* tinted = Sprite::createWithTexture(texture);
    tinted->setAnchorPoint(Vec2(0, 0));
    tinted->setPosition(30.4f, 1.1f);
    tinted->setScale(0.8f);
    tinted->setColor(Color3B(90, 200, 40));
    panel->addChild(tinted);

    // What a renderer of its own draws on its first frame, composited directly.
    auto firstFrame = [&](Renderer::Filter filter) {
        return draw(root_.get(), 48, 24, Color4B(20, 40, 60, 200), filter);
    };
    Renderer renderer(48, 24);
    auto frame = [&](Renderer::Filter filter) {
        renderer.setFilter(filter);
        renderer.clear(Color4B(20, 40, 60, 200));
        renderer.render(root_.get());
        return renderer.readPixels();
    };
    const Image direct = firstFrame(Renderer::Filter::Bilinear);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame(Renderer::Filter::Bilinear).pixels, direct.pixels) << "frame " << i;

    // Moved by whole pixels: the same samples at another place.
    sprite->setPosition(5.3f, 3.6f);
    const Image moved = firstFrame(Renderer::Filter::Bilinear);
    EXPECT_NE(moved.pixels, direct.pixels);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(frame(Renderer::Filter::Bilinear).pixels, moved.pixels) << "moved " << i;

    Image painted = picture;
    for (size_t i = 0; i < painted.pixels.size(); i += 4)
        painted.pixels[i] = 255;
    texture->updateRectWithImage(painted, 0, 0, 23, 17);
    const Image repainted = firstFrame(Renderer::Filter::Bilinear);
    EXPECT_NE(repainted.pixels, moved.pixels);
    EXPECT_EQ(frame(Renderer::Filter::Bilinear).pixels, repainted.pixels);

    sprite->setScale(1.2f);
    const Image rescaled = firstFrame(Renderer::Filter::Bilinear);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(frame(Renderer::Filter::Bilinear).pixels, rescaled.pixels) << "rescaled " << i;
    EXPECT_EQ(frame(Renderer::Filter::Nearest).pixels,
              firstFrame(Renderer::Filter::Nearest).pixels);
}

// Four screen-filling pictures held at a scale want more copies than the budget holds: those that
// fit are made once and kept, the rest draw directly every frame (not one copy given way to
// the next and made again within each frame), and every frame shows the direct composite.
TEST_F(RendererTest, CopiesPastTheBudgetDrawDirectlyWithoutTakingTurns) {
    for (int i = 0; i < 4; ++i) {
        Sprite* layer = cornerSprite(
            root_.get(), makeImage(20, 14, [i](int x, int y) {
                return Color4B(static_cast<uint8_t>(x * 12), static_cast<uint8_t>(y * 17 + i * 30),
                               static_cast<uint8_t>(i * 60), static_cast<uint8_t>(60 + x * 4));
            }));
        layer->setScale(1.5f);  // each exactly the screen
    }
    const Image direct = draw(root_.get(), 30, 21, kBlack, Renderer::Filter::Bilinear);
    Renderer renderer(30, 21);
    const size_t screen = size_t{30} * 21 * 4;
    ASSERT_EQ(renderer.getCopyBudget(), static_cast<size_t>(screen * Renderer::kCopyScreens));
    const uint64_t fit = renderer.getCopyBudget() / screen;
    ASSERT_LT(fit, 4u);
    for (int frame = 0; frame < 6; ++frame) {
        renderer.clear(kBlack);
        renderer.render(root_.get());
        EXPECT_EQ(renderer.readPixels().pixels, direct.pixels) << "frame " << frame;
        EXPECT_LE(renderer.getCopiedBytes(), renderer.getCopyBudget()) << "frame " << frame;
        // Copies are made the second time a picture is drawn alike.
        EXPECT_EQ(renderer.getCopiesMade(), frame == 0 ? 0u : fit) << "frame " << frame;
    }
    // Pictures no longer drawn free their copies' room for those that still are.
    root_->getChildren().front()->removeFromParent();
    for (int frame = 0; frame < 3; ++frame) {
        renderer.clear(kBlack);
        renderer.render(root_.get());
    }
    EXPECT_EQ(renderer.getCopiesMade(), fit + 1);
    EXPECT_EQ(renderer.getCopiedBytes(), 3 * screen);
}

// A copy in new memory is sampled a band of rows a render (each first write of a page costs a
// fault), the rows not made yet drawn directly: every frame shows the direct composite. Once
// the picture is gone its pixels are kept, and a picture of that size that comes next takes
// them and is copied whole at once; unused for some seconds they are let go.
TEST_F(RendererTest, CopiesInNewMemoryAreMadeByBandsAndTheirPixelsServeTheNext) {
    auto picture = [](int shift) {
        return makeImage(20, 14, [shift](int x, int y) {
            return Color4B(static_cast<uint8_t>(x * 12 + shift), static_cast<uint8_t>(y * 17), 90,
                           static_cast<uint8_t>(100 + x * 7));
        });
    };
    Sprite* layer = cornerSprite(root_.get(), picture(0));
    layer->setScale(1.5f);  // exactly the screen
    const Image direct = draw(root_.get(), 30, 21, kBlack, Renderer::Filter::Bilinear);
    Renderer renderer(30, 21);
    const size_t screen = size_t{30} * 21 * 4;
    ASSERT_GT(screen, 2 * renderer.getFreshBytesPerRender());
    auto frame = [&] {
        renderer.clear(kBlack);
        renderer.render(root_.get());
        return renderer.readPixels().pixels;
    };
    // Seen once, then made over the renders that follow.
    const size_t bands = (screen + renderer.getFreshBytesPerRender() - 1) /
                         (renderer.getFreshBytesPerRender() / (30 * 4) * (30 * 4));
    for (size_t i = 0; i < bands + 2; ++i)
        ASSERT_EQ(frame(), direct.pixels) << "frame " << i;
    EXPECT_EQ(renderer.getCopiesMade(), 1u);
    EXPECT_EQ(renderer.getCopiedBytes(), screen);
    const size_t held = renderer.getHeldBytes();
    EXPECT_GE(held, screen);
    EXPECT_LE(held, screen + screen / 8);

    // Another picture in its place: the same bytes held, the copy whole on its second frame.
    layer->removeFromParent();
    cornerSprite(root_.get(), picture(40))->setScale(1.5f);
    const Image next = draw(root_.get(), 30, 21, kBlack, Renderer::Filter::Bilinear);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame(), next.pixels) << "frame " << i;
    EXPECT_EQ(renderer.getCopiesMade(), 2u);
    EXPECT_EQ(renderer.getHeldBytes(), held);

    // Unused for some seconds, the pixels go.
    root_->removeAllChildren();
    for (int i = 0; i < 700; ++i)
        frame();
    EXPECT_EQ(renderer.getHeldBytes(), 0u);
}

// Pictures wholly under an opaque picture drawn later in the render are left out, those partly
// under it are drawn around it, and the frame's bytes are those of drawing everything (here: the
// lower pictures and the cover drawn in two renders, which cannot leave anything out). A cover that
// lets anything through hides nothing.
struct CoverCase {
    const char* name;
    bool translucentTexel;
    uint8_t opacity;
    Color3B tint;
    BlendMode blend;
    float rotation;
    uint64_t hidden;
};

class CoverTest : public RendererTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoverTest, HiddenPicturesAreLeftOutWithTheSameBytes) {
    const CoverCase& c = GetParam();
    RefPtr<Node> lower = Node::create();
    RefPtr<Node> upper = Node::create();
    auto shade = [](int shift) {
        return makeImage(6, 5, [shift](int x, int y) {
            return Color4B(static_cast<uint8_t>(40 * x + shift), static_cast<uint8_t>(50 * y), 90,
                           static_cast<uint8_t>(90 + 20 * x));
        });
    };
    cornerSprite(lower.get(), shade(0), 4, 3)->setScale(1.5f);
    cornerSprite(lower.get(), shade(30), 9, 6)->setBlendMode(BlendMode::Additive);
    // Reaching past the cover: drawn around it, scaled, turned and tinted.
    cornerSprite(lower.get(), shade(60), 1, 1)->setScale(1.3f);
    cornerSprite(lower.get(), shade(90), 18, 9)->setRotation(20);
    Sprite* tinted = cornerSprite(lower.get(), shade(120), 5, 12);
    tinted->setScale(1.7f);
    tinted->setColor(Color3B(90, 200, 255));
    Sprite* cover = cornerSprite(
        upper.get(),
        makeImage(8, 6,
                  [&c](int x, int y) {
                      const bool hole = c.translucentTexel && x == 7 && y == 5;
                      return Color4B(static_cast<uint8_t>(30 * x), static_cast<uint8_t>(40 * y),
                                     200, hole ? 254 : 255);
                  }),
        2.2f, 1.6f);
    cover->setScale(2.5f);
    cover->setOpacity(c.opacity);
    cover->setColor(c.tint);
    cover->setBlendMode(c.blend);
    cover->setRotation(c.rotation);
    root_->addChild(lower.get());
    root_->addChild(upper.get());

    Renderer apart(28, 20);
    apart.setFilter(Renderer::Filter::Bilinear);
    apart.clear(Color4B(20, 40, 60, 200));
    apart.render(lower.get());
    apart.render(upper.get());
    EXPECT_EQ(apart.getHiddenDraws(), 0u);

    Renderer renderer(28, 20);
    renderer.setFilter(Renderer::Filter::Bilinear);
    // The second and third frames draw through kept copies.
    for (uint64_t frame = 1; frame <= 3; ++frame) {
        renderer.clear(Color4B(20, 40, 60, 200));
        renderer.render(root_.get());
        EXPECT_EQ(renderer.readPixels().pixels, apart.readPixels().pixels) << "frame " << frame;
        EXPECT_EQ(renderer.getHiddenDraws(), frame * c.hidden) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoverTest,
    ::testing::Values(
        CoverCase{"opaque", false, 255, Color3B::WHITE, BlendMode::Normal, 0, 2},
        CoverCase{"oneTexelTranslucent", true, 255, Color3B::WHITE, BlendMode::Normal, 0, 0},
        CoverCase{"faded", false, 254, Color3B::WHITE, BlendMode::Normal, 0, 0},
        CoverCase{"tinted", false, 255, Color3B(200, 255, 255), BlendMode::Normal, 0, 0},
        CoverCase{"added", false, 255, Color3B::WHITE, BlendMode::Additive, 0, 0},
        CoverCase{"turned", false, 255, Color3B::WHITE, BlendMode::Normal, 3, 0}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// A picture under several opaque pictures drawn later paints only what none of them covers:
// nothing when together they cover it, though none does alone. The bytes are those of drawing
// everything.
struct SeveralCoversCase {
    const char* name;
    std::vector<std::array<float, 2>> covers;  // lower-left corners of 6 x 6 opaque pictures
    uint64_t hidden;
};

class SeveralCoversTest : public RendererTest,
                          public ::testing::WithParamInterface<SeveralCoversCase> {};

TEST_P(SeveralCoversTest, APictureUnderSeveralCoversPaintsWhatTheyLeave) {
    const SeveralCoversCase& c = GetParam();
    RefPtr<Node> lower = Node::create();
    RefPtr<Node> upper = Node::create();
    cornerSprite(lower.get(),
                 makeImage(10, 5,
                           [](int x, int y) {
                               return Color4B(static_cast<uint8_t>(20 * x),
                                              static_cast<uint8_t>(40 * y), 90,
                                              static_cast<uint8_t>(100 + 10 * x));
                           }),
                 2, 2)
        ->setScale(1.1f);
    int shift = 0;
    for (const auto& [x, y] : c.covers) {
        shift += 50;
        cornerSprite(upper.get(),
                     makeImage(6, 6,
                               [shift](int px, int py) {
                                   return Color4B(static_cast<uint8_t>(shift + 9 * px),
                                                  static_cast<uint8_t>(30 * py), 200, 255);
                               }),
                     x, y);
    }
    root_->addChild(lower.get());
    root_->addChild(upper.get());
    Renderer apart(20, 12);
    apart.render(lower.get());
    apart.render(upper.get());
    Renderer renderer(20, 12);
    renderer.render(root_.get());
    EXPECT_EQ(renderer.readPixels().pixels, apart.readPixels().pixels);
    EXPECT_EQ(renderer.getHiddenDraws(), c.hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeveralCoversTest,
    ::testing::Values(
        // The picture covers pixels x 2-12, y 2-7 (from the bottom).
        SeveralCoversCase{"sideBySide", {{1, 2}, {7, 2}, {11, 1}}, 1},
        SeveralCoversCase{"gapBetween", {{1, 2}, {8, 2}, {12, 1}}, 0},
        SeveralCoversCase{"stacked", {{0, 0}, {0, 6}, {6, 0}, {6, 6}, {10, 0}, {10, 6}}, 1},
        SeveralCoversCase{"cornersOnly", {{-3, -3}, {11, -3}, {-3, 6}, {11, 6}}, 0}),
    [](const ::testing::TestParamInfo<SeveralCoversCase>& info) {
        return std::string(info.param.name);
    });

// The screen's clear waits for the render: under a picture covering the screen it is left out,
// and one looked at before any render shows the clear.
TEST_F(RendererTest, AClearUnderAPictureCoveringTheScreenIsLeftOut) {
    const Image picture = makeImage(6, 4, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), 120, 255);
    });
    cornerSprite(root_.get(), picture)->setScale(2);
    Renderer renderer(12, 8);
    renderer.clear(kWhite);
    EXPECT_EQ(pixelAt(renderer.readPixels(), 5, 5), kWhite);
    renderer.clear(Color4B(200, 10, 10, 255));
    renderer.render(root_.get());
    EXPECT_EQ(renderer.getHiddenDraws(), 1u);
    EXPECT_EQ(renderer.readPixels().pixels,
              draw(root_.get(), 12, 8, kClear, Renderer::Filter::Bilinear).pixels);
}

// A cover repainted with a translucent texel no longer hides what lies under it.
TEST_F(RendererTest, ARepaintedCoverIsLookedAtAgain) {
    cornerSprite(root_.get(), solidImage(3, 3, Color4B(250, 10, 10, 255)), 2, 2);
    Image opaque = solidImage(8, 8, Color4B(10, 200, 10, 255));
    Sprite* cover = cornerSprite(root_.get(), opaque);
    Renderer renderer(8, 8);
    renderer.render(root_.get());
    EXPECT_EQ(renderer.getHiddenDraws(), 1u);
    Image holed = opaque;
    holed.pixels[(3 * 8 + 3) * 4 + 3] = 0;
    cover->getTexture()->updateRectWithImage(holed, 0, 0, 8, 8);
    renderer.clear();
    renderer.render(root_.get());
    EXPECT_EQ(renderer.getHiddenDraws(), 1u);
    EXPECT_EQ(pixelAt(renderer.readPixels(), 3, 3), Color4B(250, 10, 10, 255));
}

// On a renderer drawing frame after frame, a picture on the move, at its own size or scaled,
// draws at whole pixels while it moves and where it is once it rests.
TEST_F(RendererTest, SlidingPictureDrawsAtWholePixelsUntilItRests) {
    const Image picture = makeImage(5, 3, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(40 * x), static_cast<uint8_t>(70 * y), 200, 255);
    });
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        RefPtr<Node> moving = Node::create();
        Sprite* panel = cornerSprite(moving.get(), picture, 2.5f, 1);
        panel->setScale(scale);
        RefPtr<Node> still = Node::create();
        Sprite* reference = cornerSprite(still.get(), picture);
        reference->setScale(scale);
        auto alone = [&](float x) {
            reference->setPosition(x, 1);
            return draw(still.get(), 24, 9, kClear, Renderer::Filter::Bilinear).pixels;
        };
        Renderer renderer(24, 9);
        renderer.setWholePixelMotion(true);
        auto frame = [&] {
            renderer.clear();
            renderer.render(moving.get());
            return renderer.readPixels().pixels;
        };
        EXPECT_EQ(frame(), alone(2.5f));  // first seen: where it is
        panel->setPosition(3.25f, 1);
        EXPECT_EQ(frame(), alone(3));
        panel->setPosition(4.75f, 1);
        EXPECT_EQ(frame(), alone(5));
        EXPECT_EQ(frame(), alone(4.75f));  // at rest
        EXPECT_NE(alone(4.75f), alone(5));
    }
}

// A scaled panel sliding in from past the left edge keeps one copy of its whole placement all
// the way in, and each frame shows it at whole pixels.
TEST_F(RendererTest, APanelSlidingInPastTheEdgeKeepsOneCopy) {
    const Image picture = makeImage(9, 4, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(25 * x), static_cast<uint8_t>(60 * y), 120,
                       static_cast<uint8_t>(120 + 10 * x));
    });
    RefPtr<Node> moving = Node::create();
    Sprite* panel = cornerSprite(moving.get(), picture, -12.3f, 1);
    panel->setScale(2);
    RefPtr<Node> still = Node::create();
    Sprite* reference = cornerSprite(still.get(), picture);
    reference->setScale(2);
    Renderer renderer(24, 10);
    renderer.setWholePixelMotion(true);
    for (int step = 0; step < 6; ++step) {
        const float x = -12.3f + 2.7f * static_cast<float>(step);
        panel->setPosition(x, 1);
        renderer.clear();
        renderer.render(moving.get());
        reference->setPosition(step == 0 ? x : std::round(x), 1);
        EXPECT_EQ(renderer.readPixels().pixels,
                  draw(still.get(), 24, 10, kClear, Renderer::Filter::Bilinear).pixels)
            << "step " << step;
    }
    EXPECT_EQ(renderer.getCopiesMade(), 1u);
}

// A picture of one colour stretched over a screen (a pop-up's shade) fills instead of
// resampling, with the same bytes as the resampled picture.
TEST_F(RendererTest, OneColourPictureStretchedFillsAsItsSamplesWould) {
    for (BlendMode blend : {BlendMode::Normal, BlendMode::Additive}) {
        for (const Color3B& tint : {Color3B::WHITE, Color3B(120, 30, 250)}) {
            RefPtr<Node> root = Node::create();
            Sprite* shade = cornerSprite(root.get(), solidImage(16, 16, Color4B(60, 20, 10, 153)));
            shade->setScaleX(2.65f);
            shade->setScaleY(1.6f);
            shade->setPosition(0.4f, 0.3f);
            shade->setOpacity(180);
            shade->setColor(tint);
            shade->setBlendMode(blend);
            // A larger picture of the colour over the same pixels is too large to be looked
            // at: it resamples, and every sample is the colour.
            RefPtr<Node> other = Node::create();
            Sprite* reference =
                cornerSprite(other.get(), solidImage(65, 65, Color4B(60, 20, 10, 153)));
            reference->setScaleX(16 * 2.65f / 65);
            reference->setScaleY(16 * 1.6f / 65);
            reference->setPosition(0.4f, 0.3f);
            reference->setOpacity(180);
            reference->setColor(tint);
            reference->setBlendMode(blend);
            Image filled =
                draw(root.get(), 48, 30, Color4B(150, 110, 70, 200), Renderer::Filter::Bilinear);
            Image sampled =
                draw(other.get(), 48, 30, Color4B(150, 110, 70, 200), Renderer::Filter::Bilinear);
            EXPECT_EQ(filled.pixels, sampled.pixels);
            EXPECT_FALSE(pixelAt(filled, 20, 10) == Color4B(150, 110, 70, 200));
        }
    }
}

// Large pictures are painted by several lanes, each over a band of rows: every path gives the
// bytes one lane gives, frame after frame (kept copies made over several renders among them),
// onto a clear and a translucent picture filling the screen, themselves painted in bands.
struct BandCase {
    const char* name;
    void (*add)(Node* root, Sprite* (*sprite)(Node*, int w, int h, int clearEvery));
    Renderer::Filter filter = Renderer::Filter::Bilinear;
    // A render's draws are painted in bands together: the clear, the screen's picture and the
    // case's.
    uint64_t bandedPerFrame = 3;
};

void PrintTo(const BandCase& c, std::ostream* os) {
    *os << c.name;
}

class BandTest : public RendererTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandTest, ManyLanesPaintTheBytesOfOne) {
    const BandCase& c = GetParam();
    // A picture of w x h texels in many colours and alphas, fully clear where (x + y) /
    // clearEvery is odd (0: nowhere), lower-left corner at the origin.
    auto sprite = [](Node* parent, int w, int h, int clearEvery) {
        Sprite* s =
            Sprite::createWithTexture(Texture::createWithImage(makeImage(w, h, [&](int x, int y) {
                if (clearEvery && (x + y) / clearEvery % 2)
                    return kClear;
                return Color4B(static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 5),
                               static_cast<uint8_t>((x ^ y) * 3),
                               static_cast<uint8_t>(120 + (x * y) % 136));
            })));
        s->setAnchorPoint(Vec2(0, 0));
        parent->addChild(s);
        return s;
    };
    constexpr int kWidth = 1280, kHeight = 960;
    ASSERT_GE(int64_t{kWidth} * kHeight, Renderer::kBandedCost);  // a fill's cost a pixel
    sprite(root_.get(), kWidth, kHeight, 0);
    c.add(root_.get(), sprite);
    auto frames = [&](int lanes, uint64_t* banded) {
        Renderer renderer(kWidth, kHeight);
        renderer.setLanes(lanes);
        renderer.setFilter(c.filter);
        std::vector<std::vector<uint8_t>> out;
        for (int frame = 0; frame < 10; ++frame) {
            renderer.clear(Color4B(20, 40, 60, 200));
            renderer.render(root_.get());
            out.push_back(renderer.readPixels().pixels);
        }
        *banded = renderer.getBandedDraws();
        return out;
    };
    uint64_t once = 0, banded = 0;
    const auto one = frames(1, &once);
    const auto many = frames(4, &banded);
    EXPECT_EQ(once, 0u);
    EXPECT_EQ(banded, 10u * c.bandedPerFrame);
    for (size_t frame = 0; frame < one.size(); ++frame)
        EXPECT_TRUE(one[frame] == many[frame]) << "frame " << frame;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BandTest,
    ::testing::Values(
        BandCase{"blit", [](Node*, auto) {}, Renderer::Filter::Bilinear, 2},
        BandCase{"blitFaded",
                 [](Node* root, auto sprite) { sprite(root, 1000, 800, 0)->setOpacity(150); }},
        BandCase{"scaled",
                 [](Node* root, auto sprite) {
                     Sprite* s = sprite(root, 600, 440, 0);
                     s->setScaleX(1.93f);
                     s->setScaleY(1.71f);
                     s->setPosition(6.8f, 2.4f);
                 }},
        BandCase{"scaledNearest",
                 [](Node* root, auto sprite) { sprite(root, 600, 440, 0)->setScale(1.93f); },
                 Renderer::Filter::Nearest},
        BandCase{"twiceFaded",
                 [](Node* root, auto sprite) {
                     Sprite* s = sprite(root, 640, 480, 0);
                     s->setScale(2);
                     s->setOpacity(90);
                 }},
        BandCase{"quarterTurnedScaled",
                 [](Node* root, auto sprite) {
                     Sprite* s = sprite(root, 460, 600, 0);
                     s->setRotation(90);
                     s->setScale(1.55f);
                     s->setPosition(-61.2f, 840.6f);
                 }},
        BandCase{"turned",
                 [](Node* root, auto sprite) {
                     Sprite* s = sprite(root, 800, 760, 0);
                     s->setPosition(200, 120);
                     s->setRotation(20);
                 }},
        BandCase{"turnedWithHulls",
                 [](Node* root, auto sprite) {
                     Sprite* s = sprite(root, 840, 800, 120);
                     s->setPosition(240, 80);
                     s->setRotation(-33);
                 }},
        BandCase{"tinted",
                 [](Node* root, auto sprite) {
                     Sprite* s = sprite(root, 660, 520, 0);
                     s->setScale(1.6f);
                     s->setColor(Color3B(90, 200, 140));
                 }},
        BandCase{"oneColour",
                 [](Node* root, auto) {
                     Sprite* s = Sprite::createWithTexture(
                         Texture::createWithImage(solidImage(8, 8, Color4B(60, 20, 10, 153))));
                     s->setAnchorPoint(Vec2(0, 0));
                     s->setScaleX(150);
                     s->setScaleY(110);
                     s->setOpacity(180);
                     root->addChild(s);
                 }},
        BandCase{"additive",
                 [](Node* root, auto sprite) {
                     Sprite* s = sprite(root, 800, 600, 0);
                     s->setScale(1.5f);
                     s->setBlendMode(BlendMode::Additive);
                 }},
        BandCase{"multipliedTurned",
                 [](Node* root, auto sprite) {
                     Sprite* s = sprite(root, 720, 600, 0);
                     s->setPosition(300, 120);
                     s->setRotation(12);
                     s->setBlendMode(BlendMode::Multiply);
                 }},
        BandCase{"partlyUnderACover",
                 [](Node* root, auto sprite) {
                     Sprite* s = sprite(root, 660, 500, 0);
                     s->setScale(1.9f);
                     s->setOpacity(200);
                     // Opaque, drawn later: the picture under it paints only around it.
                     Sprite* cover = Sprite::createWithTexture(Texture::createWithImage(
                         makeImage(400, 300, [](int x, int y) { return numbered(x % 6, y % 6); })));
                     cover->setAnchorPoint(Vec2(0, 0));
                     cover->setPosition(360, 240);
                     root->addChild(cover);
                 },
                 Renderer::Filter::Bilinear, 4},
        BandCase{"manySmall",
                 [](Node* root, auto sprite) {
                     // Each far too small to be banded alone, overlapping one another in
                     // every kind of painting.
                     for (int k = 0; k < 60; ++k) {
                         Sprite* s = sprite(root, 40 + k % 7, 30 + k % 5, k % 3 ? 0 : 9);
                         s->setPosition(static_cast<float>(37 * k % 1100),
                                        static_cast<float>(53 * k % 900));
                         switch (k % 6) {
                             case 1:
                                 s->setScale(1.7f);
                                 break;
                             case 2:
                                 s->setRotation(static_cast<float>(11 * k));
                                 break;
                             case 3:
                                 s->setColor(Color3B(90, 200, 140));
                                 s->setScale(1.3f);
                                 break;
                             case 4:
                                 s->setOpacity(120);
                                 break;
                             case 5:
                                 s->setBlendMode(BlendMode::Additive);
                                 break;
                         }
                     }
                 },
                 Renderer::Filter::Bilinear, 62},
        BandCase{"oneCopyDrawnTwice",
                 [](Node* root, auto sprite) {
                     // The same sampling at two places: one copy, its rows sampled by the lanes
                     // of one draw's bands while the other waits.
                     Sprite* s = sprite(root, 400, 300, 0);
                     s->setScale(2);
                     s->setPosition(6.25f, 2.5f);
                     Sprite* again = Sprite::createWithTexture(s->getTexture());
                     again->setAnchorPoint(Vec2(0, 0));
                     again->setScale(2);
                     again->setPosition(406.25f, 302.5f);
                     root->addChild(again);
                 },
                 Renderer::Filter::Bilinear, 4}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

TEST_F(RendererTest, EmptyRendererDrawsNothing) {
    Renderer renderer(0, 5);
    cornerSprite(root_.get(), solidImage(1, 1, kWhite));
    renderer.render(root_.get());
    EXPECT_TRUE(renderer.readPixels().empty());
}

}  // namespace
}  // namespace eng
