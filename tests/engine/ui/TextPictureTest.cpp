#include "engine/ui/TextPicture.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/TextBox.h"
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
