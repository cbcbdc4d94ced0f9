#include "framework/managers/LumoDrawClearManager.h"

#include <atomic>

// Thirty-two channels at a time with AVX2 where the processor has it, chosen when the program
// runs.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define DRAW_CLEAR_WIDE 1
#include <immintrin.h>
#endif

namespace {

std::atomic<bool> vectorUnitsAllowed{true};

#if defined(DRAW_CLEAR_WIDE)
#define WIDE_TARGET __attribute__((target("avx2")))

// (6 c + 4 b) / 10 is (3 c + 2 b) / 5: each current channel beside its brush channel, the
// pair weighed in one multiply-add, and the division by 5 a high multiply by 13108, exact up to
// 5 x 255.
WIDE_TARGET inline __m256i clearStep(__m256i c, __m256i b) {
    const __m256i weights = _mm256_set1_epi16(0x0203);  // 3 for the current byte, 2 for the brush
    const __m256i fifth = _mm256_set1_epi16(13108);
    const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(c, b), weights);
    const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(c, b), weights);
    return _mm256_packus_epi16(_mm256_mulhi_epu16(lo, fifth), _mm256_mulhi_epu16(hi, fifth));
}

WIDE_TARGET inline __m128i clearStep(__m128i c, __m128i b) {
    const __m128i weights = _mm_set1_epi16(0x0203);
    const __m128i fifth = _mm_set1_epi16(13108);
    const __m128i lo = _mm_maddubs_epi16(_mm_unpacklo_epi8(c, b), weights);
    const __m128i hi = _mm_maddubs_epi16(_mm_unpackhi_epi8(c, b), weights);
    return _mm_packus_epi16(_mm_mulhi_epu16(lo, fifth), _mm_mulhi_epu16(hi, fifth));
}

WIDE_TARGET inline __m256i load(const uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

WIDE_TARGET inline __m128i load16(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Steps `channels` channels, a multiple of 4, in groups of 32 (or 16 for a short run); the
// last group, which may overlap the one before, is worked out from the channels as they were
// and stored last. Returns the channels done: all, or none for a run under four pixels.
WIDE_TARGET int clearWide(uint8_t* current, const uint8_t* brush, int channels) {
    if (channels < 32) {
        if (channels < 16)
            return 0;
        const int last = channels - 16;
        const __m128i first = clearStep(load16(current), load16(brush));
        const __m128i tail = clearStep(load16(current + last), load16(brush + last));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(current), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(current + last), tail);
        return channels;
    }
    const int last = channels - 32;
    const __m256i tail = clearStep(load(current + last), load(brush + last));
    for (int i = 0; i < last; i += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(current + i),
                            clearStep(load(current + i), load(brush + i)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(current + last), tail);
    return channels;
}
#endif

}  // namespace

void LumoDrawClearManager::drawClearData() {
    // Every pass of a pixel is the same step toward the same brush pixel, so a pixel reached
    // by n stamps takes n steps in any order.
    forEachRowRun(false, [](uint8_t* current, const uint8_t* brush, int count, int passes) {
        for (int p = 0; p < passes; ++p)
            drawClearImage(current, brush, count);
    });
}

void LumoDrawClearManager::drawClearImage(uint8_t* current, const uint8_t* brush, int count) {
    int i = 0;
#if defined(DRAW_CLEAR_WIDE)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && vectorUnitsAllowed)
        i = clearWide(current, brush, count * 4);
#endif
    // 0.6 c + 0.4 b truncated, in single precision as the rule reads, equals (6 c + 4 b) / 10
    // in whole numbers for every pair of channel values; the division by a constant compiles
    // to a multiply, and the loop to vector code. The base and the brush are different
    // pictures, so the run's bytes do not overlap.
    uint8_t* __restrict out = current;
    const uint8_t* __restrict in = brush;
    for (; i < count * 4; ++i)
        out[i] = static_cast<uint8_t>((out[i] * 6u + in[i] * 4u) / 10u);
}

void LumoDrawClearManager::setVectorUnits(bool allowed) {
    vectorUnitsAllowed = allowed;
}
