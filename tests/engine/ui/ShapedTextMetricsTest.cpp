#include "engine/ui/ShapedTextMetrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace eng {
namespace {

// One chain for the whole process: fonts open once.
ShapedTextMetrics& metrics() {
    static ShapedTextMetrics instance;
    return instance;
}

std::string fontOf(const ShapedGlyph& g) {
    const std::string& path = g.face->getPath();
    return path.substr(path.find_last_of('/') + 1);
}

struct ScriptCase {
    const char* name;
    std::string text;
    size_t glyphs;
    const char* font;  // file every glyph comes from
    bool rightToLeft;
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapingTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(ShapingTest, GlyphsFromTheRightFont) {
    ASSERT_TRUE(metrics().isUsable());
    const ScriptCase& c = GetParam();
    const ShapedText shaped = metrics().shape(c.text, 20);
    ASSERT_EQ(shaped.glyphs.size(), c.glyphs);
    EXPECT_EQ(shaped.rightToLeft, c.rightToLeft);
    float sum = 0;
    for (const ShapedGlyph& g : shaped.glyphs) {
        EXPECT_EQ(fontOf(g), c.font);
        EXPECT_NE(g.id, 0u) << "a glyph the font lacks";
        sum += g.advance;
    }
    EXPECT_GT(shaped.width, 0);
    EXPECT_FLOAT_EQ(shaped.width, sum);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ShapingTest,
    testing::Values(ScriptCase{"Latin", "Hello", 5, "DejaVuSans.ttf", false},
                    ScriptCase{"Cyrillic", "Привет", 6, "DejaVuSans.ttf", false},
                    ScriptCase{"Vietnamese", "Tiếng Việt", 10, "DejaVuSans.ttf", false},
                    // Decomposed marks stay with their base, composed into one glyph.
                    ScriptCase{"VietnameseMarks", "Vie\xCC\xA3\xCC\x82t", 4, "DejaVuSans.ttf",
                               false},
                    ScriptCase{"Arabic", "مرحبا", 5, "DejaVuSans.ttf", true},
                    ScriptCase{"Thai", "สวัสดี", 6, "Loma.otf", false},
                    ScriptCase{"Chinese", "你好世界", 4, "DroidSansFallbackFull.ttf", false},
                    ScriptCase{"Japanese", "こんにちは", 5, "DroidSansFallbackFull.ttf", false},
                    ScriptCase{"Korean", "안녕하세요", 5, "DroidSansFallback.ttf", false}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(ShapingTest, ChineseAdvancesAFullEm) {
    const ShapedText shaped = metrics().shape("你好", 20);
    ASSERT_EQ(shaped.glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(shaped.glyphs[0].advance, 20);
    EXPECT_FLOAT_EQ(shaped.glyphs[1].advance, 20);
}

// Arabic runs right to left and joins: the visual order is the reverse of the logical one, and a
// letter takes another form beside its neighbour than alone.
TEST(ShapingTest, ArabicRunsRightToLeftAndJoins) {
    const ShapedText word = metrics().shape("سل", 20);  // seen, lam
    ASSERT_EQ(word.glyphs.size(), 2u);
    EXPECT_EQ(word.glyphs[0].cluster, 1u);  // lam is leftmost
    EXPECT_EQ(word.glyphs[1].cluster, 0u);
    const ShapedText seen = metrics().shape("س", 20);
    const ShapedText lam = metrics().shape("ل", 20);
    EXPECT_NE(word.glyphs[1].id, seen.glyphs[0].id) << "seen not in its initial form";
    EXPECT_NE(word.glyphs[0].id, lam.glyphs[0].id) << "lam not in its final form";
}

// Digits inside Arabic keep their own order; the Arabic words around them are reversed.
TEST(ShapingTest, DigitsInArabicStayLeftToRight) {
    const std::u32string text = U"عدد 12 جديد";
    const ShapedText shaped = metrics().getShaper().shape(text, 20);
    std::vector<size_t> clusters;
    for (const ShapedGlyph& g : shaped.glyphs)
        clusters.push_back(g.cluster);
    const size_t one = text.find(U'1');
    const auto at = [&](size_t cluster) {
        return std::find(clusters.begin(), clusters.end(), cluster) - clusters.begin();
    };
    EXPECT_TRUE(shaped.rightToLeft);
    EXPECT_LT(at(one), at(one + 1)) << "12 read as 21";
    EXPECT_LT(at(text.size() - 1), at(one)) << "the last word is leftmost";
    EXPECT_GT(at(0), at(one + 1)) << "the first word is rightmost";
}

// Bytes that are not UTF-8, a cut sequence included, reach the shaper as U+FFFD.
TEST(ShapingTest, InvalidBytesShapeAsReplacements) {
    const ShapedText cut = metrics().shape("ab\xE4\xBD", 20);
    const ShapedText replaced = metrics().shape("ab\xEF\xBF\xBD\xEF\xBF\xBD", 20);
    ASSERT_EQ(cut.glyphs.size(), 4u);
    ASSERT_EQ(replaced.glyphs.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(cut.glyphs[i].id, replaced.glyphs[i].id);
    EXPECT_NE(cut.glyphs[2].id, 0u);
}

std::vector<std::string> linesOf(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const TextLine& line : layout.lines)
        out.push_back(line.text);
    return out;
}

TEST(ShapedLayoutTest, BreaksAtTheWidthWithShapedAdvances) {
    const float fits = metrics().shape("hello big", 20).width;
    const TextLayout layout = metrics().layout("hello big world", 20, fits + 1);
    EXPECT_EQ(linesOf(layout), (std::vector<std::string>{"hello big", "world"}));
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_FLOAT_EQ(layout.lines[0].width, fits);
    EXPECT_FLOAT_EQ(layout.lines[1].width, metrics().shape("world", 20).width);
    EXPECT_FLOAT_EQ(layout.size.width, fits);
    EXPECT_GT(layout.lineHeight, 20);
    EXPECT_FLOAT_EQ(layout.size.height, 2 * layout.lineHeight);
}

// Chinese has no spaces: lines break between characters.
TEST(ShapedLayoutTest, BreaksChineseBetweenCharacters) {
    const TextLayout layout = metrics().layout("你好世界再见", 20, 50);
    EXPECT_EQ(linesOf(layout), (std::vector<std::string>{"你好", "世界", "再见"}));
}

// A base letter and its marks are one cluster: a line never ends between them.
TEST(ShapedLayoutTest, KeepsMarksWithTheirLetter) {
    const std::string text = "e\xCC\xA3\xCC\x82";  // e, dot below, circumflex
    const TextLayout layout = metrics().layout(text + text, 20, 1);
    EXPECT_EQ(linesOf(layout), (std::vector<std::string>{text, text}));
}

TEST(ShapedLayoutTest, DrawsInkInsideTheLine) {
    const TextLayout layout = metrics().layout("Ax", 20, 0);
    ASSERT_EQ(layout.lines.size(), 1u);
    TextMask mask(40, 30);
    metrics().drawLine(layout.lines[0], 20, layout.lineHeight, 2, 2, mask);
    int inked = 0;
    int top = mask.height;
    int bottom = 0;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (mask.coverage[static_cast<size_t>(y) * mask.width + x] > 128) {
                ++inked;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GT(inked, 40);
    // Cap height of a 20-pixel font, inside the line box below its top.
    EXPECT_GE(top, 2);
    EXPECT_LE(bottom, 2 + static_cast<int>(layout.lineHeight));
    EXPECT_GT(bottom - top, 10);
}

// Found by fuzzing: a huge size or a far-off start put glyphs past what an int holds.
TEST(ShapedLayoutTest, FarOffGlyphsDrawNothing) {
    for (const auto& [size, x] :
         {std::pair{3e9f, 0.0f}, std::pair{20.0f, -1e12f}, std::pair{20.0f, 1e12f}}) {
        const TextLayout layout = metrics().layout("Ab", size, 0);
        ASSERT_EQ(layout.lines.size(), 1u);
        TextMask mask(16, 16);
        metrics().drawLine(layout.lines[0], size, layout.lineHeight, x, 0, mask);
        EXPECT_EQ(std::count(mask.coverage.begin(), mask.coverage.end(), 0), 16 * 16);
    }
}

TEST(ShapedLayoutTest, AMissingFontLeavesTheChainUnusable) {
    ShapedTextMetrics none(std::vector<std::string>{"/nonexistent/font.ttf"});
    EXPECT_FALSE(none.isUsable());
    EXPECT_EQ(none.layout("abc", 20, 0).size, Size(0, 0));
}

}  // namespace
}  // namespace eng
