#include "engine/render/PixmanImage.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace eng {

namespace {

// x * a / 255 rounded to nearest, exact for all 8-bit inputs.
inline uint32_t mulUn8(uint32_t x, uint32_t a) {
    // For x = 200 and a = 128, t is 25728, t >> 8 is 100, and 25828 >> 8 gives 100, the rounding
    // of 100.39.
    uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint8_t unpremultiply(uint32_t c, uint32_t a) {
    uint32_t v = (c * 255 + a / 2) / a;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// Eight pixels at a time with AVX2 where the processor has it, chosen when the program runs.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PIXMAN_IMAGE_WIDE 1
#define WIDE_TARGET __attribute__((target("avx2")))
#endif

std::atomic<bool> vectorUnitsAllowed{true};

// `count` straight RGBA pixels as premultiplied ARGB32 words, one pixel at a time; with `Copy`
// each source pixel is also stored unchanged at `straight`.
template <bool Copy>
void premultiplyScalar(const uint8_t* src, uint8_t* straight, uint32_t* dst, int count) {
    for (int x = 0; x < count; ++x, src += 4) {
        const uint32_t a = src[3];
        if constexpr (Copy)
            std::memcpy(straight + x * 4, src, 4);
        dst[x] =
            (a << 24) | (mulUn8(src[0], a) << 16) | (mulUn8(src[1], a) << 8) | mulUn8(src[2], a);
    }
}

#if defined(__SSE2__)
// Four pixels at a time in 16-bit lanes, with the same rounding; alpha is multiplied by 255,
// which gives it back unchanged, and red and blue trade places for the word order.
template <bool Copy>
int premultiplySse2(const uint8_t* src, uint8_t* straight, uint32_t* dst, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i opaque = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const auto scale = [&](__m128i c) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff);
        a = _mm_or_si128(_mm_and_si128(a, colour), opaque);
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, a), half);
        t = _mm_mulhi_epu16(t, _mm_set1_epi16(257));  // (t + (t >> 8)) >> 8
        constexpr int kSwap = _MM_SHUFFLE(3, 0, 1, 2);
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, kSwap), kSwap);
    };
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4));
        if constexpr (Copy)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(straight + x * 4), p);
        const __m128i out =
            _mm_packus_epi16(scale(_mm_unpacklo_epi8(p, zero)), scale(_mm_unpackhi_epi8(p, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
    }
    return x;
}
#endif

#if defined(PIXMAN_IMAGE_WIDE)
// Two pixels of each 128-bit half, their channels widened to 16 bits in word order (blue,
// green, red, alpha), times the alphas spread the same way with 255 in each alpha lane.
WIDE_TARGET inline __m256i premultiplyLanes(__m256i p, __m256i channels, __m256i alphas) {
    const __m256i opaque = _mm256_set1_epi64x(0x00ff000000000000LL);
    const __m256i c = _mm256_shuffle_epi8(p, channels);
    const __m256i a = _mm256_or_si256(_mm256_shuffle_epi8(p, alphas), opaque);
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(c, a), _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));  // (t + (t >> 8)) >> 8
}

// The same eight pixels at a time; byte shuffles widen the channels, trade red and blue for
// the word order and spread each alpha (an index of -1 gives 0).
template <bool Copy>
WIDE_TARGET int premultiplyAvx2(const uint8_t* src, uint8_t* straight, uint32_t* dst, int count) {
    constexpr char kNone = -1;
    const __m256i lowChannels = _mm256_setr_epi8(
        2, kNone, 1, kNone, 0, kNone, 3, kNone, 6, kNone, 5, kNone, 4, kNone, 7, kNone, 2, kNone, 1,
        kNone, 0, kNone, 3, kNone, 6, kNone, 5, kNone, 4, kNone, 7, kNone);
    const __m256i highChannels = _mm256_add_epi8(lowChannels, _mm256_set1_epi16(8));
    const __m256i lowAlphas = _mm256_setr_epi8(
        3, kNone, 3, kNone, 3, kNone, kNone, kNone, 7, kNone, 7, kNone, 7, kNone, kNone, kNone, 3,
        kNone, 3, kNone, 3, kNone, kNone, kNone, 7, kNone, 7, kNone, 7, kNone, kNone, kNone);
    const __m256i highAlphas =
        _mm256_setr_epi8(11, kNone, 11, kNone, 11, kNone, kNone, kNone, 15, kNone, 15, kNone, 15,
                         kNone, kNone, kNone, 11, kNone, 11, kNone, 11, kNone, kNone, kNone, 15,
                         kNone, 15, kNone, 15, kNone, kNone, kNone);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x * 4));
        if constexpr (Copy)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(straight + x * 4), p);
        const __m256i out = _mm256_packus_epi16(premultiplyLanes(p, lowChannels, lowAlphas),
                                                premultiplyLanes(p, highChannels, highAlphas));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), out);
    }
    return x;
}
#endif

// `count` straight RGBA pixels as premultiplied ARGB32 words, with the widest vectors allowed
// and one pixel at a time for the rest; with `Copy` the source also goes to `straight`.
template <bool Copy>
void premultiplyRow(const uint8_t* src, uint8_t* straight, uint32_t* dst, int count) {
    // No straight copy to step through without `Copy`.
    const auto straightAt = [straight](int x) { return Copy ? straight + x * 4 : nullptr; };
    int x = 0;
#if defined(PIXMAN_IMAGE_WIDE)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && vectorUnitsAllowed)
        x = premultiplyAvx2<Copy>(src, straight, dst, count);
#endif
#if defined(__SSE2__)
    if (vectorUnitsAllowed)
        x += premultiplySse2<Copy>(src + x * 4, straightAt(x), dst + x, count - x);
#endif
    premultiplyScalar<Copy>(src + x * 4, straightAt(x), dst + x, count - x);
}

void premultiplyRow(const uint8_t* src, uint32_t* dst, int count) {
    premultiplyRow<false>(src, nullptr, dst, count);
}

}  // namespace

pixman_image_t* createPremultipliedImage(const Image& image) {
    // The size is computed in size_t so that it does not overflow int. A longer buffer is accepted
    // here, while the in-place version needs the exact length.
    if (image.empty() ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
        return nullptr;
    }
    pixman_image_t* out =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width, image.height, nullptr, 0);
    if (!out)
        return nullptr;
    premultiplyRect(image, 0, 0, image.width, image.height, out);
    return out;
}

pixman_image_t* createPremultipliedImageInPlace(Image&& image) {
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    if (image.empty() || image.pixels.size() != rowBytes * image.height ||
        rowBytes > static_cast<size_t>(INT32_MAX)) {
        return nullptr;
    }
    // The vector moves to the heap to outlive this call. If the allocation fails, the move
    // constructor does not run and the picture keeps its pixels.
    auto* pixels = new (std::nothrow) std::vector<uint8_t>(std::move(image.pixels));
    if (!pixels)
        return nullptr;
    // Each pixel is read before its word is written, so the rows convert over themselves.
    for (int row = 0; row < image.height; ++row) {
        uint8_t* at = pixels->data() + row * rowBytes;
        premultiplyRow(at, reinterpret_cast<uint32_t*>(at), image.width);
    }
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width, image.height,
                                                   reinterpret_cast<uint32_t*>(pixels->data()),
                                                   static_cast<int>(rowBytes));
    if (!out) {
        delete pixels;
        return nullptr;
    }
    // From here on the image owns the vector, which goes with the last reference. Until this call
    // the failure path has to delete it.
    pixman_image_set_destroy_function(
        out, [](pixman_image_t*, void* data) { delete static_cast<std::vector<uint8_t>*>(data); },
        pixels);
    // The move took only the pixel buffer; this resets the other fields as well.
    image = Image();
    return out;
}

void premultiplyRect(const Image& image, int x, int y, int width, int height,
                     pixman_image_t* into) {
    // Pixman gives the stride in bytes, so rows are stepped on a byte pointer and cast to words
    // afterwards.
    auto* base = reinterpret_cast<uint8_t*>(pixman_image_get_data(into));
    const size_t stride = static_cast<size_t>(pixman_image_get_stride(into));
    for (int row = y; row < y + height; ++row) {
        premultiplyRow(image.pixels.data() + (static_cast<size_t>(row) * image.width + x) * 4,
                       reinterpret_cast<uint32_t*>(base + row * stride) + x, width);
    }
}

void copyAndPremultiplyRect(const Image& from, Image& to, int x, int y, int width, int height,
                            pixman_image_t* into) {
    auto* base = reinterpret_cast<uint8_t*>(pixman_image_get_data(into));
    const size_t stride = static_cast<size_t>(pixman_image_get_stride(into));
    for (int row = y; row < y + height; ++row) {
        const size_t at = (static_cast<size_t>(row) * from.width + x) * 4;
        premultiplyRow<true>(from.pixels.data() + at, to.pixels.data() + at,
                             reinterpret_cast<uint32_t*>(base + row * stride) + x, width);
    }
}

void setPremultiplyVectorUnits(bool allowed) {
    vectorUnitsAllowed = allowed;
}

Image imageFromPremultiplied(pixman_image_t* image) {
    Image out;
    if (!image)
        return out;
    out.width = pixman_image_get_width(image);
    out.height = pixman_image_get_height(image);
    // The zero fill supplies the result for clear pixels, which the loop skips because their
    // colour cannot be divided by alpha 0.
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
    // The copy goes row by row because the two strides may differ; padding at the row ends is not
    // copied.
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * dstStride,
                    src + static_cast<size_t>(y) * srcStride, static_cast<size_t>(w) * 4);
    return out;
}

}  // namespace eng
