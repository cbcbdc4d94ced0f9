#include "engine/render/SpanPainter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/PictureHulls.h"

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

// The first pixel whose centre is not left of a crossing (32.32).
inline int firstPixelOf(int64_t crossing) {
    return static_cast<int>((crossing - (int64_t{1} << 31) + ((int64_t{1} << 32) - 1)) >> 32);
}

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

// False when the centres of no rows y0 .. y1 - 1 lie in the triangle. `corners`, if given, gets
// the corners' indices from the top down.
bool startRows(const double xs[3], const double ys[3], int y0, int y1, TriangleRows* out,
               int* corners = nullptr) {
    // Corners from the top down.
    auto above = [&](int l, int r) { return ys[l] < ys[r] || (ys[l] == ys[r] && xs[l] < xs[r]); };
    int top = 0, mid = 1, low = 2;
    if (above(mid, top))
        std::swap(top, mid);
    if (above(low, mid))
        std::swap(mid, low);
    if (above(mid, top))
        std::swap(top, mid);
    if (corners) {
        corners[0] = top;
        corners[1] = mid;
        corners[2] = low;
    }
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
    return {firstPixelOf(l), firstPixelOf(r)};
}

// An edge of a triangle, or of several that share it, down the rows: the pixels from its
// crossing on are held by `weight` more triangles (fewer, for a negative weight).
struct EdgeRows {
    double ends[4];  // upper x, y, lower x, y
    int row, end;
    int64_t at, step;
    int weight;
};

// The three edges of a triangle started by startRows, those with rows: its left ones add it
// to the pixels from their crossings on, its right ones take it away. False when on some row
// the left crossing would lie right of the right one (a triangle thinner than the crossings'
// rounding), where counting would take away what the triangle never painted.
bool triangleEdges(const double xs[3], const double ys[3], const TriangleRows& rows,
                   const int* corners, EdgeRows* out, int* count) {
    const int top = corners[0], mid = corners[1], low = corners[2];
    const int longWeight = rows.longLeft ? 1 : -1;
    const int upperEnd = std::min(rows.lower, rows.end);
    auto longAt = [&](int row) { return rows.longAt + (row - rows.row) * rows.longStep; };
    auto ordered = [&](int64_t along, int64_t other) {
        return rows.longLeft ? along <= other : other <= along;
    };
    int n = 0;
    out[n++] = {{xs[top], ys[top], xs[low], ys[low]},
                rows.row,
                rows.end,
                rows.longAt,
                rows.longStep,
                longWeight};
    if (rows.row < upperEnd) {
        const int last = upperEnd - 1 - rows.row;
        if (!ordered(rows.longAt, rows.shortAt) ||
            !ordered(longAt(upperEnd - 1), rows.shortAt + last * rows.shortStep)) {
            return false;
        }
        out[n++] = {{xs[top], ys[top], xs[mid], ys[mid]},
                    rows.row,
                    upperEnd,
                    rows.shortAt,
                    rows.shortStep,
                    -longWeight};
    }
    if (rows.lower < rows.end) {
        const int last = rows.end - 1 - rows.lower;
        if (!ordered(longAt(rows.lower), rows.lowerAt) ||
            !ordered(longAt(rows.end - 1), rows.lowerAt + last * rows.lowerStep)) {
            return false;
        }
        out[n++] = {{xs[mid], ys[mid], xs[low], ys[low]},
                    rows.lower,
                    rows.end,
                    rows.lowerAt,
                    rows.lowerStep,
                    -longWeight};
    }
    *count = n;
    return true;
}

// Sums the weights of edges that are one (the same ends and rows, so the same crossings on
// every row) and drops those whose weights cancel: inside a mesh two neighbours share each
// edge, one adding where the other takes away, and only its outline is left to walk.
// Returns how many are left, first in `edges`.
size_t mergeEdges(EdgeRows* edges, size_t count) {
    size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    std::vector<int> table(slots, -1);
    auto bitsOf = [](double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    };
    size_t kept = 0;
    for (size_t k = 0; k < count; ++k) {
        const EdgeRows& e = edges[k];
        uint64_t h = static_cast<uint64_t>(e.row) * 0x9e3779b97f4a7c15ull;
        for (double v : e.ends)
            h = (h ^ bitsOf(v)) * 0xff51afd7ed558ccdull;
        size_t at = static_cast<size_t>(h ^ (h >> 32)) & (slots - 1);
        for (;; at = (at + 1) & (slots - 1)) {
            const int found = table[at];
            if (found < 0) {
                table[at] = static_cast<int>(kept);
                if (kept != k)
                    edges[kept] = e;
                ++kept;
                break;
            }
            EdgeRows& same = edges[static_cast<size_t>(found)];
            if (std::memcmp(same.ends, e.ends, sizeof e.ends) == 0 && same.row == e.row &&
                same.end == e.end) {
                same.weight += e.weight;
                break;
            }
        }
    }
    return static_cast<size_t>(
        std::remove_if(edges, edges + kept, [](const EdgeRows& e) { return e.weight == 0; }) -
        edges);
}

// The indices of `count` walks (each with its first row, `row`, in top .. bottom - 1) in the
// order of their first rows, counted out.
template <typename Walk>
std::vector<int> byFirstRow(const Walk* walks, size_t count, int top, int bottom) {
    std::vector<int> starts(static_cast<size_t>(bottom - top) + 1, 0);
    for (size_t k = 0; k < count; ++k)
        ++starts[static_cast<size_t>(walks[k].row - top) + 1];
    for (size_t r = 1; r < starts.size(); ++r)
        starts[r] += starts[r - 1];
    std::vector<int> order(count);
    for (size_t k = 0; k < count; ++k)
        order[static_cast<size_t>(starts[static_cast<size_t>(walks[k].row - top)]++)] =
            static_cast<int>(k);
    return order;
}

// Rows shorter than this go one pixel at a time: a group of eight costs about as much as four
// lone pixels.
constexpr int kShortestWide = 4;

#if defined(SPAN_PAINTER_WIDE)
// How eight samples meet the destination.
enum class WideRule { Over, OverFaded, Add, Tinted, TintedAdd };

// What the eight-wide loop reads: the picture and the steps of a row, whose samples all lie
// strictly inside the picture.
struct WideSpan {
    const uint32_t* bits;
    int32_t stride;
    int32_t ux, uy;
    uint32_t opacity;
    uint32_t tint;  // premultiplied colour and opacity, for the tinted rules
};

// The loop's vector constants, made once and hidden from the compiler's view: the loop has no
// registers to spare for them, and they are read from memory rather than built again from
// general registers for every group.
struct WideConstants {
    __m256i lowBytes, highBits, round, spread, flip, plusOne;
};

// Each 64-bit quarter of each constant, laid down in memory before the program runs.
constexpr long long kLowBytes = 0x00ff00ff00ff00ffLL, kHighBits = -0x7f7f7f7f7f7f7f80LL,
                    kRound = 0x0080008000800080LL, kSpread = 0x0101010101010101LL,
                    kFlip = 0x007f007f007f007fLL, kPlusOne = 0x0001000100010001LL;
alignas(32) constexpr WideConstants kWideConstants{{kLowBytes, kLowBytes, kLowBytes, kLowBytes},
                                                   {kHighBits, kHighBits, kHighBits, kHighBits},
                                                   {kRound, kRound, kRound, kRound},
                                                   {kSpread, kSpread, kSpread, kSpread},
                                                   {kFlip, kFlip, kFlip, kFlip},
                                                   {kPlusOne, kPlusOne, kPlusOne, kPlusOne}};

// The constants where the compiler cannot see their values: it reads them where they lie
// rather than building them, and a span's start builds nothing either.
inline const WideConstants& wideConstants() {
    const WideConstants* at = &kWideConstants;
    asm("" : "+r"(at));
    return *at;
}

// Two neighbouring texels as one 64-bit lane.
inline long long pairAt(const uint32_t* texels) {
    long long pair;
    std::memcpy(&pair, texels, sizeof pair);
    return pair;
}

// The eight 32-bit lanes of v, moved out two at a time: cheaper than one by one.
WIDE_TARGET inline void lanesOf(__m256i v, uint32_t* out) {
    const __m128i halves[2] = {_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)};
    for (int h = 0; h < 2; ++h) {
        const uint64_t pairs[2] = {static_cast<uint64_t>(_mm_cvtsi128_si64(halves[h])),
                                   static_cast<uint64_t>(_mm_extract_epi64(halves[h], 1))};
        for (int k = 0; k < 2; ++k) {
            out[h * 4 + k * 2] = static_cast<uint32_t>(pairs[k]);
            out[h * 4 + k * 2 + 1] = static_cast<uint32_t>(pairs[k] >> 32);
        }
    }
}

// A sample's four texels in one 128-bit lane: the pair at `offset` in the top row, then the
// pair below it; sample `a` in the low lane, `b` in the high.
WIDE_TARGET inline __m256i quadsAt(const uint32_t* top, const uint32_t* bottom,
                                   const uint32_t* offsets, int a, int b) {
    return _mm256_set_epi64x(pairAt(bottom + offsets[b]), pairAt(top + offsets[b]),
                             pairAt(bottom + offsets[a]), pairAt(top + offsets[a]));
}

// Each byte of x times its own channel's byte of m / 255, rounded: the even bytes (blue, red)
// by the 16-bit halves of `even`, the odd ones (green, alpha) by those of `odd` (each <= 255).
// (t + (t >> 8)) >> 8 of t = x * m + 128 is the high half of t * 257.
WIDE_TARGET inline __m256i mulChannels8(__m256i x, __m256i even, __m256i odd,
                                        const WideConstants& k) {
    const __m256i e = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, k.lowBytes), even), k.round),
        k.spread);
    const __m256i o = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), odd), k.round), k.spread);
    return _mm256_or_si256(e, _mm256_slli_epi16(o, 8));
}

// Each byte of x times the byte of a in the same 16-bit half / 255, rounded.
WIDE_TARGET inline __m256i mulPacked8(__m256i x, __m256i a, const WideConstants& k) {
    return mulChannels8(x, a, a, k);
}

// Two samples, one in each 128-bit lane as quadsAt lays them out, with their weights as
// weightBytes lays them out and the patterns picking this pair's. Each row's two texels go
// first (times 128 - dx and dx, summed in 16 bits), then the rows (times 128 - dy and dy, summed
// in 32 bits): exact sums, truncated once by 14 bits, as pixman's are. The texel bytes are taken
// less 128, as signed bytes, so that a weight of 128 fits the byte multiply; each channel comes
// back less 128 in a 32-bit lane.
WIDE_TARGET inline __m256i interpolateQuads(__m256i quads, __m256i weights, __m256i pickX,
                                            __m256i pickY, const WideConstants& k) {
    // Per channel, the top-left, top-right, bottom-left and bottom-right bytes side by side.
    const __m256i channels = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                              0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i texels = _mm256_xor_si256(_mm256_shuffle_epi8(quads, channels), k.highBits);
    // Each row less 128 * 128, both rows less 128 * 128 * 128: 128 after the shift, exactly.
    const __m256i rows = _mm256_maddubs_epi16(_mm256_shuffle_epi8(weights, pickX), texels);
    return _mm256_srai_epi32(_mm256_madd_epi16(rows, _mm256_shuffle_epi8(weights, pickY)), 14);
}

// Each sample's weights as bytes 128 - dx, dx, 128 - dy, dy of its 32-bit lane, from the 16.16
// coordinates on the texel grid: pixman's 7-bit fractions.
WIDE_TARGET inline __m256i weightBytes(__m256i xs, __m256i ys, const WideConstants& k) {
    const __m256i fractions =
        _mm256_srli_epi16(_mm256_blend_epi16(xs, _mm256_slli_epi32(ys, 16), 0xaa), 16 - 7);
    const __m256i twice = _mm256_or_si256(fractions, _mm256_slli_epi16(fractions, 8));
    // 128 - f is (f ^ 127) + 1 for 7-bit f.
    return _mm256_add_epi8(_mm256_xor_si256(twice, k.flip), k.plusOne);
}

// The pshufb patterns spreading sample `lane`'s (of each 128-bit half) x weights over its
// bytes, and its y weights over its 16-bit pairs.
WIDE_TARGET inline __m256i pickX(int lane) {
    const char a = static_cast<char>(lane * 4), b = static_cast<char>(lane * 4 + 1);
    return _mm256_setr_epi8(a, b, a, b, a, b, a, b, a, b, a, b, a, b, a, b, a, b, a, b, a, b, a, b,
                            a, b, a, b, a, b, a, b);
}
WIDE_TARGET inline __m256i pickY(int lane) {
    const char a = static_cast<char>(lane * 4 + 2), b = static_cast<char>(lane * 4 + 3), z = -1;
    return _mm256_setr_epi8(a, z, b, z, a, z, b, z, a, z, b, z, a, z, b, z, a, z, b, z, a, z, b, z,
                            a, z, b, z, a, z, b, z);
}

// A group of eight samples: their coordinates and what was read for them (the texel quads of
// bilinear sampling, or the nearest texels in the first).
struct WideGroup {
    __m256i xs, ys;
    __m256i texels[4];
};

// Reads the texels of group `g`, whose coordinates are set.
template <bool Bilinear>
WIDE_TARGET ALWAYS_INLINE void fetchGroup(const WideSpan& span, const uint32_t* top,
                                          const uint32_t* bottom, __m256i rowStep, WideGroup& g) {
    // The whole parts side by side in 16 bits, weighed 1 and stride: one multiply-add.
    const __m256i index =
        _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(g.xs, 16), g.ys, 0xaa), rowStep);
    if (Bilinear) {
        // Each sample's two texel pairs, 64 bits each, loaded one by one: faster here than
        // gathering single texels.
        uint32_t at[8];
        lanesOf(index, at);
        for (int j = 0; j < 4; ++j)
            g.texels[j] = quadsAt(top, bottom, at, j, j + 4);
    } else {
        g.texels[0] = _mm256_i32gather_epi32(reinterpret_cast<const int*>(span.bits), index, 4);
    }
}

// Sets the coordinates of the group at `done` of a row of `count` samples from x, y: stepped
// from the whole group before it, or for the first or a last partial group, from the row's
// start (with the last sample repeated past the end).
WIDE_TARGET ALWAYS_INLINE void placeGroup(const WideSpan& span, int32_t x, int32_t y, int count,
                                          int done, const WideGroup* before, const __m256i* step,
                                          WideGroup& g) {
    const int left = count - done;
    if (left >= 8 && before) {
        g.xs = _mm256_add_epi32(before->xs, step[0]);
        g.ys = _mm256_add_epi32(before->ys, step[1]);
        return;
    }
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i from = _mm256_min_epi32(lanes, _mm256_set1_epi32(std::min(left, 8) - 1));
    const uint32_t moved = static_cast<uint32_t>(done);
    g.xs = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(
                                static_cast<uint32_t>(x) + moved * static_cast<uint32_t>(span.ux))),
                            _mm256_mullo_epi32(from, _mm256_set1_epi32(span.ux)));
    g.ys = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(
                                static_cast<uint32_t>(y) + moved * static_cast<uint32_t>(span.uy))),
                            _mm256_mullo_epi32(from, _mm256_set1_epi32(span.uy)));
}

// Paints `count` pixels whose sample coordinates, 16.16 and already moved to the texel grid (a
// half texel back for bilinear, one unit back for nearest), start at x, y. A last group of fewer
// than eight repeats its last sample in the lanes past the end, so that every texel read lies
// inside the picture, and reads and writes only the pixels it has. Each group's texels are read
// while the one before is painted: whether a group is clear is then known well before its turn, and
// a wrong guess of the branch costs little.
template <bool Bilinear, WideRule R>
WIDE_TARGET void paintWide(const WideSpan& span, uint32_t* pixel, int count, int32_t x, int32_t y) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Steps of eight, wrapping as the scalar sums would not: every value reached is in range.
    const __m256i step[2] = {
        _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(span.ux) * 8u)),
        _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(span.uy) * 8u))};
    const __m256i rowStep = _mm256_set1_epi32(static_cast<int32_t>(
        (static_cast<uint32_t>(span.stride) << 16) | 1u));  // 1 and stride as 16-bit pairs
    const __m256i pick[8] = {pickX(0), pickY(0), pickX(1), pickY(1),
                             pickX(2), pickY(2), pickX(3), pickY(3)};
    const __m256i opacity = _mm256_set1_epi16(static_cast<int16_t>(span.opacity));
    const __m256i alphas =
        _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1,
                         7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    const __m256i tintEven = _mm256_set1_epi32(static_cast<int32_t>(span.tint & 0x00ff00ffu));
    const __m256i tintOdd = _mm256_set1_epi32(static_cast<int32_t>((span.tint >> 8) & 0x00ff00ffu));
    const WideConstants& k = wideConstants();
    // Held apart from `span`, which the stores to `pixel` might otherwise seem to change.
    const uint32_t* const top = span.bits;
    const uint32_t* const bottom = span.bits + span.stride;
    WideGroup next;
    placeGroup(span, x, y, count, 0, nullptr, step, next);
    fetchGroup<Bilinear>(span, top, bottom, rowStep, next);
    for (int done = 0; done < count; done += 8, pixel += 8) {
        const WideGroup g = next;
        if (done + 8 < count) {
            placeGroup(span, x, y, count, done + 8, &g, step, next);
            fetchGroup<Bilinear>(span, top, bottom, rowStep, next);
        }
        const int left = count - done;
        const bool whole = left >= 8;
        const __m256i tail =
            whole ? _mm256_setzero_si256() : _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lanes);
        __m256i source;
        if (Bilinear) {
            const __m256i any = _mm256_or_si256(_mm256_or_si256(g.texels[0], g.texels[1]),
                                                _mm256_or_si256(g.texels[2], g.texels[3]));
            if (_mm256_testz_si256(any, any))
                continue;  // every rule leaves the destination as it is
            const __m256i weights = weightBytes(g.xs, g.ys, k);
            // Samples 0 and 4, 1 and 5, ... back into their order: 0 1 2 3 | 4 5 6 7.
            const __m256i s01 =
                _mm256_packs_epi32(interpolateQuads(g.texels[0], weights, pick[0], pick[1], k),
                                   interpolateQuads(g.texels[1], weights, pick[2], pick[3], k));
            const __m256i s23 =
                _mm256_packs_epi32(interpolateQuads(g.texels[2], weights, pick[4], pick[5], k),
                                   interpolateQuads(g.texels[3], weights, pick[6], pick[7], k));
            source = _mm256_xor_si256(_mm256_packs_epi16(s01, s23), k.highBits);
        } else {
            source = g.texels[0];
        }
        if (!Bilinear && _mm256_testz_si256(source, source))
            continue;
        __m256i* at = reinterpret_cast<__m256i*>(pixel);
        int* partial = reinterpret_cast<int*>(pixel);
        const __m256i destination =
            whole ? _mm256_loadu_si256(at) : _mm256_maskload_epi32(partial, tail);
        if (R == WideRule::OverFaded)
            source = mulPacked8(source, opacity, k);
        __m256i out;
        if (R == WideRule::Add) {
            out = _mm256_adds_epu8(destination, mulPacked8(source, opacity, k));
        } else if (R == WideRule::Tinted || R == WideRule::TintedAdd) {
            // Removed by the picture's own coverage (none for added light), then the tinted
            // colour added.
            out = destination;
            if (R == WideRule::Tinted) {
                const __m256i cover = _mm256_mulhi_epu16(
                    _mm256_add_epi16(
                        _mm256_mullo_epi16(_mm256_shuffle_epi8(source, alphas), opacity), k.round),
                    k.spread);
                // 255 - c is c ^ 255 for c <= 255.
                out = mulPacked8(destination, _mm256_xor_si256(k.lowBytes, cover), k);
            }
            out = _mm256_adds_epu8(out, mulChannels8(source, tintEven, tintOdd, k));
        } else {
            // 255 - a is a ^ 255 for a byte a.
            const __m256i remain =
                _mm256_xor_si256(k.lowBytes, _mm256_shuffle_epi8(source, alphas));
            out = _mm256_adds_epu8(source, mulPacked8(destination, remain, k));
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
#if defined(SPAN_PAINTER_WIDE)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && vectorUnitsAllowed;
#else
    return false;
#endif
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
    // Coordinates and texel offsets inside the picture must fit the vector lanes, and the
    // whole parts of coordinates and the stride 16 bits.
    wide_ = vectorUnits() && picture_.bits && picture_.stride > 0 && picture_.width < 32768 &&
            picture_.height < 32768 && picture_.stride < 32768 &&
            int64_t{picture_.stride} * (picture_.height + 1) < (int64_t{1} << 29);
#endif
    // The sampling and the rule chosen once: the loop over a row's pixels tests neither.
    const bool pad = edges == Edges::Pad;
    const Functions chosen =
        bilinear ? (pad ? pickRule<true, true>(rule) : pickRule<true, false>(rule))
                 : (pad ? pickRule<false, true>(rule) : pickRule<false, false>(rule));
    paintPixels_ = chosen.pixels;
    paintTriangles_ = chosen.triangles;
    if (wide_)
        paintInside_ = chosen.inside;
    back_ = bilinear ? 0x8000 : 1;
    limitX_ = ((bilinear ? picture_.width - 1 : picture_.width) * int64_t{65536}) - 1;
    limitY_ = ((bilinear ? picture_.height - 1 : picture_.height) * int64_t{65536}) - 1;
}

template <bool Bilinear, bool Pad, SpanPainter::Rule R>
SpanPainter::Functions SpanPainter::functions() {
    return {&SpanPainter::paintPixels<Bilinear, Pad, R>,
            &SpanPainter::paintTrianglesAs<Bilinear, Pad, R>,
            &SpanPainter::paintInsideAs<Bilinear, R>};
}

template <bool Bilinear, SpanPainter::Rule R>
void SpanPainter::paintInsideAs(const SpanPainter& painter, uint32_t* pixel, int count, int64_t x,
                                int64_t y) {
    painter.paintInside<Bilinear, R>(pixel, count, x, y);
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

bool SpanPainter::samplesAgree(const pixman_transform_t& shared, const double xs[3],
                               const double ys[3], const double us[3], const double vs[3]) {
    // As triangleSampling refuses: no area in pixels or in texels.
    const double pixels = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0]);
    const double texels = (us[1] - us[0]) * (vs[2] - vs[0]) - (us[2] - us[0]) * (vs[1] - vs[0]);
    if (!std::isfinite(pixels) || !std::isfinite(texels) || std::fabs(pixels) < 1e-9 ||
        std::fabs(texels) < 1e-9) {
        return false;
    }
    // The triangle's own map takes each corner to its texel; the maps differ by an affine
    // function, so by most at one of the corners, and every centre the triangle holds lies
    // between them.
    //
    // Neighbours of one rigid piece have one exact map, but each comes of float corners (at
    // 1,000 pixels a float's step is 2^-14 of a pixel, 4 units here) and float texels, and a
    // map in 16.16 has its slopes rounded with its translation fitted at the pixel origin: the
    // slopes' rounding moves the samples of a triangle hundreds of pixels from there by up to
    // half a unit for each pixel of that distance. A rigid grid's triangles 500 pixels out lie
    // up to some 450 units from the first one's map, a mesh whose vertices are stored to a few
    // decimals up to some 4,000, and a bent or stretched mesh's neighbours texels apart
    // (65,536 and more). 512, a step of bilinear weights, joins the first and keeps the others
    // apart: a moved sample's weights are at most a step or so from its own.
    constexpr double kUnit = 65536;
    for (int k = 0; k < 3; ++k) {
        const double texel[2] = {us[k] * kUnit, vs[k] * kUnit};
        for (int row = 0; row < 2; ++row) {
            const pixman_fixed_t* m = shared.matrix[row];
            const double apart = m[0] * xs[k] + m[1] * ys[k] + m[2] - texel[row];
            if (!(std::fabs(apart) <= kAgreement))
                return false;
        }
    }
    return true;
}

bool SpanPainter::fittedAt(const pixman_transform_t& map, double x, double y, double u, double v,
                           pixman_transform_t* out) {
    *out = map;
    const double to[2] = {u, v};
    for (int row = 0; row < 2; ++row) {
        const pixman_fixed_t* m = map.matrix[row];
        const double t = to[row] * 65536.0 - (m[0] * x + m[1] * y);
        if (!(t >= -32767.0 * 65536.0 && t <= 32767.0 * 65536.0))
            return false;
        out->matrix[row][2] = static_cast<pixman_fixed_t>(floorToInt64(t + 0.5));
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
    const uint32_t tl = texel<Pad>(x, y), tr = texel<Pad>(x + 1, y);
    const uint32_t bl = texel<Pad>(x, y + 1), br = texel<Pad>(x + 1, y + 1);
    // A picture's rim is mostly clear, and the samples past it always are.
    if ((tl | tr | bl | br) == 0)
        return 0;
    return interpolate(tl, tr, bl, br, dx, dy);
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
        paintWide<Bilinear, WideRule::Over>(span, pixel, count, x32, y32);
    } else if (R == Rule::OverFaded) {
        paintWide<Bilinear, WideRule::OverFaded>(span, pixel, count, x32, y32);
    } else if (R == Rule::Add) {
        paintWide<Bilinear, WideRule::Add>(span, pixel, count, x32, y32);
    } else if (R == Rule::Tinted) {
        paintWide<Bilinear, WideRule::Tinted>(span, pixel, count, x32, y32);
    } else {
        paintWide<Bilinear, WideRule::TintedAdd>(span, pixel, count, x32, y32);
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
    // each row is widened by a pixel and the samples themselves decide at its ends, so that the
    // bounds may be stepped from row to row rather than found again.
    const double limits[2][2] = {{-0.5, picture_.width + 0.5}, {-0.5, picture_.height + 0.5}};
    struct Bound {
        bool flat;       // the coordinate keeps along the row
        double at;       // the coordinate at the centre of pixel x0 of the row
        double down;     // its change from row to row
        double inverse;  // pixels per unit of the coordinate along the row
    };
    Bound bounds[2];
    for (int k = 0; k < 2; ++k) {
        const pixman_fixed_t* m = transform_.matrix[k];
        bounds[k] = {m[0] == 0, (m[0] * (x0 + 0.5) + m[1] * (y0 + 0.5) + m[2]) / 65536.0,
                     m[1] / 65536.0, m[0] == 0 ? 0.0 : 65536.0 / m[0]};
    }
    for (int y = y0; y < y1; ++y) {
        double lo = x0, hi = x1;
        for (int k = 0; k < 2; ++k) {
            const Bound& bound = bounds[k];
            const double at = bound.at + (y - y0) * bound.down;
            if (bound.flat) {
                if (!(at > limits[k][0] && at < limits[k][1]))
                    hi = lo;
                continue;
            }
            double a = x0 + (limits[k][0] - at) * bound.inverse;
            double b = x0 + (limits[k][1] - at) * bound.inverse;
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

void SpanPainter::paintHulls(const PictureHulls& hulls, int x0, int y0, int x1, int y1) const {
    // Pixel x, y samples texel point (m00 x + m01 y + centreX_, m10 x + m11 y + centreY_) / 65536
    // exactly: the hulls' corners are taken back through that map to pixels.
    const double a = transform_.matrix[0][0] / 65536.0, b = transform_.matrix[0][1] / 65536.0;
    const double c = transform_.matrix[1][0] / 65536.0, d = transform_.matrix[1][1] / 65536.0;
    const double det = a * d - b * c;
    if (!(std::fabs(det) > 1e-9)) {
        paintReach(x0, y0, x1, y1);
        return;
    }
    const double u0 = centreX_ / 65536.0, v0 = centreY_ / 65536.0;
    const int count = hulls.count();
    const double inverse = 1 / det;
    std::vector<PictureHulls::Point> pixels(static_cast<size_t>(hulls.cornerTotal()));
    for (int k = 0, at = 0; k < count; ++k)
        for (int i = 0, n = hulls.cornerCount(k); i < n; ++i, ++at) {
            const double u = hulls.corners(k)[i].x - u0, v = hulls.corners(k)[i].y - v0;
            pixels[static_cast<size_t>(at)] = {(d * u - b * v) * inverse,
                                               (a * v - c * u) * inverse};
        }
    // Corners this far out come of a map near to flat: its reach goes the general way, and the
    // crossings below stay well inside 32.32 fixed point.
    constexpr double kReach = 1 << 20;
    for (const PictureHulls::Point& p : pixels) {
        if (!(std::fabs(p.x) < kReach && std::fabs(p.y) < kReach)) {
            paintReach(x0, y0, x1, y1);
            return;
        }
    }
    auto fixed = [](double v) { return floorToInt64(v * 4294967296.0); };
    // Each hull's rows, its spans on them found first, a hull at a time: the walk down its
    // sides steps from row to row in a tight loop, and only the rows' joining goes row by row.
    struct Walk {
        int top, bottom;  // rows
        int hull, from;   // which hull, and where its corners start in `pixels`
        int peak;         // its top corner
    };
    Walk walks[PictureHulls::kMostHulls];
    int walking = 0, first = y1, last = y0;
    for (int k = 0, from = 0; k < count; from += hulls.cornerCount(k++)) {
        const PictureHulls::Point* corners = pixels.data() + from;
        const int n = hulls.cornerCount(k);
        int top = 0;
        double low = -HUGE_VAL;
        for (int i = 0; i < n; ++i) {
            if (corners[i].y < corners[top].y)
                top = i;
            low = std::max(low, corners[i].y);
        }
        const double high = corners[top].y;
        if (!(high < y1 && low >= y0))
            continue;
        Walk& w = walks[walking++];
        w.top = std::max(y0, ceilToInt(std::max(high, y0 - 1.0)));
        w.bottom = std::min(y1 - 1, static_cast<int>(floorToInt64(std::min(low, y1 + 0.0))));
        w.hull = k;
        w.from = from;
        w.peak = top;
        first = std::min(first, w.top);
        last = std::max(last, w.bottom);
    }
    if (last < first)
        return;
    // The spans row by row, a slot for each walk on every row: the rows are read in order as
    // they are painted, each from lines next to the row before's.
    const size_t slots = static_cast<size_t>(walking);
    // A walk's slots outside its rows are never read: they are left as they come.
    const std::unique_ptr<Span[]> spans(new Span[static_cast<size_t>(last - first + 1) * slots]);
    std::vector<int64_t> sides;
    for (int k = 0; k < walking; ++k) {
        const Walk& w = walks[k];
        if (w.bottom < w.top)
            continue;
        const PictureHulls::Point* corners = pixels.data() + w.from;
        const int n = hulls.cornerCount(w.hull);
        const int top = w.peak;
        const int rows = w.bottom - w.top + 1;
        sides.resize(2 * static_cast<size_t>(rows));
        // Each side's crossing of each row in 32.32 fixed point, from the top corner down,
        // forwards and backwards round the hull: an edge holds the rows down to its lower
        // corner, its crossing found at the first and stepped on (the hulls reach well past
        // what the steps' rounding could lose). A level edge lies on its row, the top one: both
        // its ends count there.
        int64_t level[2];
        for (int s = 0; s < 2; ++s) {
            int64_t* xs = sides.data() + s * static_cast<size_t>(rows);
            const int step = s == 0 ? 1 : n - 1;
            level[s] = INT64_MAX;
            for (int at = top, y = w.top; y <= w.bottom;) {
                const int next = (at + step) % n;
                const PictureHulls::Point& p = corners[at];
                const PictureHulls::Point& q = corners[next];
                at = next;
                if (q.y < y)
                    continue;
                if (!(q.y > p.y)) {
                    xs[y - w.top] = fixed(p.x);
                    level[s] = fixed(q.x);
                    ++y;
                    continue;
                }
                const int end =
                    std::min(w.bottom, static_cast<int>(floorToInt64(std::min(q.y, y1 + 0.0))));
                int64_t x = fixed(p.x + (q.x - p.x) * ((y - p.y) / (q.y - p.y)));
                // A step steeper than the corners' reach belongs to an edge less than a row
                // high, which takes none.
                const int64_t by =
                    fixed(std::clamp((q.x - p.x) / (q.y - p.y), -2.0 * kReach, 2.0 * kReach));
                for (; y <= end; ++y, x += by)
                    xs[y - w.top] = x;
            }
        }
        Span* out = spans.get() + static_cast<size_t>(w.top - first) * slots + k;
        int64_t* forwards = sides.data();
        int64_t* backwards = forwards + rows;
        for (int64_t x : level) {
            if (x != INT64_MAX) {
                const int64_t lo = std::min({forwards[0], backwards[0], x});
                backwards[0] = std::max({forwards[0], backwards[0], x});
                forwards[0] = lo;
            }
        }
        // The first pixel not left of the row's first crossing, and the last not right of its
        // second, held to x0 - 1 .. x1.
        const int64_t lowest = fixed(x0 - 1.0), highest = fixed(x1);
        for (int r = 0; r < rows; ++r) {
            const int64_t lo = std::max(std::min(forwards[r], backwards[r]), lowest);
            const int64_t hi = std::min(std::max(forwards[r], backwards[r]), highest);
            const int left = static_cast<int>((lo + ((int64_t{1} << 32) - 1)) >> 32);
            const int right = static_cast<int>(hi >> 32) + 1;
            out[static_cast<size_t>(r) * slots] = {std::max(x0, left), std::min(x1, right)};
        }
    }
    // Spans parted by fewer pixels than this go as one: the gap's reads cost less than another
    // start and a part-filled group.
    constexpr int kJoinGap = 8;
    // A row's spans run on to a whole group of eight (below): the pixels taken on must stay
    // short of the next spans.
    static_assert(kJoinGap >= 7, "spans run on by up to seven pixels");
    // The walks whose rows have begun, in the order of their spans on the row before: from row
    // to row that order barely changes, and sorting a row's spans into it costs next to nothing.
    int byTop[PictureHulls::kMostHulls];
    for (int k = 0; k < walking; ++k) {
        int at = k;
        for (; at > 0 && walks[byTop[at - 1]].top > walks[k].top; --at)
            byTop[at] = byTop[at - 1];
        byTop[at] = k;
    }
    int active[PictureHulls::kMostHulls];
    int activeCount = 0, entered = 0;
    for (int y = first; y <= last; ++y) {
        for (; entered < walking && walks[byTop[entered]].top <= y; ++entered)
            active[activeCount++] = byTop[entered];
        Span row[PictureHulls::kMostHulls];
        int found = 0;
        for (int i = 0; i < activeCount; ++i) {
            const int k = active[i];
            const Walk& w = walks[k];
            if (y > w.bottom)
                continue;  // done with: it leaves the list
            const Span span = spans[static_cast<size_t>(y - first) * slots + k];
            int at = found++;
            for (; at > 0 && row[at - 1].left > span.left; --at) {
                row[at] = row[at - 1];
                active[at] = active[at - 1];
            }
            row[at] = span;
            active[at] = k;
        }
        activeCount = found;
        for (int k = 0; k < found;) {
            if (row[k].left >= row[k].right) {
                ++k;
                continue;
            }
            int right = row[k].right;
            int next = k + 1;
            for (; next < found && row[next].left <= right + kJoinGap; ++next) {
                if (row[next].left < row[next].right)
                    right = std::max(right, row[next].right);
            }
            // On past the spans' right end to a whole group, short of the next spans: those
            // pixels lie outside every hull, and a part-filled group costs more than a whole.
            const int left = row[k].left;
            const int whole = left + (((right - left) + 7) & ~7);
            paintHullRow(y, left, std::min(whole, x1));
            k = next;
        }
    }
}

void SpanPainter::paintHullRow(int y, int x0, int x1) const {
    // Most rows' samples lie inside the picture: those go straight to the groups of eight.
    const int count = x1 - x0;
    const int64_t ux = transform_.matrix[0][0], uy = transform_.matrix[1][0];
    const int64_t x = ux * x0 + int64_t{transform_.matrix[0][1]} * y + centreX_ - back_;
    const int64_t v = uy * x0 + int64_t{transform_.matrix[1][1]} * y + centreY_ - back_;
    const int64_t endX = x + (count - 1) * ux, endY = v + (count - 1) * uy;
    auto inside = [](int64_t at, int64_t limit) { return at >= 0 && at <= limit; };
    if (paintInside_ && count >= kShortestWide && inside(x, limitX_) && inside(endX, limitX_) &&
        inside(v, limitY_) && inside(endY, limitY_)) {
        paintInside_(*this, targetBits_ + static_cast<int64_t>(y) * targetStride_ + x0, count, x,
                     v);
        return;
    }
    paintRow(y, x0, x1);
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
bool SpanPainter::paintByEdges(const Triangle* triangles, int count, int x0, int y0, int x1,
                               int y1) const {
    // Left as they are made: only those found are read.
    std::unique_ptr<EdgeRows[]> edges(new EdgeRows[3 * static_cast<size_t>(count)]);
    size_t found = 0;
    int top = y1, bottom = y0;
    for (int k = 0; k < count; ++k) {
        TriangleRows rows;
        int corners[3];
        if (!startRows(triangles[k].xs, triangles[k].ys, y0, y1, &rows, corners))
            continue;
        int n = 0;
        if (!triangleEdges(triangles[k].xs, triangles[k].ys, rows, corners, &edges[found], &n))
            return false;
        found += static_cast<size_t>(n);
        top = std::min(top, rows.row);
        bottom = std::max(bottom, rows.end);
    }
    const size_t walked = mergeEdges(edges.get(), found);
    if (walked == 0)
        return true;
    // The edges by their first row (counted out), then down the rows with those that cross the
    // row, kept in x order: a mesh's outline keeps its order from row to row, so that putting
    // it in order again is mostly a pass that moves nothing.
    const std::vector<int> order = byFirstRow(edges.get(), walked, top, bottom);
    const int64_t m00 = transform_.matrix[0][0], m01 = transform_.matrix[0][1];
    const int64_t m10 = transform_.matrix[1][0], m11 = transform_.matrix[1][1];
    uint32_t* line = targetBits_ + static_cast<int64_t>(top) * targetStride_;
    auto paint = [&](int y, int left, int right) ALWAYS_INLINE_LAMBDA {
        if (right > left) {
            paintSpan<Bilinear, Pad, R>(line + left, right - left, m00 * left + m01 * y + centreX_,
                                        m10 * left + m11 * y + centreY_);
        }
    };
    struct Held {
        int edge;
        int pixel;  // the first pixel at or right of its crossing on the row, held to x0 .. x1
    };
    std::vector<Held> held;
    // Where the pixels held by at least d + 1 triangles began, for each d below the count.
    std::vector<int> from(static_cast<size_t>(count) + 1, x0);
    size_t next = 0;
    for (int y = top; y < bottom; ++y, line += targetStride_) {
        for (; next < order.size() && edges[static_cast<size_t>(order[next])].row == y; ++next)
            held.push_back({order[next], x0});
        size_t kept = 0;
        for (size_t k = 0; k < held.size(); ++k) {
            EdgeRows& e = edges[static_cast<size_t>(held[k].edge)];
            if (y >= e.end)
                continue;
            const Held now{held[k].edge, std::clamp(firstPixelOf(e.at), x0, x1)};
            e.at += e.step;
            size_t at = kept++;
            for (; at > 0 && held[at - 1].pixel > now.pixel; --at)
                held[at] = held[at - 1];
            held[at] = now;
        }
        held.resize(kept);
        // Each pixel is painted once for each triangle that holds it, the same map each time:
        // as long runs as the counts allow, in any order.
        int depth = 0;
        for (size_t k = 0; k < held.size();) {
            const int pixel = held[k].pixel;
            int after = depth;
            for (; k < held.size() && held[k].pixel == pixel; ++k)
                after += edges[static_cast<size_t>(held[k].edge)].weight;
            after = std::clamp(after, 0, count);  // (it always is: no triangle is held less)
            for (int d = depth; d < after; ++d)
                from[static_cast<size_t>(d)] = pixel;
            for (int d = after; d < depth; ++d)
                paint(y, from[static_cast<size_t>(d)], pixel);
            depth = after;
        }
    }
    return true;
}

template <bool Bilinear, bool Pad, SpanPainter::Rule R>
void SpanPainter::paintTrianglesAs(const SpanPainter& painter, const Triangle* triangles, int count,
                                   int x0, int y0, int x1, int y1) {
    // A few triangles walk on the stack; a mesh's many in one allocation for the call, or, where
    // they can be, as their outline.
    constexpr int kOnStack = 8;
    if (count > kOnStack &&
        painter.paintByEdges<Bilinear, Pad, R>(triangles, count, x0, y0, x1, y1))
        return;
    TriangleRows onStack[kOnStack];
    std::vector<TriangleRows> many;
    TriangleRows* rows = onStack;
    if (count > kOnStack) {
        many.resize(static_cast<size_t>(count));
        rows = many.data();
    }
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
    if (walking == 0)
        return;
    // The triangles by their first row (counted out), then down the rows with those that hold
    // the row: each adds its span, kept in x order. Neighbours' spans keep their order from row
    // to row, so that putting them in order again is mostly a pass that moves nothing.
    const std::vector<int> order = byFirstRow(rows, static_cast<size_t>(walking), top, bottom);
    struct Held {
        int triangle;
        int left, right;  // the row's span, clipped; empty where right <= left
    };
    std::vector<Held> held;
    held.reserve(static_cast<size_t>(walking));
    size_t next = 0;
    for (int y = top; y < bottom; ++y, line += stride) {
        for (; next < order.size() && rows[order[next]].row == y; ++next)
            held.push_back({order[next], 0, 0});
        // Those past their last row go; the others move down to fill their places.
        size_t kept = 0;
        for (size_t k = 0; k < held.size(); ++k) {
            TriangleRows& walk = rows[held[k].triangle];
            if (y >= walk.end)
                continue;
            const Span span = nextSpan(&walk);
            const Held now{held[k].triangle, std::max(x0, span.left), std::min(x1, span.right)};
            size_t at = kept++;
            for (; at > 0 && held[at - 1].left > now.left; --at)
                held[at] = held[at - 1];
            held[at] = now;
        }
        held.resize(kept);
        // The triangles share one map, so a pixel two of them hold is painted twice alike
        // whatever their order: only spans that meet join.
        int left = 0, right = 0;
        for (const Held& h : held) {
            if (h.right <= h.left)
                continue;
            if (h.left != right) {
                paint(y, left, right);
                left = h.left;
            }
            right = h.right;
        }
        paint(y, left, right);
    }
}

}  // namespace eng
