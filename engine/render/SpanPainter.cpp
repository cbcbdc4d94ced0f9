#include "engine/render/SpanPainter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Eight pixels at a time with AVX2 where the processor has it, chosen when the program runs.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SPAN_PAINTER_WIDE 1
#include <immintrin.h>
#define WIDE_TARGET __attribute__((target("avx2")))
#endif

// The per-pixel steps belong inside the row loop, whatever the compiler weighs.
#if defined(__GNUC__)
#define ALWAYS_INLINE inline __attribute__((always_inline))
#define ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
#else
#define ALWAYS_INLINE inline
#define ALWAYS_INLINE_LAMBDA
#endif

namespace eng {

namespace {

// Each byte of x times a / 255, rounded (pixman's two-channels-at-once form).
inline uint32_t mulPacked(uint32_t x, uint32_t a) {
    uint32_t rb = (x & 0x00ff00ffu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((x >> 8) & 0x00ff00ffu) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

inline uint32_t mulByte(uint32_t x, uint32_t a) {
    uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Each byte of x times the same byte of m / 255 (a component-alpha mask).
inline uint32_t mulChannels(uint32_t x, uint32_t m) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= mulByte((x >> shift) & 255, (m >> shift) & 255) << shift;
    return out;
}

// Bytewise saturating sum.
inline uint32_t addSaturated(uint32_t x, uint32_t y) {
    uint32_t rb = (x & 0x00ff00ffu) + (y & 0x00ff00ffu);
    rb |= 0x01000100u - ((rb >> 8) & 0x00ff00ffu);
    uint32_t ag = ((x >> 8) & 0x00ff00ffu) + ((y >> 8) & 0x00ff00ffu);
    ag |= 0x01000100u - ((ag >> 8) & 0x00ff00ffu);
    return (rb & 0x00ff00ffu) | ((ag & 0x00ff00ffu) << 8);
}

// Bytes 0 and 2 of p, and 1 and 3, each pair spread into the two halves of a 64-bit word so
// that a weighted sum of four texels fits each half.
inline uint64_t evenBytes(uint32_t p) {
    return (p & 0xffu) | (static_cast<uint64_t>(p & 0xff0000u) << 16);
}
inline uint64_t oddBytes(uint32_t p) {
    return ((p >> 8) & 0xffu) | (static_cast<uint64_t>(p >> 24) << 32);
}

// Bilinear blend of four texels with 7-bit weights, truncated: pixman's arithmetic.
inline uint32_t interpolate(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t dx,
                            uint32_t dy) {
    const uint64_t wbr = dx * dy;
    const uint64_t wbl = (128 - dx) * dy;
    const uint64_t wtr = dx * (128 - dy);
    const uint64_t wtl = (128 - dx) * (128 - dy);
    const uint64_t even =
        evenBytes(tl) * wtl + evenBytes(tr) * wtr + evenBytes(bl) * wbl + evenBytes(br) * wbr;
    const uint64_t odd =
        oddBytes(tl) * wtl + oddBytes(tr) * wtr + oddBytes(bl) * wbl + oddBytes(br) * wbr;
    return static_cast<uint32_t>(((even >> 14) & 0xffu) | (((even >> 46) & 0xffu) << 16) |
                                 (((odd >> 14) & 0xffu) << 8) | (((odd >> 46) & 0xffu) << 24));
}

// The greatest whole number not above v, for v well inside int64's range (no library call).
inline int64_t floorToInt64(double v) {
    const int64_t whole = static_cast<int64_t>(v);  // toward zero
    return whole - (static_cast<double>(whole) > v ? 1 : 0);
}

// The least whole number not below v, for v well inside int's range (no library call).
inline int ceilToInt(double v) {
    const int whole = static_cast<int>(v);  // toward zero
    return whole + (static_cast<double>(whole) < v ? 1 : 0);
}

#if defined(__SSE2__)
// The same blend with two texels side by side in each of two rows: the columns first, then the
// rows, exact in 16 and 32 bits, so the sums and their truncation are pixman's.
inline uint32_t interpolatePairs(const uint32_t* top, const uint32_t* bottom, uint32_t dx,
                                 uint32_t dy) {
    uint64_t t, b;
    std::memcpy(&t, top, 8);
    std::memcpy(&b, bottom, 8);
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(t)), zero);
    const __m128i lower = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(b)), zero);
    const __m128i columns =
        _mm_add_epi16(_mm_mullo_epi16(upper, _mm_set1_epi16(static_cast<int16_t>(128 - dy))),
                      _mm_mullo_epi16(lower, _mm_set1_epi16(static_cast<int16_t>(dy))));
    // Left and right of each channel side by side, weighed and summed in 32 bits.
    const __m128i pairs = _mm_unpacklo_epi16(columns, _mm_srli_si128(columns, 8));
    const __m128i weights = _mm_set1_epi32(static_cast<int32_t>((dx << 16) | (128 - dx)));
    const __m128i sums = _mm_srli_epi32(_mm_madd_epi16(pairs, weights), 14);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sums, zero), zero);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
}
#endif

// The greatest whole number not above a / b, for b > 0.
inline int64_t floorDivide(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return q - ((a % b != 0 && a < 0) ? 1 : 0);
}

// Narrows [first, last) to the steps i at which start + i * step lies in [lo, hi].
inline void keepWithin(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t* first,
                       int64_t* last) {
    if (step == 0) {
        if (start < lo || start > hi)
            *last = *first;
        return;
    }
    int64_t from, to;  // inclusive
    if (step > 0) {
        from = -floorDivide(start - lo, step);
        to = floorDivide(hi - start, step);
    } else {
        from = -floorDivide(hi - start, -step);
        to = floorDivide(start - lo, -step);
    }
    *first = std::max(*first, from);
    *last = std::min(*last, to + 1);
}

std::atomic<bool> vectorUnitsAllowed{true};

// Spans of eight pixels or more go as groups of eight; fewer, and a group's last few pixels up to
// this many, go one by one: a part-filled group costs about as much as six lone pixels.
constexpr int kShortestGroups = 8;
constexpr int kLoneTail = 5;

// The pixels of a row whose centres lie in [left, right).
struct Span {
    int left, right;
};

// A triangle's rows from the top down, its long edge beside the upper and then the lower short
// one, their crossings in 32.32 fixed point. Each edge is taken from its upper end, so that two
// triangles sharing it compute the same crossing at every row: each starts it from the same
// formula at the same first row (the same clip cuts both) and steps it alike.
struct TriangleRows {
    int row, end;  // the next row, and the row past the last
    int lower;     // the first row of the lower half
    int64_t longAt, longStep;
    int64_t shortAt, shortStep;  // the upper short edge, then the lower
    int64_t lowerAt, lowerStep;
    bool longLeft;  // the long edge keeps its side all the way down
};

// False when the centres of no rows y0 .. y1 - 1 lie in the triangle.
bool startRows(const double xs[3], const double ys[3], int y0, int y1, TriangleRows* out) {
    // Corners from the top down.
    auto above = [&](int l, int r) { return ys[l] < ys[r] || (ys[l] == ys[r] && xs[l] < xs[r]); };
    int top = 0, mid = 1, low = 2;
    if (above(mid, top))
        std::swap(top, mid);
    if (above(low, mid))
        std::swap(mid, low);
    if (above(mid, top))
        std::swap(top, mid);
    const double topX = xs[top], topY = ys[top];
    const double midX = xs[mid], midY = ys[mid];
    const double lowX = xs[low], lowY = ys[low];
    if (!(lowY > topY))
        return false;
    // Rows whose centres lie in [top, middle) and [middle, bottom).
    const int first = std::max(y0, ceilToInt(topY - 0.5));
    const int middle = ceilToInt(midY - 0.5);
    const int end = std::min(y1, ceilToInt(lowY - 0.5));
    const int lower = std::max(first, middle);
    const int from = first < std::min(middle, end) ? first : lower;
    if (from >= end)
        return false;
    auto fixed = [](double v) { return floorToInt64(v * 4294967296.0 + 0.5); };
    // A step steeper than a million pixels a row belongs to an edge less than a row high.
    auto step = [&](double slope) { return fixed(std::clamp(slope, -1e6, 1e6)); };
    auto at = [](double x, double y, double slope, double row) { return x + (row - y) * slope; };
    const double longSlope = (lowX - topX) / (lowY - topY);
    out->row = from;
    out->end = end;
    out->lower = lower;
    out->longLeft = at(topX, topY, longSlope, midY) < midX;
    out->longAt = fixed(at(topX, topY, longSlope, from + 0.5));
    out->longStep = step(longSlope);
    out->shortAt = out->shortStep = out->lowerAt = out->lowerStep = 0;
    if (from < lower) {
        const double slope = midY > topY ? (midX - topX) / (midY - topY) : 0;
        out->shortAt = fixed(at(topX, topY, slope, from + 0.5));
        out->shortStep = step(slope);
    }
    if (lower < end) {
        const double slope = lowY > midY ? (lowX - midX) / (lowY - midY) : 0;
        out->lowerAt = fixed(at(midX, midY, slope, lower + 0.5));
        out->lowerStep = step(slope);
    }
    return true;
}

// The span of the next row, unclipped, then a step down.
ALWAYS_INLINE Span nextSpan(TriangleRows* rows) {
    if (rows->row == rows->lower) {
        rows->shortAt = rows->lowerAt;
        rows->shortStep = rows->lowerStep;
    }
    const int64_t l = rows->longLeft ? rows->longAt : rows->shortAt;
    const int64_t r = rows->longLeft ? rows->shortAt : rows->longAt;
    rows->longAt += rows->longStep;
    rows->shortAt += rows->shortStep;
    ++rows->row;
    // The first pixel whose centre is not left of a crossing.
    auto firstPixel = [](int64_t crossing) {
        return static_cast<int>((crossing - (int64_t{1} << 31) + ((int64_t{1} << 32) - 1)) >> 32);
    };
    return {firstPixel(l), firstPixel(r)};
}

// Rows shorter than this go one pixel at a time: a group of eight costs about as much as four
// lone pixels.
constexpr int kShortestWide = 4;

#if defined(SPAN_PAINTER_WIDE)
// How eight samples meet the destination: the rules done in vector registers, or the samples
// handed back for the others.
enum class WideRule { Over, OverFaded, Add, Tinted, TintedAdd, Samples };

// What the eight-wide loop reads: the picture and the steps of a row, whose samples all lie
// strictly inside the picture.
struct WideSpan {
    const uint32_t* bits;
    int32_t stride;
    int32_t ux, uy;
    uint32_t opacity;
    uint32_t tint;  // premultiplied colour and opacity, for the tinted rules
};

// Two neighbouring texels as one 64-bit lane.
inline long long pairAt(const uint32_t* texels) {
    long long pair;
    std::memcpy(&pair, texels, sizeof pair);
    return pair;
}

// The texel pairs at offsets a and b of `texels` in the low 128 bits, at c and d in the high.
WIDE_TARGET inline __m256i pairsAt(const uint32_t* texels, const int32_t* offsets, int a, int b,
                                   int c, int d) {
    return _mm256_set_epi64x(pairAt(texels + offsets[d]), pairAt(texels + offsets[c]),
                             pairAt(texels + offsets[b]), pairAt(texels + offsets[a]));
}

// Each byte of x times the byte of a in the same 16-bit half (a <= 255) / 255, rounded.
WIDE_TARGET inline __m256i mulPacked8(__m256i x, __m256i a) {
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    const __m256i round = _mm256_set1_epi16(0x80);
    __m256i even = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, low), a), round);
    even = _mm256_srli_epi16(_mm256_add_epi16(even, _mm256_srli_epi16(even, 8)), 8);
    __m256i odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), a), round);
    odd = _mm256_srli_epi16(_mm256_add_epi16(odd, _mm256_srli_epi16(odd, 8)), 8);
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// Each byte of x times its own channel's byte of m / 255, rounded: the even bytes (blue, red)
// by the 16-bit halves of `even`, the odd ones (green, alpha) by those of `odd`.
WIDE_TARGET inline __m256i mulChannels8(__m256i x, __m256i even, __m256i odd) {
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    const __m256i round = _mm256_set1_epi16(0x80);
    __m256i e = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, low), even), round);
    e = _mm256_srli_epi16(_mm256_add_epi16(e, _mm256_srli_epi16(e, 8)), 8);
    __m256i o = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), odd), round);
    o = _mm256_srli_epi16(_mm256_add_epi16(o, _mm256_srli_epi16(o, 8)), 8);
    return _mm256_or_si256(e, _mm256_slli_epi16(o, 8));
}

// Four samples from their texel pairs side by side (each sample's left and right texels in 64
// bits, top row and bottom row apart), with each weight (in both 16-bit halves) given for both
// of its sample's 32-bit lanes: rows first, then columns, exact in 16 and 32 bits, so that the
// sums and their truncation are pixman's. Each sample comes back as two 32-bit lanes holding
// its blue and green, and its red and alpha, in their low 16 bits.
WIDE_TARGET inline __m256i interpolatePairs8(__m256i top, __m256i bottom, __m256i wt, __m256i wb,
                                             __m256i wx) {
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    // Left and right of one channel side by side: words 0 2 1 3 of each sample's 64 bits.
    const __m256i sides = _mm256_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15, 0,
                                           1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15);
    const __m256i even = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(top, low), wt),
                                          _mm256_mullo_epi16(_mm256_and_si256(bottom, low), wb));
    const __m256i odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(top, 8), wt),
                                         _mm256_mullo_epi16(_mm256_srli_epi16(bottom, 8), wb));
    const __m256i evenSums =
        _mm256_srli_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(even, sides), wx), 14);
    const __m256i oddSums =
        _mm256_srli_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(odd, sides), wx), 14);
    return _mm256_or_si256(evenSums, _mm256_slli_epi32(oddSums, 8));
}

// Paints `count` pixels whose sample coordinates, 16.16 and already moved to the texel grid (a
// half texel back for bilinear, one unit back for nearest), start at x, y. Samples are written
// to `samples` instead under WideRule::Samples. A last group of fewer than eight repeats its
// last sample in the lanes past the end, so that every texel read lies inside the picture, and
// reads and writes only the pixels it has.
template <bool Bilinear, WideRule R>
WIDE_TARGET void paintWide(const WideSpan& span, uint32_t* pixel, int count, int32_t x, int32_t y,
                           uint32_t* samples) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i xs = _mm256_add_epi32(_mm256_set1_epi32(x),
                                  _mm256_mullo_epi32(lanes, _mm256_set1_epi32(span.ux)));
    __m256i ys = _mm256_add_epi32(_mm256_set1_epi32(y),
                                  _mm256_mullo_epi32(lanes, _mm256_set1_epi32(span.uy)));
    // Steps of eight, wrapping as the scalar sums would not: every value reached is in range.
    const __m256i stepX =
        _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(span.ux) * 8u));
    const __m256i stepY =
        _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(span.uy) * 8u));
    const __m256i stride = _mm256_set1_epi32(span.stride);
    const __m256i weightMask = _mm256_set1_epi32(127);
    const __m256i full = _mm256_set1_epi32(128);
    const __m256i opacity = _mm256_set1_epi16(static_cast<int16_t>(span.opacity));
    const __m256i alphas =
        _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1,
                         7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    const __m256i ones = _mm256_set1_epi16(255);
    const __m256i tintEven = _mm256_set1_epi32(static_cast<int32_t>(span.tint & 0x00ff00ffu));
    const __m256i tintOdd = _mm256_set1_epi32(static_cast<int32_t>((span.tint >> 8) & 0x00ff00ffu));
    const int* bits = reinterpret_cast<const int*>(span.bits);
    for (int done = 0; done < count; done += 8, pixel += 8, xs = _mm256_add_epi32(xs, stepX),
             ys = _mm256_add_epi32(ys, stepY)) {
        const int left = count - done;
        const bool whole = left >= 8;
        __m256i tail = _mm256_setzero_si256();
        if (!whole) {
            const __m256i from = _mm256_min_epi32(lanes, _mm256_set1_epi32(left - 1));
            const uint32_t moved = static_cast<uint32_t>(done);
            xs = _mm256_add_epi32(
                _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(x) +
                                                       moved * static_cast<uint32_t>(span.ux))),
                _mm256_mullo_epi32(from, _mm256_set1_epi32(span.ux)));
            ys = _mm256_add_epi32(
                _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(y) +
                                                       moved * static_cast<uint32_t>(span.uy))),
                _mm256_mullo_epi32(from, _mm256_set1_epi32(span.uy)));
            tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lanes);
        }
        const __m256i index = _mm256_add_epi32(
            _mm256_mullo_epi32(_mm256_srli_epi32(ys, 16), stride), _mm256_srli_epi32(xs, 16));
        __m256i source;
        if (Bilinear) {
            // Each sample's two texel pairs, 64 bits each, loaded one by one: faster here than
            // gathering single texels.
            alignas(32) int32_t at[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
            const __m256i topFirst = pairsAt(span.bits, at, 0, 1, 4, 5);
            const __m256i topSecond = pairsAt(span.bits, at, 2, 3, 6, 7);
            const __m256i bottomFirst = pairsAt(span.bits + span.stride, at, 0, 1, 4, 5);
            const __m256i bottomSecond = pairsAt(span.bits + span.stride, at, 2, 3, 6, 7);
            const __m256i any = _mm256_or_si256(_mm256_or_si256(topFirst, topSecond),
                                                _mm256_or_si256(bottomFirst, bottomSecond));
            if (R != WideRule::Samples && _mm256_testz_si256(any, any))
                continue;  // every rule leaves the destination as it is
            const __m256i dx = _mm256_and_si256(_mm256_srli_epi32(xs, 9), weightMask);
            const __m256i dy = _mm256_and_si256(_mm256_srli_epi32(ys, 9), weightMask);
            // Each weight in both 16-bit halves of its sample's lane.
            const __m256i upper = _mm256_sub_epi32(full, dy);
            const __m256i wt = _mm256_or_si256(upper, _mm256_slli_epi32(upper, 16));
            const __m256i wb = _mm256_or_si256(dy, _mm256_slli_epi32(dy, 16));
            const __m256i wx =
                _mm256_or_si256(_mm256_sub_epi32(full, dx), _mm256_slli_epi32(dx, 16));
            // Samples 0 1 4 5 and 2 3 6 7, packed back into their order.
            const __m256i first =
                interpolatePairs8(topFirst, bottomFirst, _mm256_unpacklo_epi32(wt, wt),
                                  _mm256_unpacklo_epi32(wb, wb), _mm256_unpacklo_epi32(wx, wx));
            const __m256i second =
                interpolatePairs8(topSecond, bottomSecond, _mm256_unpackhi_epi32(wt, wt),
                                  _mm256_unpackhi_epi32(wb, wb), _mm256_unpackhi_epi32(wx, wx));
            source = _mm256_packus_epi32(first, second);
        } else {
            source = _mm256_i32gather_epi32(bits, index, 4);
        }
        if (R == WideRule::Samples) {
            if (whole)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + done), source);
            else
                _mm256_maskstore_epi32(reinterpret_cast<int*>(samples + done), tail, source);
            continue;
        }
        if (!Bilinear && _mm256_testz_si256(source, source))
            continue;
        __m256i* at = reinterpret_cast<__m256i*>(pixel);
        int* partial = reinterpret_cast<int*>(pixel);
        const __m256i destination =
            whole ? _mm256_loadu_si256(at) : _mm256_maskload_epi32(partial, tail);
        if (R == WideRule::OverFaded)
            source = mulPacked8(source, opacity);
        __m256i out;
        if (R == WideRule::Add) {
            out = _mm256_adds_epu8(destination, mulPacked8(source, opacity));
        } else if (R == WideRule::Tinted || R == WideRule::TintedAdd) {
            // Removed by the picture's own coverage (none for added light), then the tinted
            // colour added.
            out = destination;
            if (R == WideRule::Tinted) {
                const __m256i round = _mm256_set1_epi16(0x80);
                __m256i cover = _mm256_add_epi16(
                    _mm256_mullo_epi16(_mm256_shuffle_epi8(source, alphas), opacity), round);
                cover = _mm256_srli_epi16(_mm256_add_epi16(cover, _mm256_srli_epi16(cover, 8)), 8);
                out = mulPacked8(destination, _mm256_sub_epi16(ones, cover));
            }
            out = _mm256_adds_epu8(out, mulChannels8(source, tintEven, tintOdd));
        } else {
            const __m256i remain = _mm256_sub_epi16(ones, _mm256_shuffle_epi8(source, alphas));
            out = _mm256_adds_epu8(source, mulPacked8(destination, remain));
        }
        if (whole)
            _mm256_storeu_si256(at, out);
        else
            _mm256_maskstore_epi32(partial, tail, out);
    }
}
#endif

}  // namespace

void SpanPainter::setVectorUnits(bool allowed) {
    vectorUnitsAllowed = allowed;
}

bool SpanPainter::vectorUnits() {
    return vectorUnitsAllowed;
}

SpanPainter::SpanPainter(pixman_image_t* target, const Picture& picture, bool bilinear, Edges edges,
                         uint8_t opacity, const Color3B& color, BlendMode blend)
    : targetBits_(pixman_image_get_data(target)),
      targetStride_(pixman_image_get_stride(target) / 4),
      picture_(picture),
      opacity_(opacity) {
    tint_ = (uint32_t{opacity} << 24) | (mulByte(color.r, opacity) << 16) |
            (mulByte(color.g, opacity) << 8) | mulByte(color.b, opacity);
    const bool additive = blend == BlendMode::Additive;
    const Rule rule = !(color == Color3B::WHITE) ? (additive ? Rule::TintedAdd : Rule::Tinted)
                      : additive                 ? Rule::Add
                      : opacity < 255            ? Rule::OverFaded
                                                 : Rule::Over;
#if defined(SPAN_PAINTER_WIDE)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // Coordinates and texel offsets inside the picture must fit the vector lanes.
    wide_ = avx2 && vectorUnitsAllowed && picture_.bits && picture_.stride > 0 &&
            picture_.width < 32768 && picture_.height < 32768 &&
            int64_t{picture_.stride} * (picture_.height + 1) < (int64_t{1} << 29);
#endif
    // The sampling and the rule chosen once: the loop over a row's pixels tests neither.
    const bool pad = edges == Edges::Pad;
    const Functions chosen =
        bilinear ? (pad ? pickRule<true, true>(rule) : pickRule<true, false>(rule))
                 : (pad ? pickRule<false, true>(rule) : pickRule<false, false>(rule));
    paintPixels_ = chosen.pixels;
    paintTriangles_ = chosen.triangles;
}

template <bool Bilinear, bool Pad, SpanPainter::Rule R>
SpanPainter::Functions SpanPainter::functions() {
    return {&SpanPainter::paintPixels<Bilinear, Pad, R>,
            &SpanPainter::paintTrianglesAs<Bilinear, Pad, R>};
}

template <bool Bilinear, bool Pad>
SpanPainter::Functions SpanPainter::pickRule(Rule rule) {
    switch (rule) {
        case Rule::Over:
            return functions<Bilinear, Pad, Rule::Over>();
        case Rule::OverFaded:
            return functions<Bilinear, Pad, Rule::OverFaded>();
        case Rule::Add:
            return functions<Bilinear, Pad, Rule::Add>();
        case Rule::Tinted:
            return functions<Bilinear, Pad, Rule::Tinted>();
        case Rule::TintedAdd:
            break;
    }
    return functions<Bilinear, Pad, Rule::TintedAdd>();
}

bool SpanPainter::triangleSampling(const double xs[3], const double ys[3], const double us[3],
                                   const double vs[3], pixman_transform_t* out) {
    // pixel -> texel = T P^-1 (pixel - p0) + t0, with P and T the triangle's edges from its
    // first corner in pixels and in texels.
    const double pux = xs[1] - xs[0], puy = ys[1] - ys[0], pvx = xs[2] - xs[0], pvy = ys[2] - ys[0];
    const double ux = us[1] - us[0], uy = vs[1] - vs[0], vx = us[2] - us[0], vy = vs[2] - vs[0];
    const double pixels = pux * pvy - pvx * puy;
    const double texels = ux * vy - vx * uy;
    if (!std::isfinite(pixels) || !std::isfinite(texels) || std::fabs(pixels) < 1e-9 ||
        std::fabs(texels) < 1e-9) {
        return false;
    }
    const double ia = pvy / pixels, ib = -puy / pixels, ic = -pvx / pixels, id = pux / pixels;
    const double qa = ux * ia + vx * ib, qb = uy * ia + vy * ib;
    const double qc = ux * ic + vx * id, qd = uy * ic + vy * id;
    const double q[2][3] = {{qa, qc, us[0] - (qa * xs[0] + qc * ys[0])},
                            {qb, qd, vs[0] - (qb * xs[0] + qd * ys[0])}};
    *out = pixman_transform_t{};
    out->matrix[2][2] = pixman_fixed_1;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Rounded to nearest, as pixman converts its matrices.
            const double v = q[row][column];
            if (!(v >= -32767.0 && v <= 32767.0))
                return false;
            out->matrix[row][column] = static_cast<pixman_fixed_t>(floorToInt64(v * 65536.0 + 0.5));
        }
    }
    return true;
}

void SpanPainter::setTransform(const pixman_transform_t& pixelToTexel) {
    transform_ = pixelToTexel;
    // Pixel (x, y) maps its centre (x + 1/2, y + 1/2): the whole parts exactly, the halves
    // rounded once, as pixman computes it.
    auto half = [](const pixman_fixed_t* m) {
        return m[2] + ((int64_t{m[0]} * 0x8000 + int64_t{m[1]} * 0x8000 + 0x8000) >> 16);
    };
    centreX_ = half(transform_.matrix[0]);
    centreY_ = half(transform_.matrix[1]);
}

template <bool Pad>
inline uint32_t SpanPainter::texel(int64_t x, int64_t y) const {
    if (Pad) {
        x = std::clamp<int64_t>(x, 0, picture_.width - 1);
        y = std::clamp<int64_t>(y, 0, picture_.height - 1);
    } else if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) {
        return 0;
    }
    return picture_.bits[y * picture_.stride + x];
}

template <bool Pad>
uint32_t SpanPainter::edgeSample(int64_t x, int64_t y, uint32_t dx, uint32_t dy) const {
    return interpolate(texel<Pad>(x, y), texel<Pad>(x + 1, y), texel<Pad>(x, y + 1),
                       texel<Pad>(x + 1, y + 1), dx, dy);
}

template <bool Bilinear, bool Pad>
ALWAYS_INLINE uint32_t SpanPainter::sample(int64_t fx, int64_t fy) const {
    if (!Bilinear)
        return texel<Pad>((fx - 1) >> 16, (fy - 1) >> 16);
    const int64_t x1 = fx - 0x8000;
    const int64_t y1 = fy - 0x8000;
    const uint32_t dx = static_cast<uint32_t>(x1 >> 9) & 127;
    const uint32_t dy = static_cast<uint32_t>(y1 >> 9) & 127;
    const int64_t x = x1 >> 16;
    const int64_t y = y1 >> 16;
    if (x >= 0 && y >= 0 && x + 1 < picture_.width && y + 1 < picture_.height) {
        const uint32_t* top = picture_.bits + y * picture_.stride + x;
        const uint32_t* bottom = top + picture_.stride;
        if ((top[0] | top[1] | bottom[0] | bottom[1]) == 0)
            return 0;
#if defined(__SSE2__)
        return interpolatePairs(top, bottom, dx, dy);
#else
        return interpolate(top[0], top[1], bottom[0], bottom[1], dx, dy);
#endif
    }
    return edgeSample<Pad>(x, y, dx, dy);
}

template <SpanPainter::Rule R>
ALWAYS_INLINE void SpanPainter::blend(uint32_t* pixel, uint32_t source) const {
    if (source == 0)
        return;  // every rule leaves the destination as it is
    if (R == Rule::Tinted || R == Rule::TintedAdd) {
        if (R == Rule::Tinted)
            *pixel = mulPacked(*pixel, 255 - mulByte(source >> 24, opacity_));
        *pixel = addSaturated(*pixel, mulChannels(source, tint_));
        return;
    }
    if (R == Rule::OverFaded)
        source = mulPacked(source, opacity_);
    if (R == Rule::Add)
        *pixel = addSaturated(*pixel, mulPacked(source, opacity_));
    else if (source >= 0xff000000u)
        *pixel = source;
    else
        *pixel = addSaturated(source, mulPacked(*pixel, 255 - (source >> 24)));
}

template <bool Bilinear, bool Pad, SpanPainter::Rule R>
void SpanPainter::paintPixels(const SpanPainter& painter, uint32_t* pixel, int count, int64_t fx,
                              int64_t fy) {
    const int64_t ux = painter.transform_.matrix[0][0];
    const int64_t uy = painter.transform_.matrix[1][0];
    auto each = [&](uint32_t* from, int n, int64_t x, int64_t y) {
        for (uint32_t* end = from + n; from < end; ++from, x += ux, y += uy)
            painter.blend<R>(from, painter.sample<Bilinear, Pad>(x, y));
    };
    if (painter.wide_ && count >= kShortestWide) {
        // The pixels whose samples, texel neighbours included, lie strictly inside the picture
        // need no edge tests: those go eight at a time, the ones before and after one by one.
        const int64_t back = Bilinear ? 0x8000 : 1;
        const int64_t reachX = Bilinear ? painter.picture_.width - 1 : painter.picture_.width;
        const int64_t reachY = Bilinear ? painter.picture_.height - 1 : painter.picture_.height;
        const int64_t limitX = (reachX << 16) - 1, limitY = (reachY << 16) - 1;
        // The samples lie on a line: when its ends are inside, all are (a mesh's short rows
        // mostly are, and skip the divisions below).
        const int64_t endX = fx + (count - 1) * ux - back, endY = fy + (count - 1) * uy - back;
        auto inside = [](int64_t v, int64_t limit) { return v >= 0 && v <= limit; };
        if (inside(fx - back, limitX) && inside(endX, limitX) && inside(fy - back, limitY) &&
            inside(endY, limitY)) {
            painter.paintInside<Bilinear, R>(pixel, count, fx - back, fy - back);
            return;
        }
        int64_t first = 0, last = count;
        keepWithin(fx - back, ux, 0, limitX, &first, &last);
        keepWithin(fy - back, uy, 0, limitY, &first, &last);
        const int run = static_cast<int>(std::max<int64_t>(0, last - first));
        if (run >= kShortestWide) {
            const int start = static_cast<int>(first), end = start + run;
            each(pixel, start, fx, fy);
            painter.paintInside<Bilinear, R>(pixel + start, run, fx + start * ux - back,
                                             fy + start * uy - back);
            each(pixel + end, count - end, fx + end * ux, fy + end * uy);
            return;
        }
    }
    each(pixel, count, fx, fy);
}

template <bool Bilinear, SpanPainter::Rule R>
void SpanPainter::paintInside(uint32_t* pixel, int count, int64_t x, int64_t y) const {
#if defined(SPAN_PAINTER_WIDE)
    const WideSpan span{picture_.bits,
                        picture_.stride,
                        static_cast<int32_t>(transform_.matrix[0][0]),
                        static_cast<int32_t>(transform_.matrix[1][0]),
                        opacity_,
                        tint_};
    const int32_t x32 = static_cast<int32_t>(x), y32 = static_cast<int32_t>(y);
    if (R == Rule::Over) {
        paintWide<Bilinear, WideRule::Over>(span, pixel, count, x32, y32, nullptr);
    } else if (R == Rule::OverFaded) {
        paintWide<Bilinear, WideRule::OverFaded>(span, pixel, count, x32, y32, nullptr);
    } else if (R == Rule::Add) {
        paintWide<Bilinear, WideRule::Add>(span, pixel, count, x32, y32, nullptr);
    } else if (R == Rule::Tinted) {
        paintWide<Bilinear, WideRule::Tinted>(span, pixel, count, x32, y32, nullptr);
    } else {
        paintWide<Bilinear, WideRule::TintedAdd>(span, pixel, count, x32, y32, nullptr);
    }
#else
    (void)pixel, (void)count, (void)x, (void)y;
#endif
}

void SpanPainter::paintRow(int y, int x0, int x1) const {
    if (x1 <= x0)
        return;
    // The first centre's texel as pixman maps it, then whole steps along the row.
    const int64_t fx =
        int64_t{transform_.matrix[0][0]} * x0 + int64_t{transform_.matrix[0][1]} * y + centreX_;
    const int64_t fy =
        int64_t{transform_.matrix[1][0]} * x0 + int64_t{transform_.matrix[1][1]} * y + centreY_;
    paintPixels_(*this, targetBits_ + static_cast<int64_t>(y) * targetStride_ + x0, x1 - x0, fx,
                 fy);
}

void SpanPainter::paintReach(int x0, int y0, int x1, int y1) const {
    // Sample points within half a texel of the picture reach one of its texels; the span of
    // each row is widened by a pixel and the samples themselves decide at its ends.
    const double ux = transform_.matrix[0][0] / 65536.0;
    const double uy = transform_.matrix[1][0] / 65536.0;
    const double limits[2][2] = {{-0.5, picture_.width + 0.5}, {-0.5, picture_.height + 0.5}};
    for (int y = y0; y < y1; ++y) {
        double lo = x0, hi = x1;
        for (int k = 0; k < 2; ++k) {
            const pixman_fixed_t* m = transform_.matrix[k];
            // The coordinate at the centre of pixel x0, and its step.
            const double at = (m[0] * (x0 + 0.5) + m[1] * (y + 0.5) + m[2]) / 65536.0;
            const double step = k == 0 ? ux : uy;
            if (step == 0) {
                if (!(at > limits[k][0] && at < limits[k][1]))
                    hi = lo;
                continue;
            }
            double a = x0 + (limits[k][0] - at) / step;
            double b = x0 + (limits[k][1] - at) / step;
            if (a > b)
                std::swap(a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b + 1);
        }
        if (!(hi > lo))
            continue;
        const int from = std::max(x0, static_cast<int>(std::floor(lo)) - 1);
        const int to = std::min(x1, static_cast<int>(std::ceil(hi)) + 1);
        paintRow(y, from, to);
    }
}

void SpanPainter::paintTriangle(const double xs[3], const double ys[3], int x0, int y0, int x1,
                                int y1) const {
    Triangle triangle;
    std::copy(xs, xs + 3, triangle.xs);
    std::copy(ys, ys + 3, triangle.ys);
    paintTriangles_(*this, &triangle, 1, x0, y0, x1, y1);
}

void SpanPainter::paintTriangles(const Triangle* triangles, int count, int x0, int y0, int x1,
                                 int y1) const {
    // Later triangles go over earlier ones, so each batch goes whole before the next.
    for (int done = 0; done < count; done += kMostTriangles)
        paintTriangles_(*this, triangles + done, std::min(kMostTriangles, count - done), x0, y0, x1,
                        y1);
}

template <bool Bilinear, bool Pad, SpanPainter::Rule R>
ALWAYS_INLINE void SpanPainter::paintSpan(uint32_t* pixel, int count, int64_t fx,
                                          int64_t fy) const {
    const int64_t ux = transform_.matrix[0][0], uy = transform_.matrix[1][0];
    // Samples on a line lie inside when its ends do; a span that reaches past the picture's
    // edges goes the general way.
    const int64_t back = Bilinear ? 0x8000 : 1;
    const int64_t limitX = ((Bilinear ? picture_.width - 1 : picture_.width) * int64_t{65536}) - 1;
    const int64_t limitY =
        ((Bilinear ? picture_.height - 1 : picture_.height) * int64_t{65536}) - 1;
    const int64_t endX = fx + (count - 1) * ux - back, endY = fy + (count - 1) * uy - back;
    auto inside = [](int64_t v, int64_t limit) { return v >= 0 && v <= limit; };
    if (!(inside(fx - back, limitX) && inside(endX, limitX) && inside(fy - back, limitY) &&
          inside(endY, limitY))) {
        if (wide_ && count >= kShortestGroups) {
            paintPixels<Bilinear, Pad, R>(*this, pixel, count, fx, fy);
        } else {
            for (uint32_t* end = pixel + count; pixel < end; ++pixel, fx += ux, fy += uy)
                blend<R>(pixel, sample<Bilinear, Pad>(fx, fy));
        }
        return;
    }
    int64_t x = fx - back, y = fy - back;
    if (wide_ && count >= kShortestGroups) {
        int grouped = count & ~7;
        if (count - grouped > kLoneTail)
            grouped = count;
        paintInside<Bilinear, R>(pixel, grouped, x, y);
        pixel += grouped;
        count -= grouped;
        x += grouped * ux;
        y += grouped * uy;
    }
    // The rest inside the picture, so with no tests at the edges.
    const uint32_t* bits = picture_.bits;
    const int64_t stride = picture_.stride;
    for (uint32_t* end = pixel + count; pixel < end; ++pixel, x += ux, y += uy) {
        const uint32_t* at = bits + (y >> 16) * stride + (x >> 16);
        if (!Bilinear) {
            blend<R>(pixel, *at);
            continue;
        }
        const uint32_t dx = static_cast<uint32_t>(x >> 9) & 127;
        const uint32_t dy = static_cast<uint32_t>(y >> 9) & 127;
#if defined(__SSE2__)
        blend<R>(pixel, interpolatePairs(at, at + stride, dx, dy));
#else
        blend<R>(pixel, interpolate(at[0], at[1], at[stride], at[stride + 1], dx, dy));
#endif
    }
}

template <bool Bilinear, bool Pad, SpanPainter::Rule R>
void SpanPainter::paintTrianglesAs(const SpanPainter& painter, const Triangle* triangles, int count,
                                   int x0, int y0, int x1, int y1) {
    TriangleRows rows[kMostTriangles];
    int walking = 0, top = y1, bottom = y0;
    for (int k = 0; k < count; ++k) {
        if (startRows(triangles[k].xs, triangles[k].ys, y0, y1, &rows[walking])) {
            top = std::min(top, rows[walking].row);
            bottom = std::max(bottom, rows[walking].end);
            ++walking;
        }
    }
    const int64_t m00 = painter.transform_.matrix[0][0], m01 = painter.transform_.matrix[0][1];
    const int64_t m10 = painter.transform_.matrix[1][0], m11 = painter.transform_.matrix[1][1];
    const int64_t stride = painter.targetStride_;
    uint32_t* line = painter.targetBits_ + top * stride;
    // Pixels left .. right - 1 of row y, if any.
    auto paint = [&](int y, int left, int right) ALWAYS_INLINE_LAMBDA {
        if (right > left) {
            painter.paintSpan<Bilinear, Pad, R>(line + left, right - left,
                                                m00 * left + m01 * y + painter.centreX_,
                                                m10 * left + m11 * y + painter.centreY_);
        }
    };
    if (walking == 1) {
        for (int y = top; y < bottom; ++y, line += stride) {
            const Span span = nextSpan(&rows[0]);
            paint(y, std::max(x0, span.left), std::min(x1, span.right));
        }
        return;
    }
    for (int y = top; y < bottom; ++y, line += stride) {
        // The row's spans in x order. The triangles share one map, so a pixel two of them hold
        // is painted twice alike whatever their order: only spans that meet join.
        int lefts[kMostTriangles], rights[kMostTriangles];
        int found = 0;
        for (int k = 0; k < walking; ++k) {
            if (y < rows[k].row || y >= rows[k].end)
                continue;
            const Span span = nextSpan(&rows[k]);
            const int left = std::max(x0, span.left), right = std::min(x1, span.right);
            if (right <= left)
                continue;
            int at = found++;
            for (; at > 0 && lefts[at - 1] > left; --at) {
                lefts[at] = lefts[at - 1];
                rights[at] = rights[at - 1];
            }
            lefts[at] = left;
            rights[at] = right;
        }
        for (int k = 0; k < found;) {
            int last = k;
            while (last + 1 < found && rights[last] == lefts[last + 1])
                ++last;
            paint(y, lefts[k], rights[last]);
            k = last + 1;
        }
    }
}

}  // namespace eng
