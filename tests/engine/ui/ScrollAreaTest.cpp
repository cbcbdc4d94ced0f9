/*
 * Checks a clipped scrolling view: its offset range, dragging with and without bounce, the spring
 * back, animated scrolling, which touches it takes, and drawing. AreaScene places a 100-unit view
 * over 300 units of content in a running scene, and tests call the touch methods directly while
 * the harness advances frame time. A touch has to be taken by onTouchBegan before its moves count,
 * and it has to end before another one is taken. The offset is the container's position within the
 * view, so vertical scrolling here runs from -200 to 0. The clipping test needs no harness and
 * renders a small tree itself.
 */
#include "engine/ui/ScrollArea.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/testing/EngineHarness.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

// A running 100 x 100 vertical area at (10, 10) over 300 units of content, fed by hand.
struct AreaScene {
    // Declared first because the `scene` initializer calls it.
    EngineHarness harness;
    Scene* scene = harness.scene();
    // An extra parent between scene and area, so that a test can hide an ancestor without touching
    // the area itself.
    Node* holder = Node::create();
    ScrollArea* area = ScrollArea::create(Size(100, 100));

    AreaScene() {
        scene->addChild(holder);
        area->setPosition(Vec2(10, 10));
        area->setContentSize(Size(100, 300));
        holder->addChild(area);
        harness.advanceFrames(1);
    }
    // One finger from `from` through `to` in a single move; not released.
    void drag(Touch& touch, const Vec2& to) {
        ASSERT_TRUE(area->onTouchBegan(&touch, nullptr));
        touch.moveTo(to);
        area->onTouchMoved(&touch, nullptr);
    }
    float offsetY() const { return area->getContentOffset().y; }
};

TEST(ScrollAreaTest, OffsetRange) {
    AreaScene s;
    // The minimum is view minus content, 100 - 300 = -200, which brings the top of the content to
    // the top of the view. At 0 the bottoms line up.
    EXPECT_EQ(s.area->getMinContainerOffset(), Vec2(0, -200));
    EXPECT_EQ(s.area->getMaxContainerOffset(), Vec2(0, 0));
    // Content shorter than the view keeps its top at the view's top.
    s.area->setContentSize(Size(100, 40));
    // Both limits are 100 - 40 = 60, so short content has a single allowed offset and cannot rest
    // anywhere else.
    EXPECT_EQ(s.area->getMinContainerOffset(), Vec2(0, 60));
    EXPECT_EQ(s.area->getMaxContainerOffset(), Vec2(0, 60));
}

struct DragCase {
    const char* name;
    bool bounce;
    float dy;
    float duringDrag;   // offset while the finger is down (started at -100)
    float afterSpring;  // offset once the touch ended and 0.25 s passed
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class ScrollDragTest : public testing::TestWithParam<DragCase> {};

TEST_P(ScrollDragTest, MovesClampsAndSpringsBack) {
    const DragCase& c = GetParam();
    AreaScene s;
    s.area->setBounceable(c.bounce);
    s.area->setContentOffset(Vec2(0, -100));
    Touch touch(1, Vec2(50, 50));
    // The finger may travel far outside the view, for example to y = 200; a touch that was taken
    // in the view is followed there.
    s.drag(touch, Vec2(50, 50 + c.dy));
    EXPECT_FLOAT_EQ(s.offsetY(), c.duringDrag);
    s.area->onTouchEnded(&touch, nullptr);
    // Fifteen frames are 0.25 s at 60 frames per second, longer than the 0.2 s spring back.
    s.harness.advanceFrames(15);
    EXPECT_FLOAT_EQ(s.offsetY(), c.afterSpring);
}

// Expected offsets are -100 + dy, limited to -200 to 0 when bounce is off. A dy of 150 therefore
// gives 0 without bounce, but 50 with it, followed by a return to 0. Once the 8-unit threshold is
// reached the full distance counts: a dy of 8 gives -92, while 7.9 moves nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollDragTest,
                         testing::Values(DragCase{"BelowThreshold", false, 7.9f, -100, -100},
                                         DragCase{"AtThreshold", false, 8, -92, -92},
                                         DragCase{"Up", false, 50, -50, -50},
                                         DragCase{"ClampedAtTop", false, 150, 0, 0},
                                         DragCase{"ClampedAtBottom", false, -150, -200, -200},
                                         DragCase{"BouncePassesTop", true, 150, 50, 0},
                                         DragCase{"BouncePassesBottom", true, -150, -250, -200},
                                         DragCase{"BounceInRangeStays", true, 30, -70, -70}),
                         [](const testing::TestParamInfo<DragCase>& info) {
                             return std::string(info.param.name);
                         });

// The spring back is a linear move over 0.2 s of frame time.
TEST(ScrollAreaTest, SpringBackTakesAFifthOfASecond) {
    AreaScene s;
    Touch touch(1, Vec2(50, 50));
    // The area begins at offset 0, already the maximum, so the whole 60 is overshoot. Bounce is
    // not set here, so the test also relies on it being on by default.
    s.drag(touch, Vec2(50, 110));  // 60 past the top
    s.area->onTouchEnded(&touch, nullptr);
    // Ending the touch starts the spring but does not move the content until a frame passes.
    EXPECT_FLOAT_EQ(s.offsetY(), 60);
    s.harness.advanceFrames(6);  // 0.1 s
    // Half of the 0.2 s has passed, so half of the 60 remains. The tolerance allows for rounding
    // in the summed frame times.
    EXPECT_NEAR(s.offsetY(), 30, 0.01);
    s.harness.advanceFrames(5);  // 0.183 s
    EXPECT_GT(s.offsetY(), 0);
    // Thirteen frames in total, about 0.217 s, so the move is over and the offset is exactly at
    // its end.
    s.harness.advanceFrames(2);
    EXPECT_FLOAT_EQ(s.offsetY(), 0);
    EXPECT_FALSE(s.area->isAnimating());
}

// Without bounce, going past an end and back moves the content again at once.
TEST(ScrollAreaTest, ClampedDragFollowsTheFingerBack) {
    AreaScene s;
    s.area->setBounceable(false);
    s.area->setContentOffset(Vec2(0, -20));
    Touch touch(1, Vec2(50, 50));
    s.drag(touch, Vec2(50, 90));
    // -20 + 40 would be 20 and is held at 0.
    EXPECT_FLOAT_EQ(s.offsetY(), 0);
    touch.moveTo(Vec2(50, 80));
    s.area->onTouchMoved(&touch, nullptr);
    // The 10 units back count from the clamped 0. Had the excess of 20 been remembered, the
    // content would stand still until the finger had made up for it.
    EXPECT_FLOAT_EQ(s.offsetY(), -10);
    EXPECT_TRUE(s.area->isTouchMoved());
}

TEST(ScrollAreaTest, OnlyTheScrollAxisMoves) {
    AreaScene s;
    s.area->setContentOffset(Vec2(0, -100));
    Touch touch(1, Vec2(50, 50));
    // Forty units sideways are far beyond the threshold, yet they neither scroll a vertical area
    // nor mark the touch as moved.
    s.drag(touch, Vec2(90, 50));
    EXPECT_EQ(s.area->getContentOffset(), Vec2(0, -100));
    EXPECT_FALSE(s.area->isTouchMoved());
    // The area follows one touch at a time, so without this the second drag below would be
    // refused.
    s.area->onTouchEnded(&touch, nullptr);

    s.area->setDirection(ScrollDirection::Horizontal);
    s.area->setContentSize(Size(300, 100));
    s.area->setContentOffset(Vec2(-100, 0));
    Touch sideways(2, Vec2(50, 50));
    // The finger moves 20 left and 40 up; the 20 along x takes the offset from -100 to -120 and
    // the 40 is ignored.
    s.drag(sideways, Vec2(30, 90));
    EXPECT_EQ(s.area->getContentOffset(), Vec2(-120, 0));
}

struct BeganCase {
    const char* name;
    std::function<void(AreaScene&)> setup;
    Vec2 point;
    bool taken;
};

void PrintTo(const BeganCase& c, std::ostream* os) {
    *os << c.name;
}

class ScrollBeganTest : public testing::TestWithParam<BeganCase> {};

TEST_P(ScrollBeganTest, TakesTouchesOnlyInItsShownView) {
    AreaScene s;
    if (GetParam().setup)
        GetParam().setup(s);
    Touch touch(1, GetParam().point);
    EXPECT_EQ(s.area->onTouchBegan(&touch, nullptr), GetParam().taken);
}

// The view spans 10 to 110 on both axes, and its far corner still counts as inside. The cases
// below that use (60, 60) repeat the point that InView accepts, so their refusals come from the
// setup and not from the position.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollBeganTest,
    testing::Values(BeganCase{"InView", nullptr, Vec2(60, 60), true},
                    BeganCase{"ViewEdge", nullptr, Vec2(110, 110), true},
                    // The content reaches above the view, but only the view takes touches.
                    BeganCase{"OverContentOutsideView", nullptr, Vec2(60, 150), false},
                    BeganCase{"HiddenAncestor", [](AreaScene& s) { s.holder->setVisible(false); },
                              Vec2(60, 60), false},
                    BeganCase{"Hidden", [](AreaScene& s) { s.area->setVisible(false); },
                              Vec2(60, 60), false},
                    BeganCase{"NotRunning",
                              [](AreaScene& s) {
                                  // The tree owns the area, so removing it could destroy it. The
                                  // extra reference carries it through the removal, and
                                  // autorelease gives that reference back later, after the touch
                                  // has been tried.
                                  s.area->retain();
                                  s.area->removeFromParent();
                                  s.area->autorelease();
                              },
                              Vec2(60, 60), false},
                    BeganCase{"SecondFinger",
                              [](AreaScene& s) {
                                  // Static because the area may still refer to the first touch
                                  // after this setup function has returned.
                                  static Touch first(7, Vec2(60, 60));
                                  ASSERT_TRUE(s.area->onTouchBegan(&first, nullptr));
                              },
                              Vec2(60, 60), false}),
    [](const testing::TestParamInfo<BeganCase>& info) { return std::string(info.param.name); });

// Events of a touch the area did not take change nothing.
TEST(ScrollAreaTest, IgnoresTouchesItDidNotTake) {
    AreaScene s;
    s.area->setContentOffset(Vec2(0, -100));
    Touch touch(1, Vec2(60, 150));
    EXPECT_FALSE(s.area->onTouchBegan(&touch, nullptr));
    // Moves 50 down to a point inside the view, which would scroll to -150 if the area wrongly
    // followed the touch.
    touch.moveTo(Vec2(60, 100));
    s.area->onTouchMoved(&touch, nullptr);
    s.area->onTouchEnded(&touch, nullptr);
    EXPECT_FLOAT_EQ(s.offsetY(), -100);
}

TEST(ScrollAreaTest, AnimatedOffsetAndTheFingerStopsIt) {
    AreaScene s;
    s.area->setContentOffsetInDuration(Vec2(0, -200), 0.5f);
    s.harness.advanceFrames(15);  // 0.25 s
    // Halfway through the 0.5 s, the offset is halfway from 0 to -200.
    EXPECT_NEAR(s.offsetY(), -100, 0.01);
    Touch touch(1, Vec2(50, 50));
    ASSERT_TRUE(s.area->onTouchBegan(&touch, nullptr));
    // Putting the finger down is enough to stop the animation; no movement is needed.
    EXPECT_FALSE(s.area->isAnimating());
    const float held = s.offsetY();
    // Half a second is more than the stopped animation had left, so any remainder would show as a
    // changed offset.
    s.harness.advanceFrames(30);
    EXPECT_FLOAT_EQ(s.offsetY(), held);
    s.area->onTouchEnded(&touch, nullptr);

    s.area->setBounceable(false);
    // With bounce off the target of 500 is limited to the maximum of 0, and the animation runs
    // there from about -100.
    s.area->setContentOffsetInDuration(Vec2(0, 500), 0.5f);  // clamped target
    // One frame more than the 30 that make up 0.5 s, so rounding in the frame times cannot leave
    // the move unfinished.
    s.harness.advanceFrames(31);
    EXPECT_FLOAT_EQ(s.offsetY(), 0);
}

// addChild on the area hands the node to the container, which is what scrolls, and passes the z
// order on. The container keeps the content size set in AreaScene, whatever the child's size.
TEST(ScrollAreaTest, ChildrenGoIntoTheContainer) {
    AreaScene s;
    Node* content = Node::create();
    s.area->addChild(content, 3, "content");
    EXPECT_EQ(content->getParent(), s.area->getContainer());
    EXPECT_EQ(content->getLocalZOrder(), 3);
    EXPECT_EQ(s.area->getContainer()->getContentSize(), Size(100, 300));
}

// Content outside the view is not drawn.
TEST(ScrollAreaTest, ClipsDrawingToItsView) {
    const Color4B red(255, 0, 0, 255);
    const Color4B clear(0, 0, 0, 0);
    RefPtr<Texture> texture(Texture::createWithImage(test::solidImage(4, 8, red)));
    Node* root = Node::create();
    ScrollArea* area = ScrollArea::create(Size(4, 4));
    area->setPosition(Vec2(0, 2));
    area->setContentSize(Size(4, 8));
    Sprite* picture = Sprite::createWithTexture(texture.get());
    // Puts the picture's lower-left corner at the container's origin, so it covers the 4 x 8
    // content exactly.
    picture->setAnchorPoint(Vec2(0, 0));
    area->addChild(picture);
    area->setContentOffset(Vec2(0, -2));  // the picture spans y 0..8, the view y 2..6
    root->addChild(area);

    Renderer renderer(4, 8);
    renderer.setFilter(Renderer::Filter::Nearest);
    renderer.render(root);
    const Image image = renderer.readPixels();
    for (int row = 0; row < 8; ++row) {  // rows top first: y = 7 - row
        const int y = 7 - row;
        // The picture alone would colour all eight rows, so the clear rows at y 0, 1, 6 and 7 are
        // the work of the clipping. One column is enough because the view is as wide as the
        // picture.
        EXPECT_EQ(test::pixelAt(image, 1, row), y >= 2 && y < 6 ? red : clear) << "y " << y;
    }
}

}  // namespace
}  // namespace eng
