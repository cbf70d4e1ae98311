// AVX2 passes of the two-tap (linear) resize; compiled with -mavx2 for this file only, called
// only when the processor has AVX2. They compute exactly the integers of the scalar passes:
// sixteen results per 16-bit multiplication instead of eight (or six) per 32-bit one.
#include <immintrin.h>

#include "enhance/primitives/resize_kernels.h"

namespace ov::resize {
namespace {

constexpr int kOne = 1 << kWeightBits;
constexpr int kAhead = 2048;

inline __m256i LoadWindows(const unsigned char* row, const int32_t* start) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(row + start[1]),
                               reinterpret_cast<const __m128i*>(row + start[0]));
}

template <bool kTwoWindows>
void HPassLinear(const unsigned char* row, const LinearPlan& plan, int16_t* out) {
    // Byte pairs (64, 0) and (-64, 64) as multiply-add factors of taps 0 and 1.
    const __m256i firstTimes64 = _mm256_set1_epi16(64);
    const __m256i differenceTimes64 = _mm256_set1_epi16(static_cast<int16_t>((64 << 8) | 0xC0));
    // Locals, so that the stores to out cannot be taken to change the plan.
    const int chunks = plan.chunks;
    const int32_t* first = plan.first.data();
    const int32_t* window = plan.window.data();
    const auto* pick = reinterpret_cast<const __m256i*>(plan.shuffle.data());
    const auto* weight = reinterpret_cast<const __m256i*>(plan.weight.data());
    for (int c = 0; c < chunks; ++c, window += 4) {
        _mm_prefetch(reinterpret_cast<const char*>(row + window[3] + kAhead), _MM_HINT_T0);
        // Bytes 2e and 2e + 1 of a lane: taps 0 and 1 of its element e.
        __m256i taps = _mm256_shuffle_epi8(LoadWindows(row, window), _mm256_loadu_si256(pick + 2 * c));
        if (kTwoWindows)
            taps = _mm256_or_si256(
                taps, _mm256_shuffle_epi8(LoadWindows(row, window + 2), _mm256_loadu_si256(pick + 2 * c + 1)));
        // 64 s0 and 64 (s1 - s0), both exact in 16 bits; then (64 d x 2 w1 + 2^14) >> 15 is
        // (d w1 + 128) >> 8.
        const __m256i base = _mm256_maddubs_epi16(taps, firstTimes64);
        const __m256i d = _mm256_maddubs_epi16(taps, differenceTimes64);
        const __m256i r = _mm256_add_epi16(base, _mm256_mulhrs_epi16(d, _mm256_loadu_si256(weight + c)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + first[c]), r);
    }
}

inline unsigned char VerticalOne(int16_t r0, int16_t r1, int w1) {
    const int32_t sum = (r0 * (kOne - w1) + r1 * w1 + (1 << (kOutShift - 1))) >> kOutShift;
    return static_cast<unsigned char>(sum < 0 ? 0 : (sum > 255 ? 255 : sum));
}

}  // namespace

void HPassLinearAvx2(const unsigned char* row, const LinearPlan& plan, int16_t* out) {
    if (plan.twoWindows)
        HPassLinear<true>(row, plan, out);
    else
        HPassLinear<false>(row, plan, out);
}

void VPassLinearAvx2(const int16_t* r0, const int16_t* r1, int w1, int count, unsigned char* out) {
    // The result is (b x 16384 + (o - b) w + 2^19) >> 20 = (b + 32 + ((o - b) w >> 14)) >> 6 from
    // a base row b, the other row o and the other's weight w; the high half of 2 (o - b) x 2w
    // is (o - b) w >> 14 exactly while 2w fits 16 bits, so a whole weight moves to the base.
    const int16_t* base = r0;
    const int16_t* other = r1;
    int w = w1;
    if (w1 >= kOne) {
        base = r1;
        other = r0;
        w = kOne - w1;
    }
    const __m256i twoW = _mm256_set1_epi16(static_cast<int16_t>(2 * w));
    const __m256i round = _mm256_set1_epi16(1 << (kOutShift - kWeightBits - 1));
    const auto vertical = [&](int k) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + k));
        const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(other + k));
        // |o - b| <= 16320, so 2 (o - b) fits 16 bits.
        const __m256i d = _mm256_sub_epi16(o, b);
        const __m256i step = _mm256_mulhi_epi16(_mm256_add_epi16(d, d), twoW);
        return _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(b, round), step), kOutShift - kWeightBits);
    };
    int k = 0;
    for (; k + 32 <= count; k += 32) {
        // Saturating pack clamps to 0..255; the permute undoes its lane interleave.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(vertical(k), vertical(k + 16)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), bytes);
    }
    for (; k < count; ++k) out[k] = VerticalOne(r0[k], r1[k], w1);
}

}  // namespace ov::resize
