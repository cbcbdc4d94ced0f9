#include "engine/render/PixmanImage.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

namespace eng {
namespace {

// Rows of nine groups of eight, one of four and three lone pixels.
constexpr int kWidth = 79;
constexpr int kPixels = 256 * 256;
constexpr int kHeight = (kPixels + kWidth - 1) / kWidth;

// Every pair of channel value and alpha, in each of the three colour channels.
Image everyPair() {
    Image image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    for (size_t i = 0; i < image.pixels.size() / 4; ++i) {
        const auto value = static_cast<uint8_t>(i >> 8);
        image.pixels[i * 4] = value;
        image.pixels[i * 4 + 1] = static_cast<uint8_t>(255 - value);
        image.pixels[i * 4 + 2] = static_cast<uint8_t>(value ^ 0x5a);
        image.pixels[i * 4 + 3] = static_cast<uint8_t>(i);
    }
    return image;
}

uint32_t premultiplied(const uint8_t* p) {
    const auto mul = [a = uint32_t{p[3]}](uint32_t c) { return (c * a + 127) / 255; };
    return (uint32_t{p[3]} << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
}

// The words of `image` at columns x .. x + width - 1 of every row against the rounded products
// of `picture`; the count of those that differ.
int wrongWords(pixman_image_t* image, const Image& picture, int x, int width) {
    const uint32_t* bits = pixman_image_get_data(image);
    const int stride = pixman_image_get_stride(image) / 4;
    int wrong = 0;
    for (int row = 0; row < picture.height; ++row) {
        for (int col = x; col < x + width; ++col) {
            const uint8_t* p = &picture.pixels[(static_cast<size_t>(row) * kWidth + col) * 4];
            wrong += bits[row * stride + col] != premultiplied(p);
        }
    }
    return wrong;
}

// Each channel is multiplied by alpha over 255, rounded, whichever instructions do it and
// wherever the row starts, by every conversion; the fused copy copies its rectangle only.
TEST(PixmanImageTest, EveryChannelAndAlphaPremultipliesToTheRoundedProduct) {
    const Image picture = everyPair();
    for (const bool vectors : {true, false}) {
        SCOPED_TRACE(vectors ? "vector units" : "one pixel at a time");
        setPremultiplyVectorUnits(vectors);

        pixman_image_t* whole = createPremultipliedImage(picture);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(wrongWords(whole, picture, 0, kWidth), 0);
        pixman_image_unref(whole);

        Image moved = picture;
        pixman_image_t* inPlace = createPremultipliedImageInPlace(std::move(moved));
        ASSERT_NE(inPlace, nullptr);
        EXPECT_EQ(wrongWords(inPlace, picture, 0, kWidth), 0);
        pixman_image_unref(inPlace);

        // Columns 3 .. 73: eight groups of eight off the row's alignment, one of four and three
        // lone pixels.
        constexpr int kFrom = 3;
        constexpr int kCount = 71;
        Image straight = picture;
        for (uint8_t& byte : straight.pixels)
            byte = 0;
        pixman_image_t* into =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, nullptr, 0);
        ASSERT_NE(into, nullptr);
        copyAndPremultiplyRect(picture, straight, kFrom, 0, kCount, kHeight, into);
        EXPECT_EQ(wrongWords(into, picture, kFrom, kCount), 0);
        int copied = 0;
        int outside = 0;
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            const auto col = static_cast<int>(i / 4 % kWidth);
            if (col >= kFrom && col < kFrom + kCount)
                copied += straight.pixels[i] == picture.pixels[i];
            else
                outside += straight.pixels[i] != 0;
        }
        EXPECT_EQ(copied, kCount * kHeight * 4);
        EXPECT_EQ(outside, 0);
        pixman_image_unref(into);
    }
    setPremultiplyVectorUnits(true);
}

}  // namespace
}  // namespace eng
