// AVX2 variant of the running average of one row: 32 samples a step, in one pass over the row
// and its accumulator. Compiled with -mavx2; called only where the processor has AVX2.
#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "enhance/temporal/temporal_filter.h"

namespace ov {

namespace {

// Rounded back as FloatToPlane's mode 1 does: values >= 255 give 255, others above 0 the
// nearest integer with halves to even, the rest and NaN 0.
inline u8 RoundOne(float v) {
    if (v >= 255.0f) return 255;
    if (v > 0.0f) return static_cast<u8>(std::nearbyint(v));
    return 0;
}

}  // namespace

void AverageRowAvx2(u8* samples, float* acc, int n, float weight) {
    const __m256 w = _mm256_set1_ps(weight);
    const __m256 top = _mm256_set1_ps(255.0f);
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        __m256i rounded[4];
        for (int k = 0; k < 4; ++k) {
            const __m256 s = _mm256_cvtepi32_ps(
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + x + 8 * k))));
            __m256 a = _mm256_loadu_ps(acc + x + 8 * k);
            // acc + w (s - acc), in this order and without a fused multiply-add, as the reference.
            a = _mm256_add_ps(a, _mm256_mul_ps(w, _mm256_sub_ps(s, a)));
            _mm256_storeu_ps(acc + x + 8 * k, a);
            // The conversion rounds to nearest, halves to even (the default rounding mode); the
            // minimum keeps it below 2^31, and NaN (taken from the second operand) converts to
            // INT_MIN, which the saturating packs turn into 0 like any negative value.
            rounded[k] = _mm256_cvtps_epi32(_mm256_min_ps(top, a));
        }
        // The packs interleave the lanes; the permute restores the order of the 32 samples.
        const __m256i words01 = _mm256_packs_epi32(rounded[0], rounded[1]);
        const __m256i words23 = _mm256_packs_epi32(rounded[2], rounded[3]);
        const __m256i bytes = _mm256_packus_epi16(words01, words23);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples + x),
                            _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
    }
    for (; x < n; ++x) {
        acc[x] = acc[x] + weight * (static_cast<float>(samples[x]) - acc[x]);
        samples[x] = RoundOne(acc[x]);
    }
}

}  // namespace ov
