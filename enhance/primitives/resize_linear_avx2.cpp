// AVX2 passes of the two-tap (linear) resize; compiled with -mavx2 for this file only, called
// only when the processor has AVX2. They compute exactly the integers of the scalar passes:
// sixteen results per 16-bit multiplication instead of eight (or six) per 32-bit one.
#include <immintrin.h>

#include <utility>

#include "enhance/primitives/resize_kernels.h"

namespace ov::resize {
namespace {

constexpr int kOne = 1 << kWeightBits;
constexpr int kAhead = 4096;

template <LinearPlan::Windows kWindows>
inline __m256i LoadWindows(const unsigned char* row, const int32_t* start) {
    if (kWindows == LinearPlan::kBlocks) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + start[0]));
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(row + start[1]),
                               reinterpret_cast<const __m128i*>(row + start[0]));
}

// Horizontal results of one chunk of a row, of the kind kWindows, from its windows, shuffles and
// weights.
template <LinearPlan::Windows kWindows>
inline __m256i Horizontal(const unsigned char* row, const int32_t* window, __m256i pickA, __m256i pickB,
                          __m256i weight) {
    // Source rows are read once, left to right: ask for them a few kilobytes ahead.
    _mm_prefetch(reinterpret_cast<const char*>(row + window[3] + kAhead), _MM_HINT_T0);
    // Bytes 2e and 2e + 1 of a lane: taps 0 and 1 of its element e.
    __m256i taps = _mm256_shuffle_epi8(LoadWindows<kWindows>(row, window), pickA);
    if (kWindows != LinearPlan::kOne)
        taps = _mm256_or_si256(taps, _mm256_shuffle_epi8(LoadWindows<kWindows>(row, window + 2), pickB));
    // Byte pairs (64, 0) and (-64, 64) as multiply-add factors of taps 0 and 1 give 64 s0 and
    // 64 (s1 - s0), both exact in 16 bits; then (64 d x 2 w1 + 2^14) >> 15 is (d w1 + 128) >> 8.
    const __m256i base = _mm256_maddubs_epi16(taps, _mm256_set1_epi16(64));
    const __m256i d = _mm256_maddubs_epi16(taps, _mm256_set1_epi16(static_cast<int16_t>((64 << 8) | 0xC0)));
    return _mm256_add_epi16(base, _mm256_mulhrs_epi16(d, weight));
}

// Vertical results from a base row b, the other row o and twice the other's weight w: the result
// is (b x 16384 + (o - b) w + 2^19) >> 20 = (b + 32 + ((o - b) w >> 14)) >> 6, and the high half
// of 2 (o - b) x 2w is (o - b) w >> 14 exactly while 2w fits 16 bits (|o - b| <= 16320).
inline __m256i Vertical(__m256i b, __m256i o, __m256i twoW) {
    const __m256i d = _mm256_sub_epi16(o, b);
    const __m256i step = _mm256_mulhi_epi16(_mm256_add_epi16(d, d), twoW);
    const __m256i round = _mm256_set1_epi16(1 << (kOutShift - kWeightBits - 1));
    return _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(b, round), step), kOutShift - kWeightBits);
}

// A whole weight moves to the base row, so that twice the other's fits 16 bits.
template <typename Row>
inline __m256i BaseAndTwiceWeight(Row& base, Row& other, int w1) {
    if (w1 >= kOne) {
        std::swap(base, other);
        w1 = kOne - w1;
    }
    return _mm256_set1_epi16(static_cast<int16_t>(2 * w1));
}

// The chunks begin .. end of the plan, all of the kind kWindows, from one row into horizontal
// results or (two rows) straight into bytes.
template <LinearPlan::Windows kWindows>
void HPassLinear(const unsigned char* row, const LinearPlan& plan, int begin, int end, int16_t* out) {
    // Locals, so that the stores to out cannot be taken to change the plan.
    const int32_t* first = plan.first.data();
    const int32_t* window = plan.window.data() + static_cast<size_t>(4) * begin;
    const auto* pick = reinterpret_cast<const __m256i*>(plan.shuffle.data());
    const auto* weight = reinterpret_cast<const __m256i*>(plan.weight.data());
    for (int c = begin; c < end; ++c, window += 4) {
        const __m256i r = Horizontal<kWindows>(row, window, _mm256_loadu_si256(pick + 2 * c),
                                               _mm256_loadu_si256(pick + 2 * c + 1), _mm256_loadu_si256(weight + c));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + first[c]), r);
    }
}

template <LinearPlan::Windows kWindows>
void BothPassesLinear(const unsigned char* base, const unsigned char* other, __m256i twoW, const LinearPlan& plan,
                      int begin, int end, unsigned char* out) {
    const int32_t* first = plan.first.data();
    const int32_t* window = plan.window.data() + static_cast<size_t>(4) * begin;
    const auto* pick = reinterpret_cast<const __m256i*>(plan.shuffle.data());
    const auto* weight = reinterpret_cast<const __m256i*>(plan.weight.data());
    for (int c = begin; c < end; ++c, window += 4) {
        const __m256i pickA = _mm256_loadu_si256(pick + 2 * c);
        const __m256i pickB = _mm256_loadu_si256(pick + 2 * c + 1);
        const __m256i w = _mm256_loadu_si256(weight + c);
        const __m256i v = Vertical(Horizontal<kWindows>(base, window, pickA, pickB, w),
                                   Horizontal<kWindows>(other, window, pickA, pickB, w), twoW);
        // Saturating pack clamps to 0..255; the permute brings the lanes' eight bytes together.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + first[c]), _mm256_castsi256_si128(bytes));
    }
}

inline unsigned char VerticalOne(int16_t r0, int16_t r1, int w1) {
    const int32_t sum = (r0 * (kOne - w1) + r1 * w1 + (1 << (kOutShift - 1))) >> kOutShift;
    return static_cast<unsigned char>(sum < 0 ? 0 : (sum > 255 ? 255 : sum));
}

}  // namespace

void HPassLinearAvx2(const unsigned char* row, const LinearPlan& plan, int16_t* out) {
    const int* end = plan.groupEnd;
    HPassLinear<LinearPlan::kOne>(row, plan, 0, end[LinearPlan::kOne], out);
    HPassLinear<LinearPlan::kTwo>(row, plan, end[LinearPlan::kOne], end[LinearPlan::kTwo], out);
    HPassLinear<LinearPlan::kBlocks>(row, plan, end[LinearPlan::kTwo], end[LinearPlan::kBlocks], out);
}

void VPassLinearAvx2(const int16_t* r0, const int16_t* r1, int w1, int count, unsigned char* out) {
    const int16_t* base = r0;
    const int16_t* other = r1;
    const __m256i twoW = BaseAndTwiceWeight(base, other, w1);
    const auto vertical = [&](int k) {
        return Vertical(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + k)),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(other + k)), twoW);
    };
    int k = 0;
    for (; k + 32 <= count; k += 32) {
        // Saturating pack clamps to 0..255; the permute undoes its lane interleave.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(vertical(k), vertical(k + 16)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), bytes);
    }
    for (; k < count; ++k) out[k] = VerticalOne(r0[k], r1[k], w1);
}

void BothPassesLinearAvx2(const unsigned char* row0, const unsigned char* row1, int w1, const LinearPlan& plan,
                          unsigned char* out) {
    const unsigned char* base = row0;
    const unsigned char* other = row1;
    const __m256i twoW = BaseAndTwiceWeight(base, other, w1);
    const int* end = plan.groupEnd;
    BothPassesLinear<LinearPlan::kOne>(base, other, twoW, plan, 0, end[LinearPlan::kOne], out);
    BothPassesLinear<LinearPlan::kTwo>(base, other, twoW, plan, end[LinearPlan::kOne], end[LinearPlan::kTwo], out);
    BothPassesLinear<LinearPlan::kBlocks>(base, other, twoW, plan, end[LinearPlan::kTwo], end[LinearPlan::kBlocks],
                                          out);
}

}  // namespace ov::resize
