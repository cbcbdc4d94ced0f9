#include "engine/render/AxisScaler.h"

#include <algorithm>
#include <cstring>

// The blends go eight pixels (or four texels) at a time with AVX2 where the processor has it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define AXIS_SCALER_WIDE 1
#include <immintrin.h>
#define WIDE_TARGET __attribute__((target("avx2")))
#endif

namespace eng {

namespace {

// Texels 0 .. count - 1 of rows `top` and `bottom` blended by weights 128 - w and w, each
// channel in 16 bits.
void blendRows(const uint32_t* top, const uint32_t* bottom, int count, int w, uint16_t* out) {
    for (int k = 0; k < count; ++k) {
        for (int c = 0; c < 4; ++c) {
            out[4 * k + c] = static_cast<uint16_t>(((top[k] >> (8 * c)) & 255) * (128 - w) +
                                                   ((bottom[k] >> (8 * c)) & 255) * w);
        }
    }
}

// Pixels 0 .. count - 1 from the row blend: each the columns at `at[k]` and the next, by weights
// packed as (w << 16) | (128 - w), summed and cut by 14 bits as pixman's sums are.
void blendColumns(const uint16_t* blended, const int32_t* at, const int32_t* weights, int count,
                  uint32_t* out) {
    for (int k = 0; k < count; ++k) {
        const uint16_t* l = blended + 4 * at[k];
        const uint32_t wr = static_cast<uint32_t>(weights[k]) >> 16, wl = 128 - wr;
        uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c)
            pixel |= ((l[c] * wl + l[4 + c] * wr) >> 14) << (8 * c);
        out[k] = pixel;
    }
}

#if defined(AXIS_SCALER_WIDE)
// blendRows four texels at a time. `top` and `bottom` blended by weights 128 - w and w, each
// channel in 16 bits.
WIDE_TARGET void blendRowsWide(const uint32_t* top, const uint32_t* bottom, int count, int w,
                               uint16_t* out) {
    const __m256i wt = _mm256_set1_epi16(static_cast<int16_t>(128 - w));
    const __m256i wb = _mm256_set1_epi16(static_cast<int16_t>(w));
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256i t =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k)));
        const __m256i b =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k)));
        const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(t, wt), _mm256_mullo_epi16(b, wb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k), sum);
    }
    blendRows(top + k, bottom + k, count - k, w, out + 4 * k);
}

// Pixels k + j and k + j + 1 as blendColumns makes them, each channel in 32 bits; `weights`
// holds those of pixels k .. k + 7.
WIDE_TARGET inline __m256i blendTwo(const uint16_t* blended, const int32_t* at, __m256i weights,
                                    int k, int j) {
    // Left and right of each channel side by side, in each 128-bit half.
    const __m256i sides = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0,
                                           1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i pairs = _mm256_setr_m128i(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + 4 * at[k + j])),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + 4 * at[k + j + 1])));
    const __m256i w = _mm256_permutevar8x32_epi32(
        weights, _mm256_setr_epi32(j, j, j, j, j + 1, j + 1, j + 1, j + 1));
    return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(pairs, sides), w), 14);
}

// Pixels k .. k + 7 as blendColumns makes them.
WIDE_TARGET inline void blendEight(const uint16_t* blended, const int32_t* at,
                                   const int32_t* weights, int k, uint32_t* out) {
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + k));
    const __m256i low =
        _mm256_packus_epi32(blendTwo(blended, at, w, k, 0), blendTwo(blended, at, w, k, 2));
    const __m256i high =
        _mm256_packus_epi32(blendTwo(blended, at, w, k, 4), blendTwo(blended, at, w, k, 6));
    const __m256i bytes = _mm256_packus_epi16(low, high);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                        _mm256_permutevar8x32_epi32(bytes, order));
}

// blendColumns eight pixels at a time.
WIDE_TARGET void blendColumnsWide(const uint16_t* blended, const int32_t* at,
                                  const int32_t* weights, int count, uint32_t* out) {
    int k = 0;
    for (; k + 8 <= count; k += 8)
        blendEight(blended, at, weights, k, out);
    blendColumns(blended, at + k, weights + k, count - k, out + k);
}

// blendColumnsWide for a step of exactly half a texel: the weights alternate between two values
// and each pair of pixels from one whose weight is under 64 blends the same two columns, the
// next pair the two one column on. Eight pixels then take columns at[k] .. at[k] + 4 with fixed
// shuffles and no look-ups, wherever the edges' clamp leaves them so.
WIDE_TARGET void blendColumnsHalfWide(const uint16_t* blended, const int32_t* at,
                                      const int32_t* weights, int count, uint32_t* out) {
    int k = 0;
    if (count > 0 && (static_cast<uint32_t>(weights[0]) >> 16) >= 64) {
        blendColumns(blended, at, weights, 1, out);
        k = 1;
    }
    if (k + 1 >= count) {
        blendColumns(blended, at + k, weights + k, count - k, out + k);
        return;
    }
    const __m256i even = _mm256_set1_epi32(weights[k]), odd = _mm256_set1_epi32(weights[k + 1]);
    for (; k + 8 <= count; k += 8) {
        if (at[k + 7] != at[k] + 3) {
            blendEight(blended, at, weights, k, out);
            continue;
        }
        const uint16_t* l = blended + 4 * at[k];
        const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l));
        const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l + 4));
        // Each channel of columns at[k] + j and the next side by side: j = 0 and 2, 1 and 3.
        const __m256i first = _mm256_unpacklo_epi16(left, right);
        const __m256i second = _mm256_unpackhi_epi16(left, right);
        // Pixels 0 and 4, 1 and 5, 2 and 6, 3 and 7.
        const __m256i p04 = _mm256_srli_epi32(_mm256_madd_epi16(first, even), 14);
        const __m256i p15 = _mm256_srli_epi32(_mm256_madd_epi16(first, odd), 14);
        const __m256i p26 = _mm256_srli_epi32(_mm256_madd_epi16(second, even), 14);
        const __m256i p37 = _mm256_srli_epi32(_mm256_madd_epi16(second, odd), 14);
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packus_epi32(p04, p15), _mm256_packus_epi32(p26, p37));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), bytes);
    }
    blendColumns(blended, at + k, weights + k, count - k, out + k);
}
#endif

}  // namespace

AxisScaler::AxisScaler(const SpanPainter::Picture& picture, const pixman_transform_t& pixelToTexel,
                       bool bilinear)
    : picture_(picture),
      bilinear_(bilinear),
      stepX_(pixelToTexel.matrix[0][0]),
      stepY_(pixelToTexel.matrix[1][1]) {
#if defined(AXIS_SCALER_WIDE)
    wide_ = SpanPainter::vectorUnits();
#endif
    // Pixel (x, y) maps its centre (x + 1/2, y + 1/2), the halves rounded once, as pixman does.
    auto half = [](const pixman_fixed_t* m, int64_t step) {
        return m[2] + ((step * 0x8000 + 0x8000) >> 16);
    };
    centreX_ = half(pixelToTexel.matrix[0], stepX_);
    centreY_ = half(pixelToTexel.matrix[1], stepY_);
}

bool AxisScaler::takes(const pixman_transform_t& m) {
    return m.matrix[0][1] == 0 && m.matrix[1][0] == 0 && m.matrix[2][0] == 0 &&
           m.matrix[2][1] == 0 && m.matrix[2][2] == pixman_fixed_1;
}

AxisScaler::Tap AxisScaler::tap(int64_t position, int size) const {
    if (!bilinear_) {
        // The texel whose span holds the centre, nudged as pixman's nearest rule is.
        return Tap{static_cast<int32_t>(std::clamp<int64_t>((position - 1) >> 16, 0, size - 1)), 0};
    }
    const int64_t p = position - 0x8000;
    // Past the edges both texels are the edge's: one outside serves as well as any.
    return Tap{static_cast<int32_t>(std::clamp<int64_t>(p >> 16, -1, size - 1)),
               static_cast<int32_t>((p >> 9) & 127)};
}

void AxisScaler::sampleRows(int x0, int y0, int x1, int y1, uint32_t* out, int outStride) {
    if (x1 <= x0 || y1 <= y0 || picture_.width <= 0 || picture_.height <= 0)
        return;
    const int count = x1 - x0;
    // Strips of one picture mostly cover the same columns: their taps are kept from the last.
    if (x0 != tapsX0_ || x1 != tapsX1_) {
        tapsX0_ = x0;
        tapsX1_ = x1;
        at_.resize(static_cast<size_t>(count));
        weights_.resize(static_cast<size_t>(count));
        first_ = picture_.width;
        last_ = -1;
        for (int k = 0; k < count; ++k) {
            const Tap c = tap(stepX_ * (x0 + k) + centreX_, picture_.width);
            at_[k] = c.at;
            // The weights as the column blend takes them: (w << 16) | (128 - w).
            weights_[k] = (c.weight << 16) | (128 - c.weight);
            first_ = std::min(first_, c.at);
            last_ = std::max(last_, c.at + (bilinear_ ? 1 : 0));
        }
        if (bilinear_) {
            // Column offsets into the row blend.
            for (int32_t& at : at_)
                at -= first_;
            blended_.resize(static_cast<size_t>(last_ - first_ + 1) * 4);
        }
    }
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = out + static_cast<int64_t>(y - y0) * outStride;
        const Tap r = tap(stepY_ * y + centreY_, picture_.height);
        if (bilinear_) {
            sampleRowBilinear(r, row);
        } else {
            const uint32_t* texels = picture_.bits + static_cast<int64_t>(r.at) * picture_.stride;
            for (int k = 0; k < count; ++k)
                row[k] = texels[at_[k]];
        }
    }
}

void AxisScaler::sampleRowBilinear(const Tap& row, uint32_t* out) {
    const int h = picture_.height, w = picture_.width;
    const uint32_t* top =
        picture_.bits + static_cast<int64_t>(std::clamp(row.at, 0, h - 1)) * picture_.stride;
    const uint32_t* bottom =
        picture_.bits + static_cast<int64_t>(std::clamp(row.at + 1, 0, h - 1)) * picture_.stride;
    // The texel columns inside the picture, then the ones just past its edges as copies.
    const int from = std::max(first_, 0), to = std::min(last_, w - 1);
    uint16_t* inside = blended_.data() + static_cast<size_t>(from - first_) * 4;
    const int count = static_cast<int>(at_.size());
    auto rows = blendRows;
    auto columns = blendColumns;
#if defined(AXIS_SCALER_WIDE)
    if (wide_) {
        rows = blendRowsWide;
        columns = stepX_ == 0x8000 ? blendColumnsHalfWide : blendColumnsWide;
    }
#endif
    rows(top + from, bottom + from, to - from + 1, row.weight, inside);
    if (first_ < 0)
        std::memcpy(blended_.data(), blended_.data() + 4, 4 * sizeof(uint16_t));
    if (last_ >= w) {
        uint16_t* edge = blended_.data() + static_cast<size_t>(w - 1 - first_) * 4;
        std::memcpy(edge + 4, edge, 4 * sizeof(uint16_t));
    }
    columns(blended_.data(), at_.data(), weights_.data(), count, out);
}

}  // namespace eng
