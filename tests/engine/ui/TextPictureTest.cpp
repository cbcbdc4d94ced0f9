#include "engine/ui/TextPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/TextMetrics.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

// The fixed metrics: at size 10 a line is 12.5 high, so a strip holds 20 lines.
std::string manyLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST(TextPictureTest, RebuiltOnlyWhenTextSizeOrColourChange) {
    TextBox* box = TextBox::create("ab", 10);
    box->setAnchorPoint(Vec2(0, 0));
    Renderer renderer(40, 20);
    const auto built = [&] {
        renderer.render(box);
        return box->getPicture().getStripsBuilt();
    };
    EXPECT_EQ(built(), 1u);
    EXPECT_EQ(built(), 1u);
    box->setString("ab");
    box->setTextColor(box->getTextColor());
    box->setFontSize(10);
    box->setOpacity(128);  // applied when drawn
    box->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(built(), 1u);

    box->setTextColor(Color4B(0, 0, 255, 255));
    EXPECT_EQ(built(), 2u);
    box->setFontSize(12);
    EXPECT_EQ(built(), 3u);
    box->setString("abc");
    EXPECT_EQ(built(), 4u);
}

// A long text in a scroll area rasterises and draws only the strips inside the view.
TEST(TextPictureTest, DrawsOnlyTheRowsInsideTheClip) {
    EngineHarness harness;
    ScrollArea* area = ScrollArea::create(Size(100, 50));
    area->setPosition(Vec2(0, 25));
    TextBox* box = TextBox::create(manyLines(400), 10);  // 5000 high
    box->setAnchorPoint(Vec2(0, 0));
    box->setTextColor(Color4B(255, 255, 255, 255));
    area->addChild(box);
    area->setContentSize(box->getContentSize());
    area->setContentOffset(area->getMinContainerOffset());  // the text's top in view
    harness.scene()->addChild(area);

    Renderer renderer(100, 100);
    renderer.render(area);
    const TextPicture& picture = box->getPicture();
    EXPECT_EQ(picture.getStripsBuilt(), 1u);
    EXPECT_LE(picture.getRowsBuilt(), 300u) << "a strip is about 256 rows";

    // Pixels touched: inside the view only (rows 25 to 75), and some there.
    const Image image = renderer.readPixels();
    int inside = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (test::pixelAt(image, x, y).a == 0)
                continue;
            EXPECT_TRUE(y >= 25 && y < 75) << "inked at row " << y;
            ++inside;
        }
    }
    EXPECT_GT(inside, 100);

    // Scrolled to the middle: the strips there are made, the top one is kept.
    area->setContentOffset(Vec2(0, area->getMinContainerOffset().y / 2));
    renderer.clear();
    renderer.render(area);
    EXPECT_GE(picture.getStripsBuilt(), 2u);
    EXPECT_LE(picture.getStripsBuilt(), 3u);
    EXPECT_LE(picture.getStripsKept(), 3u);
    area->setContentOffset(area->getMinContainerOffset());
    renderer.render(area);
    EXPECT_LE(picture.getStripsBuilt(), 3u) << "the top strip was made again";
}

// Strips beyond the cap are let go, those shown longest ago first.
TEST(TextPictureTest, KeepsAtMostTheCap) {
    EngineHarness harness;
    ScrollArea* area = ScrollArea::create(Size(100, 50));
    TextBox* box =
        TextBox::create(manyLines(20 * static_cast<int>(TextPicture::kMaxStrips + 4)), 10);
    box->setAnchorPoint(Vec2(0, 0));
    area->addChild(box);
    area->setContentSize(box->getContentSize());
    harness.scene()->addChild(area);
    Renderer renderer(100, 50);
    for (float y = area->getMinContainerOffset().y; y <= 0; y += 200) {
        area->setContentOffset(Vec2(0, y));
        renderer.render(area);
    }
    EXPECT_GT(box->getPicture().getStripsBuilt(), TextPicture::kMaxStrips);
    EXPECT_LE(box->getPicture().getStripsKept(), TextPicture::kMaxStrips);
}

// Paragraphs of words, some wrapping, some empty, one with a cut UTF-8 sequence: more than the
// box lays out at once.
std::string longText(size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) {
        text += "para " + std::to_string(i);
        for (int w = 0; w < i % 17; ++w)
            text += " word" + std::to_string(w);
        if (i % 29 == 0)
            text += " \xE4\xBD";
        text += i % 13 == 0 ? "\n\n" : "\n";
    }
    return text;
}

// Frames until the box has laid out its whole text; false when it never does.
bool layOutOverFrames(EngineHarness& harness, TextBox* box, const std::function<void()>& each) {
    for (int frame = 0; frame < 1000 && !box->isLayoutComplete(); ++frame) {
        harness.advanceFrames(1);
        each();
    }
    return box->isLayoutComplete();
}

// A long text set into a running box is laid out over frames, by paragraphs, into the lines one
// layout of the whole text gives, the size estimated meanwhile and corrected with a call.
TEST(TextBoxTest, ALongTextLaidOutOverFramesGivesTheWholeTextsLines) {
    struct Case {
        std::string text;
        float width;
    };
    const Case cases[] = {
        {longText(3 * TextBox::kEagerBytes), 120},
        {longText(3 * TextBox::kEagerBytes) + "tail", 0},   // no newline at the end
        {std::string(TextBox::kEagerBytes + 5, '\n'), 50},  // only empty lines
    };
    for (const Case& c : cases) {
        EngineHarness harness;
        TextBox* box = TextBox::create("", 10);
        box->setTextAreaSize(Size(c.width, 0));
        harness.scene()->addChild(box);
        int calls = 0;
        box->setLayoutListener([&calls] { ++calls; });
        box->setString(c.text);
        EXPECT_FALSE(box->isLayoutComplete());
        const TextLayout whole = TextMetrics::current().layout(c.text, 10, c.width);
        ASSERT_LT(box->getLayout().lines.size(), whole.lines.size());
        // Uniform text: the estimate is near the end's height.
        EXPECT_NEAR(box->getRenderedSize().height, whole.size.height, 0.1 * whole.size.height);
        ASSERT_TRUE(layOutOverFrames(harness, box, [] {}));
        EXPECT_GE(calls, 1);
        const TextLayout& laid = box->getLayout();
        ASSERT_EQ(laid.lines.size(), whole.lines.size());
        for (size_t i = 0; i < whole.lines.size(); ++i) {
            ASSERT_EQ(laid.lines[i].text, whole.lines[i].text) << "line " << i;
            ASSERT_EQ(laid.lines[i].width, whole.lines[i].width) << "line " << i;
        }
        EXPECT_EQ(box->getRenderedSize(), whole.size);
        EXPECT_EQ(box->getContentSize(), whole.size);
    }
}

// Drawn while its lines arrive, strips made with fewer lines than they hold included, a text
// ends up drawn as the text laid out at once.
TEST(TextPictureTest, LinesLaidOutOverFramesDrawAsTheWholeLayoutDraws) {
    EngineHarness harness;
    const std::string text = longText(3 * TextBox::kEagerBytes);
    const auto makeBox = [&] {
        TextBox* box = TextBox::create("", 10);
        box->setAnchorPoint(Vec2(0, 0));
        box->setTextAreaSize(Size(120, 0));
        box->setTextColor(Color4B(255, 255, 255, 255));
        return box;
    };
    TextBox* atOnce = makeBox();
    atOnce->setString(text);
    atOnce->completeLayout();
    harness.scene()->addChild(atOnce);  // kept; nothing is left to lay out
    TextBox* overFrames = makeBox();
    harness.scene()->addChild(overFrames);
    overFrames->setString(text);
    ASSERT_FALSE(overFrames->isLayoutComplete());

    // 200 rows of the box from `fromTop` below its top.
    Renderer renderer(130, 200);
    const auto drawAt = [&](TextBox* box, float fromTop) {
        AffineTransform shift;
        shift.ty = 200 - box->getContentSize().height + fromTop;
        renderer.clear();
        renderer.render(box, shift);
        return renderer.readPixels();
    };
    // Each frame shows the last lines laid out so far.
    const float lineHeight = atOnce->getLayout().lineHeight;
    std::vector<float> shown;
    ASSERT_TRUE(layOutOverFrames(harness, overFrames, [&] {
        const float bottom = lineHeight * static_cast<float>(overFrames->getLayout().lines.size());
        shown.push_back(bottom - 150);
        drawAt(overFrames, shown.back());
    }));
    shown.push_back(0);
    shown.push_back(atOnce->getContentSize().height - 200);  // the end
    for (float fromTop : shown) {
        const Image expected = drawAt(atOnce, fromTop);
        const Image drawn = drawAt(overFrames, fromTop);
        EXPECT_EQ(drawn.pixels, expected.pixels) << "at " << fromTop;
        EXPECT_GT(std::count_if(expected.pixels.begin(), expected.pixels.end(),
                                [](uint8_t v) { return v != 0; }),
                  100)
            << "at " << fromTop;
    }
}

// On a dense screen (two pixels a point) text is rasterised at that density: drawn as the same
// text at twice the size shows at one pixel a point, not resampled from its one-pixel picture.
TEST(TextPictureTest, TextAtAWholeDensityIsRasterisedAtIt) {
    const auto drawn = [](float fontSize, float scale, size_t* rows) {
        TextBox* box = TextBox::create("ab c\nde", fontSize);
        box->setAnchorPoint(Vec2(0, 0));
        box->setPosition(Vec2(3 / scale, 4 / scale));
        box->setTextColor(Color4B(255, 255, 255, 255));
        AffineTransform dense;
        dense.a = scale;
        dense.d = scale;
        Renderer renderer(80, 90);
        renderer.render(box, dense);
        *rows = box->getPicture().getRowsBuilt();
        return renderer.readPixels();
    };
    size_t rowsAtTwo = 0;
    size_t rowsOfBig = 0;
    const Image atTwo = drawn(10, 2, &rowsAtTwo);
    const Image big = drawn(20, 1, &rowsOfBig);
    EXPECT_EQ(atTwo.pixels, big.pixels);
    EXPECT_GT(std::count_if(big.pixels.begin(), big.pixels.end(), [](uint8_t v) { return v; }),
              200);
    size_t rowsAtOne = 0;
    drawn(10, 1, &rowsAtOne);
    EXPECT_GE(rowsAtTwo, 2 * rowsAtOne - 1);
    // At a scale between whole densities the one-pixel picture is resampled, as before.
    size_t rowsBetween = 0;
    drawn(10, 1.5f, &rowsBetween);
    EXPECT_EQ(rowsBetween, rowsAtOne);
}

// Sizes from a layout file may be absurd: nothing is rasterised for them, and a line far wider
// than a picture is cut at its edge.
TEST(TextPictureTest, AbsurdSizesStayBounded) {
    Renderer renderer(50, 50);
    TextBox* huge = TextBox::create("ab", 1e9f);
    renderer.render(huge);
    EXPECT_EQ(huge->getPicture().getStripsBuilt(), 0u);

    TextBox* wide = TextBox::create(std::string(20000, 'w'), 10);  // 100000 wide
    wide->setAnchorPoint(Vec2(0, 0));
    renderer.render(wide);
    EXPECT_EQ(wide->getPicture().getStripsBuilt(), 1u);
    EXPECT_GT(test::pixelAt(renderer.readPixels(), 2, 40).a, 0);
}

}  // namespace
}  // namespace eng
