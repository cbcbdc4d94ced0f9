/*
 * Checks the TIFF decoder from both sides: pictures it must decode to exact pixels, and bytes it
 * must turn down with a reason and an empty image. Stored fixtures cover the compressed forms and,
 * cut short, the damaged ones. Size limits and a strip that overruns the file are tested on files
 * built in memory, where the declared size and the real pixel bytes can be set apart.
 */
#include "engine/scene/TiffDecoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/render/RenderFixtures.h"

namespace eng {
namespace {

std::vector<uint8_t> readFixture(const std::string& name) {
    // The directory macro has to be a string literal, since it is joined to the path at compile
    // time. A file that fails to open gives an empty vector.
    std::ifstream in(VELMORA_SOURCE_DIR "/tests/engine/fixtures/pictures/" + name,
                     std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The same 3 x 2 picture in the forms editors write: red, green, blue over white, half grey at
// half alpha, clear.
TEST(TiffDecoder, ReadsTheBaselineForms) {
    for (const char* name :
         {"plain_mm.tif", "packbits.tif", "lzw_predictor.tif", "deflate_predictor.tif"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = readFixture(name);
        ASSERT_TRUE(TiffDecoder::isTiff(bytes.data(), bytes.size()));
        Image image;
        std::string why;
        ASSERT_TRUE(TiffDecoder::decode(bytes.data(), bytes.size(), image, &why)) << why;
        ASSERT_EQ(image.width, 3);
        ASSERT_EQ(image.height, 2);
        EXPECT_EQ(test::pixelAt(image, 0, 0), Color4B(255, 0, 0, 255));
        EXPECT_EQ(test::pixelAt(image, 1, 0), Color4B(0, 255, 0, 255));
        EXPECT_EQ(test::pixelAt(image, 2, 0), Color4B(0, 0, 255, 255));
        EXPECT_EQ(test::pixelAt(image, 0, 1), Color4B(255, 255, 255, 255));
        EXPECT_EQ(test::pixelAt(image, 1, 1), Color4B(128, 128, 128, 128));
        // Only alpha is compared, so the colour stored under a clear pixel is left free.
        EXPECT_EQ(test::pixelAt(image, 2, 1).a, 0);
    }
}

TEST(TiffDecoder, RefusesCutAndForeignFiles) {
    std::vector<uint8_t> whole = readFixture("lzw_predictor.tif");
    // Four bytes end before the directory offset, twenty keep the whole header, and the last cut
    // loses just the final eight bytes.
    for (size_t keep : {size_t{4}, size_t{20}, whole.size() - 8}) {
        SCOPED_TRACE(keep);
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(keep));
        Image image;
        std::string why;
        EXPECT_FALSE(TiffDecoder::decode(cut.data(), cut.size(), image, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(image.empty());
    }
    const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_FALSE(TiffDecoder::isTiff(png, sizeof(png)));
}

// A little-endian grey picture of `width` x `height`, uncompressed in one strip, as the smallest
// writer would lay it out: header, the pixels, then the directory.
std::vector<uint8_t> greyTiff(uint32_t width, uint32_t height, size_t pixelBytes) {
    std::vector<uint8_t> out = {'I', 'I', 42, 0};
    auto put16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    // Pixels start right after the 8-byte header, so 4 pixel bytes put the directory at 12.
    const uint32_t directory = static_cast<uint32_t>(8 + pixelBytes);
    put32(directory);
    out.resize(out.size() + pixelBytes, 0x80);
    // Each row is tag, type, value, in rising tag order as TIFF requires. The strip length comes
    // from width * height, not pixelBytes: 64 x 64 declares 4096 bytes while only 100 are written.
    const uint32_t entries[][3] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},
                                   {259, 3, 1},     {262, 3, 1},      {273, 4, 8},
                                   {277, 3, 1},     {278, 4, height}, {279, 4, width * height}};
    put16(sizeof entries / sizeof entries[0]);
    for (const auto& e : entries) {
        put16(e[0]);
        put16(e[1]);
        put32(1);
        // A 16-bit value fills the first half of the four-byte value field, and zeros pad the rest
        // to keep entries at 12 bytes.
        if (e[1] == 3) {
            put16(e[2]);
            put16(0);
        } else {
            put32(e[2]);
        }
    }
    // A zero offset ends the chain of directories.
    put32(0);
    return out;
}

TEST(TiffDecoder, KeepsTheSizeLimitAndNamesTheFault) {
    const struct {
        uint32_t width, height;
        size_t pixelBytes;
        const char* why;  // empty: decodes
    } cases[] = {
        {2, 2, 4, ""},
        {Image::kMaxSide + 1, 1, 16, "TIFF size outside"},
        {1, Image::kMaxSide + 1, 16, "TIFF size outside"},
        {64, 64, 100, "TIFF"},  // the strip runs past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<uint8_t> bytes = greyTiff(c.width, c.height, c.pixelBytes);
        Image image;
        std::string why;
        const bool decoded = TiffDecoder::decode(bytes.data(), bytes.size(), image, &why);
        if (*c.why == '\0') {
            ASSERT_TRUE(decoded) << why;
            // The 0x80 filler reads back as grey 128, opaque because the file has no alpha sample.
            EXPECT_EQ(test::pixelAt(image, 1, 1), Color4B(128, 128, 128, 255));
        } else {
            EXPECT_FALSE(decoded);
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_TRUE(image.empty());
        }
    }
}

}  // namespace
}  // namespace eng
