#include "engine/render/RenderTarget.h"

#include <gtest/gtest.h>

#include "engine/render/Snapshot.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

using test::makeImage;
using test::numbered;
using test::pixelAt;
using test::solidImage;

constexpr Color4B kClear(0, 0, 0, 0);
constexpr Color4B kHalfRed(255, 0, 0, 128);

class RenderTargetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // X sits at (1, 1) of an ancestor far away and scaled: a 2 x 2 picture at X's origin
        // and a half-covered red pixel at (3, 0) of X.
        ancestor_->setPosition(50, 50);
        ancestor_->setScale(3);
        ancestor_->addChild(x_);
        x_->setPosition(1, 1);
        addCorner(x_, makeImage(2, 2, numbered), 0, 0);
        addCorner(x_, solidImage(1, 1, kHalfRed), 3, 0);
    }
    void TearDown() override { AutoreleasePool::drain(); }

    static void addCorner(Node* parent, const Image& image, float x, float y) {
        Sprite* sprite = Sprite::createWithTexture(Texture::createWithImage(image));
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(x, y);
        parent->addChild(sprite);
    }

    // What X draws on a 6 x 4 canvas with only its own transform, rows top first.
    static Color4B expectedCapture(int x, int y, Color4B background = kClear) {
        int sceneY = 3 - y;
        if (x >= 1 && x <= 2 && sceneY >= 1 && sceneY <= 2)
            return numbered(x - 1, 2 - sceneY);
        if (x == 4 && sceneY == 1)
            return kHalfRed;
        return background;
    }

    RefPtr<Node> ancestor_ = Node::create();
    Node* x_ = Node::create();
};

TEST_F(RenderTargetTest, CaptureUsesOnlyTheNodesOwnTransformAndReadsBackUpright) {
    RefPtr<RenderTarget> target = RenderTarget::create(6, 4);
    ASSERT_TRUE(target);
    Image blank = target->readPixels();
    ASSERT_EQ(blank.width, 6);
    ASSERT_EQ(blank.height, 4);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(pixelAt(blank, i % 6, i / 6), kClear);

    target->render(x_);
    Image captured = target->readPixels();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixelAt(captured, x, y), expectedCapture(x, y)) << x << "," << y;
    // The capture leaves the tree as it was.
    EXPECT_EQ(x_->getParent(), ancestor_.get());
}

TEST_F(RenderTargetTest, ClearThenDrawOver) {
    RefPtr<RenderTarget> target = RenderTarget::create(6, 4);
    const Color4B blue(0, 0, 255, 255);
    target->clear(blue);
    target->render(x_);
    Image captured = target->readPixels();
    // Over opaque blue the half red pixel mixes: 128 red + 127 blue.
    EXPECT_EQ(pixelAt(captured, 4, 2), Color4B(128, 0, 127, 255));
    EXPECT_EQ(pixelAt(captured, 0, 0), blue);
    EXPECT_EQ(pixelAt(captured, 1, 1), numbered(0, 0));
    target->clear();
    EXPECT_EQ(pixelAt(target->readPixels(), 1, 1), kClear);
}

TEST_F(RenderTargetTest, PictureChildShowsTheLatestPixels) {
    RefPtr<Node> scene = Node::create();
    RenderTarget* target = RenderTarget::create(6, 4);
    scene->addChild(target);
    target->setPosition(3, 2);  // the picture is centred on the node
    target->render(x_);
    Image shown = snapshot(scene.get(), 6, 4, Renderer::Filter::Nearest);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixelAt(shown, x, y), expectedCapture(x, y)) << x << "," << y;

    // A second capture replaces what the picture shows.
    Node* other = Node::create();
    addCorner(other, solidImage(1, 1, Color4B(0, 255, 0, 255)), 0, 0);
    target->clear();
    target->render(other);
    shown = snapshot(scene.get(), 6, 4, Renderer::Filter::Nearest);
    EXPECT_EQ(pixelAt(shown, 0, 3), Color4B(0, 255, 0, 255));
    EXPECT_EQ(pixelAt(shown, 1, 2), kClear);
}

TEST_F(RenderTargetTest, AnchorAndContentSizeApartFromPixels) {
    RefPtr<Node> scene = Node::create();
    RenderTarget* target = RenderTarget::create(6, 4);
    scene->addChild(target);
    EXPECT_EQ(target->getContentSize(), Size(6, 4));
    target->setContentSize(Size(60, 40));
    EXPECT_EQ(target->getPixelsWide(), 6);
    EXPECT_EQ(target->getPixelsHigh(), 4);
    target->render(x_);

    // Anchored at its lower-left corner, the picture starts at the node's origin: (2, 1) here.
    target->getSprite()->setAnchorPoint(Vec2(0, 0));
    target->setPosition(2, 1);
    Image shown = snapshot(scene.get(), 8, 5, Renderer::Filter::Nearest);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixelAt(shown, x + 2, y), expectedCapture(x, y)) << x << "," << y;
}

// The picture the target shows is its pixels: its texture reads them, and a render that draws
// the target's own picture draws it as it was before that render.
TEST_F(RenderTargetTest, ItsPictureIsItsPixelsAndDrawsIntoItselfAsItWas) {
    RefPtr<RenderTarget> target = RenderTarget::create(6, 4);
    target->setFilter(Renderer::Filter::Nearest);
    target->render(x_);
    const Image first = target->readPixels();
    EXPECT_EQ(target->getTexture()->getImage().pixels, first.pixels);

    // The same picture a pixel to the right and down, drawn from a copy of its own.
    RefPtr<Node> shifted = Node::create();
    Texture* before = Texture::createWithImage(Image());
    before->updateWithPremultipliedImage(target->getTexture()->getPremultipliedImage());
    Sprite* copy = Sprite::createWithTexture(before);
    copy->setAnchorPoint(Vec2(0, 0));
    copy->setPosition(1, -1);
    shifted->addChild(copy);
    RefPtr<RenderTarget> expected = RenderTarget::create(6, 4);
    expected->setFilter(Renderer::Filter::Nearest);
    expected->render(x_);
    expected->render(shifted.get());

    RefPtr<Node> itself = Node::create();
    itself->addChild(target.get());
    target->getSprite()->setAnchorPoint(Vec2(0, 0));
    target->setPosition(1, -1);
    target->render(itself.get());
    EXPECT_EQ(target->readPixels().pixels, expected->readPixels().pixels);
    EXPECT_NE(target->readPixels().pixels, first.pixels);
}

// Pixels given to a blank target's texture are what its next render draws over.
TEST_F(RenderTargetTest, PixelsGivenToItsTextureAreDrawnOver) {
    const Color4B blue(0, 0, 255, 255);
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared" : "as made");
        RefPtr<RenderTarget> target = RenderTarget::create(6, 4);
        if (cleared)
            target->clear();
        target->getTexture()->updateWithImage(solidImage(6, 4, blue));
        target->render(x_);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(pixelAt(target->readPixels(), x, y), x == 4 && y == 2
                                                                   ? Color4B(128, 0, 127, 255)
                                                                   : expectedCapture(x, y, blue))
                    << x << "," << y;
    }
}

TEST_F(RenderTargetTest, RejectsEmptySizes) {
    EXPECT_EQ(RenderTarget::create(0, 4), nullptr);
    EXPECT_EQ(RenderTarget::create(4, -1), nullptr);
}

}  // namespace
}  // namespace eng
