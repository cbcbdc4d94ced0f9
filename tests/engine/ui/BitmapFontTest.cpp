/*
 * Tests reading bitmap fonts and drawing labels with them. One small font is written out twice, as
 * text and as bytes, and both forms must parse to the same table; damaged variants of the two must
 * be refused with a reason. The label tests then go from a font file through the label to its
 * content size, and in two of them on to rendered pixels. Where a font cannot be used, the label
 * has no font, takes its size from the text metrics and still draws.
 */
#include "engine/ui/BitmapFont.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/testing/EngineHarness.h"
#include "engine/ui/BitmapLabel.h"
#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

// Three glyphs on two pages and two kerning pairs, as a text file.
const char* const kText =
    "info face=\"Test\" size=20 bold=0 italic=0 charset=\"\" unicode=1\r\n"
    "common lineHeight=24 base=19 scaleW=64 scaleH=64 pages=2 packed=0\r\n"
    "page id=0 file=\"t_0.png\"\r\n"
    "page id=1 file=\"t_1.png\"\r\n"
    "chars count=3\r\n"
    "char id=65   x=1 y=2 width=10 height=12 xoffset=-1 yoffset=5 xadvance=11 page=0 chnl=15\r\n"
    "char id=86   x=20 y=2 width=9 height=12 xoffset=0 yoffset=5 xadvance=10 page=1 chnl=15\r\n"
    "char id=1078 x=40 y=30 width=8 height=9 xoffset=1 yoffset=8 xadvance=9 page=0 chnl=15\r\n"
    "kernings count=2\r\n"
    "kerning first=65 second=86 amount=-2\r\n"
    "kerning first=86 second=65 amount=-3\r\n";

// The same font in the binary form, version 3.
struct Bytes {
    // Starts with the file header, which only the final file needs. Code that builds the body of a
    // block clears it first, or the four header bytes would end up inside the block.
    std::string data = std::string("BMF\x03", 4);
    void u8(unsigned v) { data.push_back(static_cast<char>(v & 0xFF)); }
    // Low byte first: 1078 is 0x0436 and is written as 36 04.
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // The size counts the body alone, not the five bytes of type and size before it.
    void block(unsigned type, const std::string& body) {
        u8(type);
        u32(static_cast<uint32_t>(body.size()));
        data += body;
    }
};

std::string binaryFont() {
    Bytes info;
    info.data.clear();
    info.u16(20);
    // Zeros fill the fixed fields that the test does not look at. With the size and the name, this
    // block comes to 2 + 12 + 5 = 19 bytes, a number the BinaryWithoutPages case relies on.
    for (int i = 0; i < 12; ++i)
        info.u8(0);
    info.data += std::string("Test\0", 5);
    Bytes common;
    common.data.clear();
    for (unsigned v : {24u, 19u, 64u, 64u, 2u})
        common.u16(v);
    // Ten bytes of numbers and these five make 15, which BinaryWithoutPages also counts on.
    for (int i = 0; i < 5; ++i)
        common.u8(0);
    // The length is given because the names are separated by NULs, where a plain conversion would
    // stop: two times 7 characters and a NUL make 16.
    const std::string pages("t_0.png\0t_1.png\0", 16);
    Bytes chars;
    chars.data.clear();
    // Writes one record of 4 + 7 * 2 + 1 + 1 = 20 bytes, in the field order of the text form.
    // Negative offsets go out as two's complement, so -1 becomes 0xFFFF. No glyph count is
    // written: the block size of 60 tells that there are three.
    const auto glyph = [&](uint32_t id, std::initializer_list<int> fields, unsigned page) {
        chars.u32(id);
        for (int f : fields)
            chars.u16(static_cast<unsigned>(f) & 0xFFFF);
        chars.u8(page);
        chars.u8(15);
    };
    glyph(65, {1, 2, 10, 12, -1, 5, 11}, 0);
    glyph(86, {20, 2, 9, 12, 0, 5, 10}, 1);
    glyph(1078, {40, 30, 8, 9, 1, 8, 9}, 0);
    Bytes kerning;
    kerning.data.clear();
    kerning.u32(65);
    kerning.u32(86);
    kerning.u16(static_cast<unsigned>(-2) & 0xFFFF);
    kerning.u32(86);
    kerning.u32(65);
    kerning.u16(static_cast<unsigned>(-3) & 0xFFFF);
    Bytes file;
    file.block(1, info.data);
    file.block(2, common.data);
    file.block(3, pages);
    file.block(4, chars.data);
    file.block(5, kerning.data);
    return file.data;
}

TEST(BitmapFontTest, TextAndBinaryReadToOneTable) {
    BitmapFont text;
    BitmapFont binary;
    std::string why;
    ASSERT_TRUE(text.parse(kText, &why)) << why;
    ASSERT_TRUE(binary.parse(binaryFont(), &why)) << why;
    for (const BitmapFont* font : {&text, &binary}) {
        EXPECT_EQ(font->getLineHeight(), 24);
        EXPECT_EQ(font->getBase(), 19);
        EXPECT_EQ(font->getPageFiles(), (std::vector<std::string>{"t_0.png", "t_1.png"}));
        ASSERT_NE(font->glyph(1078), nullptr);
        EXPECT_EQ(*font->glyph(1078), (BitmapGlyph{40, 30, 8, 9, 1, 8, 9, 0}));
        EXPECT_EQ(font->glyph(U'A')->xOffset, -1);
        EXPECT_EQ(font->glyph(U'V')->page, 1);
        EXPECT_EQ(font->kerning(U'A', U'V'), -2);
        EXPECT_EQ(font->kerning(U'V', U'A'), -3);
        // A pair that is not listed has no kerning. The two listed ones differ, so a reader that
        // mixed up first and second would fail above.
        EXPECT_EQ(font->kerning(U'A', U'A'), 0);
    }
    EXPECT_EQ(text.getGlyphs(), binary.getGlyphs());
}

struct BrokenCase {
    const char* name;
    std::string data;
};

// GoogleTest finds this by argument lookup and prints the name of a failing case instead of the
// raw bytes of its font.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

// Changes the first match only. The searched text must occur: otherwise find returns npos and
// replace throws std::out_of_range, so a case cannot silently test an unchanged font.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

class BrokenFontTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFontTest, IsRefusedWithAReason) {
    BitmapFont font;
    std::string why;
    EXPECT_FALSE(font.parse(GetParam().data, &why));
    EXPECT_FALSE(why.empty());
}

// Each case breaks one thing. BadNumber has a letter O for the zero, and GlyphOnNoPage points to
// page 2 where only 0 and 1 exist. BinaryCut leaves 16 bytes of a kerning block that announces 20.
// BinaryWithoutPages keeps the header, the info block (5 + 19) and the common block (5 + 15). The
// names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFontTest,
    testing::Values(BrokenCase{"Empty", ""}, BrokenCase{"NotAFont", "<html>not found</html>"},
                    BrokenCase{"BadNumber", replaced(kText, "x=20", "x=2O")},
                    BrokenCase{"PageMissing", replaced(kText, "page id=1 file=\"t_1.png\"", "")},
                    BrokenCase{"GlyphOnNoPage", replaced(kText, "page=1", "page=2")},
                    BrokenCase{"PageOutsideItsFolder", replaced(kText, "t_1.png", "../../t_1.png")},
                    BrokenCase{"AbsolutePage", replaced(kText, "t_1.png", "/etc/t_1.png")},
                    BrokenCase{"BinaryCut", binaryFont().substr(0, binaryFont().size() - 4)},
                    BrokenCase{"BinaryVersion2",
                               replaced(binaryFont(), std::string("BMF\x03", 4), "BMF\x02")},
                    BrokenCase{"BinaryWithoutPages", binaryFont().substr(0, 4 + 5 + 19 + 5 + 15)}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// The build's placeholder font: glyphs from its page, the content size from its advances.
TEST(BitmapLabelTest, DrawsGlyphsFromTheFontsPage) {
    EngineHarness harness;
    BitmapLabel* label = BitmapLabel::create("10/40", "jiangbei/num.fnt");
    const BitmapFont* font = label->getFont();
    ASSERT_NE(font, nullptr);
    float width = 0;
    // The range over a literal includes its closing zero, which has no glyph to add and is
    // skipped.
    for (char32_t c : U"10/40")
        width += c ? static_cast<float>(font->glyph(c)->xAdvance) : 0;
    EXPECT_EQ(label->getContentSize(), Size(width, static_cast<float>(font->getLineHeight())));

    // With the anchor in the corner, the label exactly covers a canvas of its own size.
    label->setAnchorPoint(Vec2(0, 0));
    label->setColor(Color3B(255, 0, 0));
    const Size size = label->getContentSize();
    Renderer renderer(static_cast<int>(size.width), static_cast<int>(size.height));
    renderer.render(label);
    const Image image = renderer.readPixels();
    int inked = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Color4B c = test::pixelAt(image, x, y);
            // Looks at nearly opaque pixels only, leaving out soft glyph edges. Pure red as the
            // tint must bring green to 0 there.
            if (c.a > 200) {
                ++inked;
                EXPECT_EQ(c.g, 0) << "not tinted at " << x << ", " << y;
            }
        }
    }
    // Without this, an empty picture would pass, as the tint check would never run.
    EXPECT_GT(inked, 50);
    harness.expectNoAssetErrors();
}

// Kerning moves the glyph after the pair: the label's width is the advances plus the amounts.
TEST(BitmapLabelTest, AppliesKerning) {
    EngineHarness harness;
    const std::string folder = harness.directory() + "/font";
    std::filesystem::create_directories(folder);
    const Image page = test::solidImage(64, 64, Color4B(255, 255, 255, 255));
    // Both pages must exist, since a font with a missing page is not used at all.
    ASSERT_TRUE(page.savePng(folder + "/t_0.png"));
    ASSERT_TRUE(page.savePng(folder + "/t_1.png"));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // label reads it.
    std::ofstream(folder + "/t.fnt", std::ios::binary) << binaryFont();
    BitmapLabel* label = BitmapLabel::create("AV", folder + "/t.fnt");
    ASSERT_NE(label->getFont(), nullptr);
    EXPECT_EQ(label->getContentSize(), Size(11 + 10 - 2, 24));
    label->setString("AVA\nV");
    // The width is that of the longer line, 27 against 10 for the single V, and the height is two
    // lines of 24.
    EXPECT_EQ(label->getContentSize(), Size(11 + 10 + 11 - 2 - 3, 48));
}

// A missing or broken font file: one log line each, and the text drawn like a text widget's.
TEST(BitmapLabelTest, FallsBackToTheTextWidget) {
    EngineHarness harness;
    const std::string folder = harness.directory();
    std::ofstream(folder + "/broken.fnt") << "common lineHeight=oops\n";
    std::ofstream(folder + "/pageless.fnt") << kText;  // its pages are not there
    for (const std::string& file :
         {std::string("font/missing.fnt"), folder + "/broken.fnt", folder + "/pageless.fnt"}) {
        SCOPED_TRACE(file);
        // Two labels per file make six attempts, but only three log lines are expected below: a
        // failed font is reported once, not per label.
        BitmapLabel* first = BitmapLabel::create("12", file);
        BitmapLabel* second = BitmapLabel::create("12", file);
        EXPECT_EQ(first->getFont(), nullptr);
        EXPECT_EQ(second->getFont(), nullptr);
        EXPECT_EQ(first->getContentSize(),
                  TextMetrics::current().layout("12", BitmapLabel::kNominalFontSize, 0).size);
        first->setAnchorPoint(Vec2(0, 0));
        Renderer renderer(40, 40);
        renderer.render(first);
        const Image image = renderer.readPixels();
        int inked = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x)
                inked += test::pixelAt(image, x, y).a > 0;
        }
        EXPECT_GT(inked, 20);
    }
    const std::vector<std::string> lines = harness.assetErrors();
    // Stops the test here if the count is off, as the checks below index into the lines. They
    // follow the order of the files in the loop.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "missing font: font/missing.fnt");
    EXPECT_NE(lines[1].find("broken font: "), std::string::npos);
    // Both pages are absent, but only the first is named, in a single line.
    EXPECT_NE(lines[2].find("missing page t_0.png"), std::string::npos);
}

}  // namespace
}  // namespace eng
