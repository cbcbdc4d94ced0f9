#include "engine/render/PixmanImage.h"

#include <cstring>

namespace eng {

namespace {

// x * a / 255 rounded to nearest, exact for all 8-bit inputs.
inline uint32_t mulUn8(uint32_t x, uint32_t a) {
    uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint8_t unpremultiply(uint32_t c, uint32_t a) {
    uint32_t v = (c * 255 + a / 2) / a;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

}  // namespace

pixman_image_t* createPremultipliedImage(const Image& image) {
    if (image.empty() ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
        return nullptr;
    }
    pixman_image_t* out =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width, image.height, nullptr, 0);
    if (!out)
        return nullptr;
    auto* base = reinterpret_cast<uint8_t*>(pixman_image_get_data(out));
    int stride = pixman_image_get_stride(out);
    const uint8_t* src = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride);
        for (int x = 0; x < image.width; ++x, src += 4) {
            uint32_t a = src[3];
            row[x] = (a << 24) | (mulUn8(src[0], a) << 16) | (mulUn8(src[1], a) << 8) |
                     mulUn8(src[2], a);
        }
    }
    return out;
}

Image imageFromPremultiplied(pixman_image_t* image) {
    Image out;
    if (!image)
        return out;
    out.width = pixman_image_get_width(image);
    out.height = pixman_image_get_height(image);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    const auto* base = reinterpret_cast<const uint8_t*>(pixman_image_get_data(image));
    int stride = pixman_image_get_stride(image);
    uint8_t* dst = out.pixels.data();
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride);
        for (int x = 0; x < out.width; ++x, dst += 4) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            if (a == 0)
                continue;
            dst[0] = unpremultiply((p >> 16) & 0xff, a);
            dst[1] = unpremultiply((p >> 8) & 0xff, a);
            dst[2] = unpremultiply(p & 0xff, a);
            dst[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

pixman_image_t* copyPremultipliedImage(pixman_image_t* image) {
    if (!image)
        return nullptr;
    int w = pixman_image_get_width(image);
    int h = pixman_image_get_height(image);
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    if (!out)
        return nullptr;
    int srcStride = pixman_image_get_stride(image);
    int dstStride = pixman_image_get_stride(out);
    const auto* src = reinterpret_cast<const uint8_t*>(pixman_image_get_data(image));
    auto* dst = reinterpret_cast<uint8_t*>(pixman_image_get_data(out));
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * dstStride,
                    src + static_cast<size_t>(y) * srcStride, static_cast<size_t>(w) * 4);
    return out;
}

}  // namespace eng
