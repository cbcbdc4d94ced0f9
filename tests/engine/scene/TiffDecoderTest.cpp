/*
 * Decodes small TIFF fixtures and compares their pixels, then checks that cut or foreign bytes are
 * turned away. readFixture loads a whole file, and the tests pass its bytes to TiffDecoder as
 * pointer and size. Both tests use lzw_predictor.tif: it has to decode whole in the first for its
 * cut copies to prove anything in the second.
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

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readFixture(const std::string& name) {
    std::ifstream in(VELMORA_SOURCE_DIR "/tests/engine/fixtures/pictures/" + name,
                     std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The same 3 x 2 picture in the forms editors write: red, green, blue over white, half grey at
// half alpha, clear.
TEST(TiffDecoder, ReadsTheBaselineForms) {
    for (const char* name : {"plain_mm.tif", "packbits.tif", "lzw_predictor.tif"}) {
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
        // Alpha alone is compared: the colour under a clear pixel is left open.
        EXPECT_EQ(test::pixelAt(image, 2, 1).a, 0);
    }
}

TEST(TiffDecoder, RefusesCutAndForeignFiles) {
    std::vector<uint8_t> whole = readFixture("lzw_predictor.tif");
    // Four bytes end inside the 8-byte TIFF header, 20 end past it, and the last length loses just
    // the tail.
    for (size_t keep : {size_t{4}, size_t{20}, whole.size() - 8}) {
        SCOPED_TRACE(keep);
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(keep));
        Image image;
        std::string why;
        EXPECT_FALSE(TiffDecoder::decode(cut.data(), cut.size(), image, &why));
        EXPECT_FALSE(why.empty());
        // A failed decode must not leave a half-filled picture behind.
        EXPECT_TRUE(image.empty());
    }
    const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_FALSE(TiffDecoder::isTiff(png, sizeof(png)));
}

}  // namespace
}  // namespace eng
