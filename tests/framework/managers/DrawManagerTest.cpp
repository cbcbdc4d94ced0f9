// Painting on pictures, checked on the bytes of tiny solid pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoDrawManager.h"
#include "tests/framework/toolkit/ToolkitFixture.h"

namespace {

using Pixel = std::array<uint8_t, 4>;
const Pixel kBase{10, 20, 30, 255};
const Pixel kBrush{200, 150, 100, 255};
const eng::Vec2 kOrigin(100, 100);  // where the pictures' lower-left corners stand

// The pixel at (x, y) of the picture node's space (y up), read from the picture's rows.
Pixel at(const eng::Image& image, int x, int y) {
    const size_t i = (static_cast<size_t>(image.height - y) * image.width + x) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

class DrawManagerTest : public toolkit_test::ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        solid("base64.png", 64, 64, kBase);
        solid("brush64.png", 64, 64, kBrush);
        solid("base160.png", 160, 64, kBase);
        solid("brush160.png", 160, 64, kBrush);
    }
    void solid(const std::string& name, int w, int h, const Pixel& p) {
        picture(name, w, h, eng::Color4B(p[0], p[1], p[2], p[3]));
    }
    eng::Sprite* show(const std::string& file, const eng::Vec2& origin = kOrigin) {
        eng::Sprite* sprite = eng::Sprite::create(file);
        sprite->setAnchorPoint(eng::Vec2(0, 0));
        sprite->setPosition(origin);
        LumoMainLayer::getInstance()->addChild(sprite);
        return sprite;
    }
    // One move to (x, y) of the picture's space.
    void paint(eng::Sprite* sprite, float x, float y, const std::string& base,
               const std::string& brush, DRAWTYPE type, int radius, bool autoLine) {
        draw->onDrawImage(sprite, sprite->getPosition() + eng::Vec2(x, y), base, brush, type,
                          radius, autoLine);
    }
    const eng::Image& cached() const { return *draw->getInitImage(); }
    // A picture whose every pixel differs from its neighbours, so a result shows which brush
    // pixel it took and how often.
    eng::Image patterned(const std::string& name, int w, int h, int seed) const {
        eng::Image image;
        image.width = w;
        image.height = h;
        image.pixels.resize(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<uint8_t>((i * 2654435761u + seed) >> 7);
        EXPECT_TRUE(image.savePng(pictures / name));
        return image;
    }
    // Every pixel of the cached base picture is the brush exactly where `painted` says.
    void expectPainted(const std::function<bool(int, int)>& painted) const {
        const eng::Image& image = cached();
        int wrong = 0;
        for (int y = 1; y <= image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const Pixel want = painted(x, y) ? kBrush : kBase;
                if (at(image, x, y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    LumoDrawManager* draw = LumoDrawManager::getInstance();
};

TEST_F(DrawManagerTest, WithoutAutoLineADiscAtEachPointAndNotOnItsRim) {
    eng::Sprite* face = show("base64.png");
    draw->onDrawBegan(kOrigin + eng::Vec2(5, 5));
    paint(face, 32, 32, "base64.png", "brush64.png", DRAW_COPY, 5, false);
    // Strictly inside the disc: (37, 32) at distance 5 stays.
    expectPainted([](int x, int y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 25; });
    EXPECT_EQ(at(cached(), 37, 32), kBase);
    EXPECT_EQ(at(cached(), 36, 32), kBrush);

    // Near the top the disc lands in the first rows of the picture; bounds of a fractional
    // point are truncated toward zero.
    paint(face, 10.7f, 63.9f, "base64.png", "brush64.png", DRAW_COPY, 3, false);
    expectPainted([](int x, int y) {
        return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 25 ||
               (x - 10) * (x - 10) + (y - 63) * (y - 63) < 9;
    });
    EXPECT_EQ(cached().pixels[10 * 4], kBrush[0]);  // row 0 is y = 64
}

// Brushes of every size: a disc's rim crossing the picture is where it is whether or not the
// radius is small enough for its half-widths to be tabled.
TEST_F(DrawManagerTest, ALargeDiscEndsAtItsRim) {
    eng::Sprite* face = show("base64.png");
    for (const int radius : {4096, 4097, 9000}) {
        SCOPED_TRACE(radius);
        draw->onClearDrawImage("base64.png");
        const float centre = 40.0f - static_cast<float>(radius);
        draw->onDrawBegan(kOrigin + eng::Vec2(centre, 32));
        paint(face, centre, 32, "base64.png", "brush64.png", DRAW_COPY, radius, false);
        expectPainted([&](int x, int y) {
            const int64_t dx = x - static_cast<int64_t>(centre);
            const int64_t dy = y - 32;
            return dx * dx + dy * dy < int64_t{radius} * radius;
        });
    }
}

TEST_F(DrawManagerTest, AFastMoveWithAutoLineFillsABandAlongTheWholeMove) {
    eng::Sprite* face = show("base160.png");
    draw->onDrawBegan(kOrigin + eng::Vec2(20, 32));
    paint(face, 120, 32, "base160.png", "brush160.png", DRAW_COPY, 25, true);
    // Strips 11 wide and 51 high at every unit from x 20 to 120, and the disc at the end.
    expectPainted([](int x, int y) {
        const bool band = x >= 15 && x <= 125 && y >= 7 && y <= 57;
        const bool disc = (x - 120) * (x - 120) + (y - 32) * (y - 32) < 625;
        return band || disc;
    });

    // Without the line only the discs count: the middle stays bare.
    draw->onClearDrawImage("base160.png");
    draw->onDrawBegan(kOrigin + eng::Vec2(20, 32));
    paint(face, 120, 32, "base160.png", "brush160.png", DRAW_COPY, 25, false);
    EXPECT_EQ(at(cached(), 70, 32), kBase);
    EXPECT_EQ(at(cached(), 120, 32), kBrush);
}

TEST_F(DrawManagerTest, AMoveMostlyUpOrDownLaysItsStripsAcrossTheRows) {
    eng::Sprite* face = show("base64.png");
    // Straight down: strips 7 wide and 11 high at every row from 50 down to 10.
    draw->onDrawBegan(kOrigin + eng::Vec2(30, 50));
    paint(face, 30, 10, "base64.png", "brush64.png", DRAW_COPY, 3, true);
    expectPainted([](int x, int y) {
        return (x >= 27 && x <= 33 && y >= 5 && y <= 55) ||
               (x - 30) * (x - 30) + (y - 10) * (y - 10) < 9;
    });

    // Down and to the right, four rows a column: row 30 is reached by the strips at
    // p = (20 + k / 4, 50 - k) for k 15 to 25, x 23.75 to 26.25, so columns 20 to 29.
    draw->onClearDrawImage("base64.png");
    draw->onDrawBegan(kOrigin + eng::Vec2(20, 50));
    paint(face, 30, 10, "base64.png", "brush64.png", DRAW_COPY, 3, true);
    EXPECT_EQ(at(cached(), 19, 30), kBase);
    EXPECT_EQ(at(cached(), 20, 30), kBrush);
    EXPECT_EQ(at(cached(), 29, 30), kBrush);
    EXPECT_EQ(at(cached(), 30, 30), kBase);
}

TEST_F(DrawManagerTest, BoundsAndCentresLeftOfThePictureTruncateTowardZero) {
    eng::Sprite* face = show("base64.png");
    // At x -0.5 the disc's centre is column 0 and its right bound 2 (flooring would give -1
    // and 1, leaving column 2 bare).
    draw->onDrawBegan(kOrigin + eng::Vec2(-0.5f, 32));
    paint(face, -0.5f, 32, "base64.png", "brush64.png", DRAW_COPY, 3, false);
    expectPainted([](int x, int y) { return x <= 2 && y >= 30 && y <= 34; });
}

// The strips of a move, at k = 0, 1 .. n units from its start along its long axis: each bound
// truncated toward zero and held within 2^30 either way, NaN read as 0.
std::vector<DrawRect> stripsAlong(const eng::Vec2& a, const eng::Vec2& b, int r, int e) {
    const auto cut = [](float v) {
        return v == v ? static_cast<int>(std::clamp<double>(v, -(1 << 30), 1 << 30)) : 0;
    };
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const bool alongX = cut(std::fabs(dx)) > cut(std::fabs(dy));
    const int n = cut(std::fabs(alongX ? dx : dy));
    const int step = (alongX ? dx : dy) > 0 ? 1 : -1;
    std::vector<DrawRect> strips;
    for (int k = 0; k <= n; ++k) {
        const float kk = static_cast<float>(step * k);
        const float along = alongX ? kk : (k == 0 || dx == 0 ? 0.0f : kk / (dy / dx));
        const float x = a.x + along;
        const float y = alongX ? a.y + dy / dx * kk : a.y + kk;
        const int hx = alongX ? e : r;
        const int hy = alongX ? r : e;
        strips.push_back(
            {cut(x - hx), cut(x + hx), cut(y - hy), cut(y + hy), cut(x), cut(y), false});
    }
    return strips;
}

// The strips a move lays are, in order, those at successive k, whatever the direction, with
// coordinates past the range an int holds and where a few of them are and others are not.
TEST_F(DrawManagerTest, TheStripsOfAMoveAreTheOnesAtEachUnitAlongIt) {
    struct Case {
        const char* name;
        DRAWTYPE type;
        eng::Vec2 from;
        eng::Vec2 to;
    };
    const Case cases[] = {
        {"right, rising", DRAW_COPY, {2.25f, 10.5f}, {57.5f, 30.75f}},
        {"left, falling", DRAW_CLEAR, {60.5f, 50}, {-9.25f, 31.5f}},
        {"up, leaning right", DRAW_COPY, {20, 3.5f}, {31.75f, 60}},
        {"down, leaning left", DRAW_CLEAR, {40.5f, 70}, {13, -6.5f}},
        {"upright", DRAW_COPY, {30.5f, 60}, {30.5f, 4}},
        {"far above", DRAW_COPY, {1, 3e9f}, {50, 3e9f}},
        // Columns past 2^30 up to k = 63, within it from k = 64.
        {"crossing the limit", DRAW_CLEAR, {1073741952.0f, -3}, {1073741696.0f, 253}},
        {"short", DRAW_CLEAR, {10, 10}, {12.5f, 11}},
    };
    constexpr int kRadius = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw->reset();
        draw->setRadius(kRadius);
        draw->setDrawType(c.type);
        draw->setIsAuto(true);
        draw->collectDrawRects(c.from, c.to, 64, 64);
        const std::vector<DrawRect>& got = draw->getDrawRects();
        if (got.size() < 2) {
            ADD_FAILURE() << "no strips";
            continue;
        }
        const int e = c.type == DRAW_COPY ? LumoDrawManager::kCopyStripHalfWidth : 0;
        const std::vector<DrawRect> want = stripsAlong(c.from, c.to, kRadius, e);
        const auto same = [](const DrawRect& x, const DrawRect& y) {
            return x.left == y.left && x.right == y.right && x.bottom == y.bottom &&
                   x.top == y.top && x.centreX == y.centreX && x.centreY == y.centreY &&
                   x.circular == y.circular;
        };
        // The disc comes first; the strips are a stretch of successive k.
        const auto start = std::find_if(want.begin(), want.end(),
                                        [&](const DrawRect& s) { return same(s, got[1]); });
        const size_t first = static_cast<size_t>(start - want.begin());
        if (first + got.size() - 1 > want.size()) {
            ADD_FAILURE() << "the first strip is at no k that leaves room for the others";
            continue;
        }
        int wrong = 0;
        for (size_t i = 1; i < got.size(); ++i) {
            if (!same(got[i], want[first + i - 1]) && ++wrong <= 3)
                ADD_FAILURE() << "strip " << i << " of " << got.size() - 1;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(DrawManagerTest, ClearCompoundsWhereStampsOverlap) {
    solid("dirt.png", 64, 64, {200, 200, 200, 200});
    solid("clean.png", 64, 64, {0, 0, 0, 0});
    eng::Sprite* glass = show("dirt.png");
    auto value = [&](int x, int y) { return at(cached(), x, y)[0]; };

    draw->onDrawBegan(kOrigin + eng::Vec2(10, 32));
    paint(glass, 30, 32, "dirt.png", "clean.png", DRAW_CLEAR, 10, true);
    EXPECT_EQ(value(30, 32), 72);   // the disc and the last strip: 200 * 0.6 * 0.6
    EXPECT_EQ(value(35, 32), 120);  // the disc alone
    EXPECT_EQ(value(20, 40), 120);  // one strip alone (one column wide for this rule)
    EXPECT_EQ(value(20, 43), 200);
    EXPECT_EQ(at(cached(), 30, 32), (Pixel{72, 72, 72, 72}));

    // A second move on the spot: the disc again and a strip along the row.
    paint(glass, 30, 32, "dirt.png", "clean.png", DRAW_CLEAR, 10, true);
    EXPECT_EQ(value(35, 32), 43);  // three passes: 21.6 % of 200, truncated
    EXPECT_EQ(value(30, 32), 25);
    EXPECT_EQ(value(35, 35), 72);
}

TEST_F(DrawManagerTest, TheTextureShowsThePaintOnTheThirdMoveSinceTheLastUploadThatChangedPixels) {
    eng::Sprite* face = show("base64.png");
    eng::Sprite* other = show("base160.png", eng::Vec2(300, 300));
    eng::Texture* original = face->getTexture();
    eng::Texture* otherOriginal = other->getTexture();
    auto move = [&](eng::Sprite* sprite, float x) {
        const std::string base = sprite == face ? "base64.png" : "base160.png";
        const std::string brush = sprite == face ? "brush64.png" : "brush160.png";
        paint(sprite, x, 32, base, brush, DRAW_COPY, 4, true);
    };
    auto shown = [](eng::Sprite* sprite, int x) {
        return at(sprite->getTexture()->getImage(), x, 32);
    };
    draw->onDrawBegan(kOrigin + eng::Vec2(10, 32));
    move(face, 10);
    move(face, 14);
    EXPECT_EQ(face->getTexture(), original);
    move(face, 18);
    // Its own texture: the picture file's, which other sprites may show, stays as it was.
    eng::Texture* painted = face->getTexture();
    ASSERT_NE(painted, original);
    EXPECT_EQ(at(original->getImage(), 18, 32), kBase);
    EXPECT_EQ(shown(face, 18), kBrush);
    EXPECT_EQ(shown(face, 12), kBrush);
    EXPECT_EQ(draw->getDrawLockNum(), 0);

    // One counter for every picture: two moves on another one, then the third here uploads.
    draw->onDrawBegan(eng::Vec2(310, 332));
    move(other, 10);
    move(other, 14);
    draw->onDrawBegan(kOrigin + eng::Vec2(30, 32));
    move(face, 30);
    EXPECT_EQ(face->getTexture(), painted);  // brought up to date in place
    EXPECT_EQ(shown(face, 30), kBrush);
    EXPECT_EQ(other->getTexture(), otherOriginal);

    // Moves that paint nothing count too, but only a move that paints uploads.
    draw->onDrawBegan(kOrigin + eng::Vec2(-200, -200));
    move(face, -200);
    move(face, -220);
    move(face, -240);
    draw->onDrawBegan(kOrigin + eng::Vec2(50, 32));
    move(face, 50);
    EXPECT_EQ(shown(face, 50), kBrush);

    // Two moves since: not shown yet, until a capture asks for everything painted.
    draw->onDrawBegan(kOrigin + eng::Vec2(58, 40));
    move(face, 58);
    EXPECT_EQ(shown(face, 58), kBase);
    draw->onUploadPending();
    EXPECT_EQ(shown(face, 58), kBrush);
    EXPECT_EQ(face->getTexture(), painted);

    // A sprite given another texture meanwhile gets a new one of the whole painted picture.
    face->setTexture(original);
    draw->onDrawBegan(kOrigin + eng::Vec2(5, 60));
    for (int i = 0; i < 3; ++i)
        move(face, 5);
    ASSERT_NE(face->getTexture(), original);
    EXPECT_EQ(shown(face, 12), kBrush);
    EXPECT_EQ(shown(face, 58), kBrush);
}

TEST_F(DrawManagerTest, ClearingDecodesThePictureAgainAndShowsWithTheNextUpload) {
    eng::Sprite* face = show("base64.png");
    draw->onDrawBegan(kOrigin + eng::Vec2(20, 20));
    for (float x : {20.0f, 24.0f, 28.0f})
        paint(face, x, 20, "base64.png", "brush64.png", DRAW_COPY, 6, true);
    eng::Texture* painted = face->getTexture();
    ASSERT_EQ(at(painted->getImage(), 24, 20), kBrush);

    draw->onClearDrawImage("base64.png");
    draw->onClearDrawImage("never_painted.png");  // not cached: left alone, not even looked up
    EXPECT_EQ(at(cached(), 24, 20), kBase);
    EXPECT_EQ(face->getTexture(), painted);

    // Paint stays in the cache when the screen goes, until it is cleared.
    draw->onDrawBegan(kOrigin + eng::Vec2(50, 50));
    for (float x : {50.0f, 51.0f, 52.0f})
        paint(face, x, 50, "base64.png", "brush64.png", DRAW_COPY, 3, false);
    const eng::Image& shown = face->getTexture()->getImage();
    EXPECT_EQ(at(shown, 24, 20), kBase);
    EXPECT_EQ(at(shown, 51, 50), kBrush);
}

TEST_F(DrawManagerTest, ABrushOfAnotherSizeSkipsTheStrokeWithOneLogLine) {
    solid("brush32.png", 32, 32, kBrush);
    eng::Sprite* face = show("base64.png");
    eng::Log& log = eng::Engine::getInstance().getLog();
    auto lines = [&] {
        size_t n = 0;
        for (const eng::Log::Entry& entry : log.getEntries())
            n += entry.tag == "draw";
        return n;
    };
    draw->onDrawBegan(kOrigin + eng::Vec2(10, 10));
    for (float x : {10.0f, 20.0f, 30.0f, 40.0f})
        paint(face, x, 10, "base64.png", "brush32.png", DRAW_COPY, 8, true);
    expectPainted([](int, int) { return false; });
    EXPECT_EQ(lines(), 1u);
    // A null picture node is ignored.
    draw->onDrawImage(nullptr, kOrigin, "base64.png", "brush64.png", DRAW_COPY, 8, true);
    EXPECT_EQ(lines(), 1u);
}

// The rule applied the plain way: stamp by stamp in order, each pixel of its bounds in turn.
void paintStampByStamp(eng::Image& image, const eng::Image& brush,
                       const std::vector<DrawRect>& stamps, DRAWTYPE type, int radius) {
    for (const DrawRect& s : stamps) {
        for (int x = s.left; x <= s.right; ++x) {
            for (int y = s.bottom; y <= s.top; ++y) {
                const int64_t dx = x - s.centreX;
                const int64_t dy = y - s.centreY;
                if (x < 0 || y < 1 || x >= image.width || y > image.height ||
                    (s.circular && dx * dx + dy * dy >= int64_t{radius} * radius))
                    continue;
                const size_t i = (static_cast<size_t>(image.height - y) * image.width + x) * 4;
                const int d = LumoDrawCoverManager::getCoverDistance(x, y, s.centreX, s.centreY);
                const float w = radius > 0 ? static_cast<float>(radius - d) / radius : 1.0f;
                for (size_t c = i; c < i + 4; ++c) {
                    const float current = image.pixels[c];
                    const float over = brush.pixels[c];
                    float value = over;
                    if (type == DRAW_CLEAR)
                        value = 0.6f * current + 0.4f * over;
                    if (type == DRAW_COVER)
                        value = std::clamp((1 - w) * current + w * over, 0.0f, 255.0f);
                    image.pixels[c] = static_cast<uint8_t>(value);
                }
            }
        }
    }
}

TEST_F(DrawManagerTest, AMoveGivesThePixelsOfItsStampsAppliedOneByOne) {
    constexpr int kW = 90;
    constexpr int kH = 70;
    eng::Image start = patterned("pattern.png", kW, kH, 11);
    const eng::Image brush = patterned("tint.png", kW, kH, 97);
    eng::Sprite* face = show("pattern.png");
    struct Case {
        const char* name;
        DRAWTYPE type;
        int radius;
        bool autoLine;
        eng::Vec2 from;
        eng::Vec2 to;
    };
    const Case cases[] = {
        {"copy across", DRAW_COPY, 8, true, {10, 30}, {70, 34}},
        {"copy down and left", DRAW_COPY, 7, true, {80, 60}, {20, 10}},
        {"copy steep, past the edges", DRAW_COPY, 12, true, {-8, -6}, {20, 80}},
        {"copy without a line", DRAW_COPY, 9, false, {0, 0}, {33.6f, 44.2f}},
        {"clear across with a rise", DRAW_CLEAR, 10, true, {5, 20}, {80, 40}},
        {"clear up, nearly upright", DRAW_CLEAR, 6, true, {40, 5}, {47, 65}},
        {"clear upright", DRAW_CLEAR, 8, true, {50, 60}, {50, 10}},
        {"clear right to left over column 0", DRAW_CLEAR, 5, true, {4.75f, 31.5f}, {-3.5f, 30}},
        {"clear past the corner", DRAW_CLEAR, 12, true, {60, 50}, {95, 75}},
        {"clear, a disc wider than the picture", DRAW_CLEAR, 100, false, {0, 0}, {45, 35}},
        {"clear, radius 1", DRAW_CLEAR, 1, true, {10, 10}, {30, 20}},
        {"cover", DRAW_COVER, 10, true, {10, 10}, {60, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw->onClearDrawImage("pattern.png");
        const eng::Vec2 from = kOrigin + c.from;
        const eng::Vec2 to = kOrigin + c.to;
        draw->setRadius(c.radius);
        draw->setDrawType(c.type);
        draw->setIsAuto(c.autoLine);
        draw->collectDrawRects(face->convertToNodeSpace(from), face->convertToNodeSpace(to), kW,
                               kH);
        eng::Image want = start;
        paintStampByStamp(want, brush, draw->getDrawRects(), c.type, c.radius);

        draw->onDrawBegan(from);
        draw->onDrawImage(face, to, "pattern.png", "tint.png", c.type, c.radius, c.autoLine);
        ASSERT_EQ(cached().pixels.size(), want.pixels.size());
        size_t wrong = 0;
        for (size_t i = 0; i < want.pixels.size(); i += 4) {
            const bool same = std::equal(want.pixels.begin() + i, want.pixels.begin() + i + 4,
                                         cached().pixels.begin() + i);
            if (!same && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << (i / 4) % kW << ", row " << (i / 4) / kW;
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_NE(want.pixels, start.pixels);
    }
}

// With vector instructions and without, in one run and in runs of every short length, which
// leave lone pixels after the last whole group.
// The painting chain with stamps of the test's choosing.
class StampedClear : public LumoDrawClearManager {
  public:
    std::vector<DrawRect>& stamps() { return drawRects_; }
};

// Stamps of different heights, in no order of rows, and discs among them: each pixel gets one
// step for each stamp that reaches it, as from the stamps applied one by one.
TEST(DrawClearTest, StampsInAnyOrderGiveThePixelsOfEachAppliedOneByOne) {
    constexpr int kW = 40;
    constexpr int kH = 30;
    const auto picture = [](int seed) {
        eng::Image image;
        image.width = kW;
        image.height = kH;
        image.pixels.resize(static_cast<size_t>(kW) * kH * 4);
        for (size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<uint8_t>(((i + seed) * 2654435761u) >> 13);
        return image;
    };
    eng::Image base = picture(3);
    eng::Image brush = picture(41);
    StampedClear draw;
    draw.setInitImage(&base);
    draw.setDrawImage(&brush);
    draw.setRadius(6);
    draw.stamps() = {
        {2, 9, 12, 28, 5, 20, false},   {-3, 4, 1, 9, 0, 5, false},
        {6, 30, 14, 16, 18, 15, false}, {8, 20, 0, 40, 14, 10, true},
        {10, 12, 3, 25, 11, 14, false}, {25, 45, 20, 35, 30, 26, true},
        {20, 38, 5, 7, 29, 6, false},   {0, 0, 30, 30, 0, 30, false},
    };
    eng::Image want = base;
    paintStampByStamp(want, brush, draw.stamps(), DRAW_CLEAR, 6);
    EXPECT_NE(want.pixels, base.pixels);
    draw.drawClearData();
    size_t wrong = 0;
    for (size_t i = 0; i < want.pixels.size(); i += 4) {
        const bool same = std::equal(want.pixels.begin() + i, want.pixels.begin() + i + 4,
                                     base.pixels.begin() + i);
        if (!same && ++wrong <= 3)
            ADD_FAILURE() << "pixel " << (i / 4) % kW << ", row " << (i / 4) / kW;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(DrawClearTest, TheStepIsTheRuleInSinglePrecisionForEveryPairOfValues) {
    constexpr int kPixels = 256 * 256;
    struct Case {
        const char* name;
        bool vectors;
        int longest;  // run lengths go longest, 1, 2 .. longest, 1, 2 ..
    };
    const Case cases[] = {
        {"one run", true, kPixels},
        {"short runs", true, 19},
        {"one run, one pixel at a time", false, kPixels},
        {"short runs, one pixel at a time", false, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> current(kPixels * 4);
        std::vector<uint8_t> brush(current.size());
        for (size_t i = 0; i < current.size(); ++i) {
            current[i] = static_cast<uint8_t>(i / 4 / 256);
            brush[i] = static_cast<uint8_t>(i / 4 % 256);
        }
        LumoDrawClearManager::setVectorUnits(c.vectors);
        for (int at = 0, length = c.longest; at < kPixels; length = length % c.longest + 1) {
            const int count = std::min(length, kPixels - at);
            LumoDrawClearManager::drawClearImage(&current[at * 4], &brush[at * 4], count);
            at += count;
        }
        LumoDrawClearManager::setVectorUnits(true);
        int wrong = 0;
        for (int v = 0; v < 256; ++v) {
            for (int b = 0; b < 256; ++b) {
                const auto want = static_cast<uint8_t>(0.6f * v + 0.4f * b);
                for (int channel = 0; channel < 4; ++channel) {
                    if (current[(v * 256 + b) * 4 + channel] != want && ++wrong <= 3)
                        ADD_FAILURE() << v << " toward " << b << ", channel " << channel;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
