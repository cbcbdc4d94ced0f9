/*
 * Checks how text is decoded, broken into lines and measured, then how the widgets use those
 * measurements. Two table-driven suites feed each case's text to layout or decodeUtf8 and compare
 * the outcome with the listed lines, sizes or code points. The widget tests set text on TextBox
 * and BitmapLabel and read back sizes or rendered pixels. All of them share the metrics reached
 * through TextMetrics::current(), so the test that swaps them must put the default back before it
 * ends.
 */
#include "engine/ui/TextMetrics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/ui/BitmapLabel.h"
#include "engine/ui/TextBox.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

struct LayoutCase {
    const char* name;
    std::string text;
    float fontSize;
    // Zero sets no limit: "abc" then stays on one line of 30.
    float maxWidth;
    // Expected text without the newline or the space a line broke at. An empty text has no lines
    // at all, while "a\n" has two, the second one empty.
    std::vector<std::string> lines;
    float width;  // widest line
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// its messages.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::string> linesOf(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const TextLine& line : layout.lines)
        out.push_back(line.text);
    return out;
}

class TextLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayoutTest, BreaksAndMeasures) {
    const LayoutCase& c = GetParam();
    // With "hello big world" at size 20 and a limit of 100, "hello big" takes 90, the space fills
    // 100 and the "w" would reach 110. The line therefore ends at the space, which counts in
    // neither line's width.
    const TextLayout layout = TextMetrics::current().layout(c.text, c.fontSize, c.maxWidth);
    EXPECT_EQ(linesOf(layout), c.lines);
    EXPECT_FLOAT_EQ(layout.size.width, c.width);
    EXPECT_FLOAT_EQ(layout.lineHeight, 1.25f * c.fontSize);
    // Only the total height depends on the number of lines: at size 20 two lines give 50, and an
    // empty text gives 0 though its lineHeight is still 25.
    EXPECT_FLOAT_EQ(layout.size.height, 1.25f * c.fontSize * c.lines.size());
}

// At font size 20 an ASCII byte advances 10, any other glyph 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutTest,
    testing::Values(
        LayoutCase{"Empty", "", 20, 0, {}, 0}, LayoutCase{"OneLine", "abc", 20, 0, {"abc"}, 30},
        LayoutCase{"NewlineBreaks", "ab\ncde", 20, 0, {"ab", "cde"}, 30},
        LayoutCase{"TrailingNewlineOpensALine", "a\n", 20, 0, {"a", ""}, 10},
        LayoutCase{"ExactFitStays", "abcdef", 20, 60, {"abcdef"}, 60},
        LayoutCase{"WrapsAtLastSpace", "hello big world", 20, 100, {"hello big", "world"}, 90},
        LayoutCase{"BreakingSpaceDropped", "abc def", 20, 30, {"abc", "def"}, 30},
        LayoutCase{"NoSpaceBreaksBeforeGlyph", "abcdefgh", 20, 30, {"abc", "def", "gh"}, 30},
        LayoutCase{"LongWordAfterSpace", "a bcdefg", 20, 40, {"a", "bcde", "fg"}, 40},
        LayoutCase{"WrapAndNewline", "ab cd\nef", 20, 30, {"ab", "cd", "ef"}, 20},
        LayoutCase{"Cjk",
                   "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C",
                   20,
                   50,
                   {"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xB8\x96\xE7\x95\x8C"},
                   40},
        LayoutCase{"MixedWidths",
                   "a\xE4\xBD\xA0"
                   "b",
                   10,
                   0,
                   {"a\xE4\xBD\xA0"
                    "b"},
                   20},
        LayoutCase{"WideGlyphStandsAlone",
                   "\xE4\xBD\xA0\xE5\xA5\xBD",
                   20,
                   10,
                   {"\xE4\xBD\xA0", "\xE5\xA5\xBD"},
                   20},
        // A three-byte sequence cut after two bytes: each byte is one replacement glyph.
        LayoutCase{"CutSequence", "ab\xE4\xBD", 20, 0, {"ab\xE4\xBD"}, 60},
        LayoutCase{"CutSequenceWraps", "ab\xE4\xBD", 20, 40, {"ab\xE4", "\xBD"}, 40},
        LayoutCase{"FourByteGlyph", "\xF0\x9F\x98\x80", 20, 0, {"\xF0\x9F\x98\x80"}, 20}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

struct DecodeCase {
    const char* name;
    std::string text;
    // One entry per decoded glyph, so a broken sequence needs one replacement for each of its
    // bytes.
    std::vector<char32_t> codePoints;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, YieldsGlyphs) {
    std::vector<char32_t> got;
    size_t bytes = 0;
    for (const Glyph& g : TextMetrics::decodeUtf8(GetParam().text)) {
        got.push_back(g.codePoint);
        // Glyphs must cover the text without gap or overlap. For "a\xE4\xBD" the offsets are 0, 1
        // and 2, each glyph one byte long, even though the last two are replacements.
        EXPECT_EQ(g.offset, bytes);
        bytes += g.length;
    }
    EXPECT_EQ(got, GetParam().codePoints);
    // Catches bytes dropped after the last glyph, which the offset check in the loop can't see.
    EXPECT_EQ(bytes, GetParam().text.size());
}

constexpr char32_t R = TextMetrics::kReplacement;

// The overlong, surrogate and above-Unicode cases all have a plausible lead byte and continuation
// bytes, so checking the bit patterns alone would accept them. "\xED\xA0\x80", for example, would
// assemble to 0xD800. The cases with a trailing "a" make sure a bad sequence doesn't swallow the
// valid byte after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    testing::Values(DecodeCase{"Ascii", "a~", {U'a', U'~'}},
                    DecodeCase{"TwoByte", "\xC3\xA9", {0xE9}},
                    DecodeCase{"ThreeByte", "\xE4\xBD\xA0", {0x4F60}},
                    DecodeCase{"FourByte", "\xF0\x9F\x98\x80", {0x1F600}},
                    DecodeCase{"CutAtEnd", "a\xE4\xBD", {U'a', R, R}},
                    DecodeCase{"CutBeforeAscii",
                               "\xE4\xBD"
                               "a",
                               {R, R, U'a'}},
                    DecodeCase{"StrayContinuation",
                               "\x80"
                               "a",
                               {R, U'a'}},
                    DecodeCase{"Overlong", "\xC0\xAF", {R, R}},
                    DecodeCase{"OverlongThreeByte", "\xE0\x80\xAF", {R, R, R}},
                    DecodeCase{"Surrogate", "\xED\xA0\x80", {R, R, R}},
                    DecodeCase{"AboveUnicode", "\xF4\x90\x80\x80", {R, R, R, R}},
                    DecodeCase{"InvalidLead", "\xFF", {R}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// The measured-height flow of a scrolling text: a fixed-width area without height, adaptation
// off, then the height read back from the rendered size.
TEST(TextBoxTest, MeasuresHeightInAFixedWidthArea) {
    TextBox* box = TextBox::create("", 20);
    box->setTextAreaSize(Size(100, 0));
    box->setAdaptToContent(false);
    box->setString("aaaa bbbb cccc\n\xE4\xBD\xA0");  // "aaaa bbbb" | "cccc" | one CJK glyph
    // "aaaa bbbb" is nine advances of 10, and adding " cccc" would make 140, past the limit of
    // 100. Three lines of 25 give the 75.
    EXPECT_EQ(box->getRenderedSize(), Size(90, 75));
    EXPECT_EQ(box->getContentSize(), Size(100, 0));

    // A taller area changes the content size only; the text is still measured at its own height.
    box->setTextAreaSize(Size(100, 125));
    EXPECT_EQ(box->getContentSize(), Size(100, 125));
    EXPECT_EQ(box->getRenderedSize(), Size(90, 75));

    box->setAdaptToContent(true);
    EXPECT_EQ(box->getContentSize(), Size(90, 75));
}

// A real font backend plugs in behind the interface; widgets measure with it after a relayout.
TEST(TextBoxTest, UsesReplacedMetrics) {
    // Only the two measurements are replaced, and the inherited layout works from them. At size
    // 10, "ab" becomes 2 * 20 wide and 30 high.
    struct Wide : TextMetrics {
        float advance(char32_t, float fontSize) const override { return 2 * fontSize; }
        float lineHeight(float fontSize) const override { return 3 * fontSize; }
    };
    TextBox* box = TextBox::create("ab", 10);
    BitmapLabel* label = BitmapLabel::create("ab", "num.fnt");
    EXPECT_EQ(box->getContentSize(), Size(10, 12.5f));

    TextMetrics::setCurrent(std::make_unique<Wide>());
    box->relayout();
    EXPECT_EQ(box->getContentSize(), Size(40, 30));
    // The label was also made before the swap; setting its string measures it with the new
    // metrics, three glyphs of twice the nominal size.
    label->setString("abc");
    EXPECT_EQ(label->getContentSize(),
              Size(6 * BitmapLabel::kNominalFontSize, 3 * BitmapLabel::kNominalFontSize));
    EXPECT_EQ(label->getFontFile(), "num.fnt");

    // Null brings the default metrics back. The checks above are EXPECTs, which don't leave the
    // test when they fail, so this line is still reached and later tests keep their fixed numbers.
    TextMetrics::setCurrent(nullptr);
    box->relayout();
    EXPECT_EQ(box->getContentSize(), Size(10, 12.5f));
}

// Glyphs draw as boxes in the text colour; a space leaves a gap.
TEST(TextBoxTest, DrawsGlyphBoxes) {
    TextBox* box = TextBox::create("a b", 10);  // advances 5, lines 12.5 high
    box->setAnchorPoint(Vec2(0, 0));
    box->setTextColor(Color4B(0, 255, 0, 255));
    Renderer renderer(15, 13);
    renderer.render(box);
    const Image image = renderer.readPixels();
    const auto columnInked = [&](int x) {
        for (int y = 0; y < image.height; ++y) {
            if (test::pixelAt(image, x, y).a != 0)
                return true;
        }
        return false;
    };
    // Columns 2, 7 and 12 are the middles of the three advances, 0 to 5, 5 to 10 and 10 to 15,
    // which keeps the checks away from box edges.
    EXPECT_TRUE(columnInked(2));
    EXPECT_FALSE(columnInked(7));
    EXPECT_TRUE(columnInked(12));
    EXPECT_EQ(test::pixelAt(image, 2, 6), Color4B(0, 255, 0, 255));
}

}  // namespace
}  // namespace eng
