// AVX2 variant of the CLAHE block blend: eight samples a step.
// Compiled with -mavx2; called only where the processor has AVX2.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "enhance/temporal/clahe.h"

namespace ov {

namespace {

// (n + 0.5) x fl(1 / area) in single precision stays within 3.1e-5 of (n + 0.5) / area for
// n <= 255 x area, and that quotient lies at least 0.5 / area from an integer: truncation gives
// floor(n / area) exactly for areas up to 8192 (3.1e-5 < 0.5 / 8192 = 6.1e-5).
constexpr int kFloatQuotientMaxArea = 8192;
// xInv x L + x x R <= 255 x subX must fit the 16-bit lanes.
constexpr int kSixteenBitMaxWidth = 256;

}  // namespace

void ClaheInterpolateLevelsAvx2(u8* block, int step, const u8* lu, const u8* ru, const u8* lb, const u8* rb,
                                int subX, int subY) {
    const int area = subX * subY;
    if (area == 0) return;
    if (area > kFloatQuotientMaxArea || subX > kSixteenBitMaxWidth || subX < 8) {
        ClaheInterpolateLevels(block, step, lu, ru, lb, rb, subX, subY);
        return;
    }
    // The four mappings of a level side by side in one word (LU, RU, LB, RB from the low byte):
    // one load a sample instead of four.
    alignas(32) uint32_t packed[256];
    for (int i = 0; i < 256; i += 16) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lu + i));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ru + i));
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lb + i));
        const __m128i ro = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rb + i));
        const __m128i upperLo = _mm_unpacklo_epi8(l, r), upperHi = _mm_unpackhi_epi8(l, r);
        const __m128i lowerLo = _mm_unpacklo_epi8(lo, ro), lowerHi = _mm_unpackhi_epi8(lo, ro);
        auto* out = reinterpret_cast<__m128i*>(packed + i);
        _mm_store_si128(out + 0, _mm_unpacklo_epi16(upperLo, lowerLo));
        _mm_store_si128(out + 1, _mm_unpackhi_epi16(upperLo, lowerLo));
        _mm_store_si128(out + 2, _mm_unpacklo_epi16(upperHi, lowerHi));
        _mm_store_si128(out + 3, _mm_unpackhi_epi16(upperHi, lowerHi));
    }

    const __m256 rcp = _mm256_set1_ps(1.0f / static_cast<float>(area));
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i vSubX = _mm256_set1_epi32(subX);
    // The last group of eight overlaps the one before when subX is not a multiple of 8; it
    // reads the samples kept aside before the row was written, so the overlap comes out the same.
    const int lastGroup = subX - 8;
    for (int y = 0; y < subY; ++y) {
        u8* row = block + static_cast<ptrdiff_t>(y) * step;
        const __m256i yInv = _mm256_set1_epi32(subY - y);
        const __m256i yw = _mm256_set1_epi32(y);
        u8 kept[8];
        for (int k = 0; k < 8; ++k) kept[k] = row[lastGroup + k];
        for (int x = 0;; x += 8) {
            if (x > lastGroup) x = lastGroup;
            const u8* s = x == lastGroup ? kept : row + x;
            const __m256i p = _mm256_setr_epi32(
                static_cast<int>(packed[s[0]]), static_cast<int>(packed[s[1]]), static_cast<int>(packed[s[2]]),
                static_cast<int>(packed[s[3]]), static_cast<int>(packed[s[4]]), static_cast<int>(packed[s[5]]),
                static_cast<int>(packed[s[6]]), static_cast<int>(packed[s[7]]));
            // 16-bit pairs (LU, LB) and (RU, RB) in every lane.
            const __m256i left = _mm256_and_si256(p, lowBytes);
            const __m256i right = _mm256_and_si256(_mm256_srli_epi16(p, 8), lowBytes);
            const __m256i xw = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
            const __m256i xInv = _mm256_sub_epi32(vSubX, xw);
            // xInv x L + x x R for the upper and the lower row of regions, in 16-bit halves.
            const __m256i rows16 = _mm256_add_epi16(_mm256_mullo_epi16(left, _mm256_or_si256(xInv, _mm256_slli_epi32(xInv, 16))),
                                                    _mm256_mullo_epi16(right, _mm256_or_si256(xw, _mm256_slli_epi32(xw, 16))));
            const __m256i upper = _mm256_and_si256(rows16, _mm256_set1_epi32(0xFFFF));
            const __m256i lower = _mm256_srli_epi32(rows16, 16);
            const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(upper, yInv), _mm256_mullo_epi32(lower, yw));
            const __m256 quotient = _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(sum), half), rcp);
            const __m256i q = _mm256_cvttps_epi32(quotient);
            const __m128i q16 = _mm_packus_epi32(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(q16, q16));
            if (x == lastGroup) break;
        }
    }
}

}  // namespace ov
