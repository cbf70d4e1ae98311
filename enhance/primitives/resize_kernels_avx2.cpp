// AVX2 row kernels of the resize; compiled with -mavx2 for this file only, called only when
// the processor has AVX2. They compute exactly the integers of the scalar kernels.
#include <immintrin.h>

#include "enhance/primitives/resize_kernels.h"

namespace ov::resize {
namespace {

constexpr int32_t kRowRound = 1 << (kRowShift - 1);
constexpr int32_t kOutRound = 1 << (kOutShift - 1);

inline int16_t HorizontalOne(const unsigned char* row, const int32_t* off, const int16_t* w, int n, int count, int k) {
    const unsigned char* s = row + off[k];
    int32_t sum = 0;
    for (int p = 0; p < PairCount(n); ++p) {
        const int d = PairDelta(p, n);
        const int16_t* wp = w + 2 * (static_cast<long>(p) * count + k);
        sum += s[d] * wp[0] + s[d + 3] * wp[1];
    }
    return static_cast<int16_t>((sum + kRowRound) >> kRowShift);
}

inline unsigned char VerticalOne(const int16_t* const* rows, const int32_t* w, int n, int k) {
    int32_t sum = kOutRound;
    for (int t = 0; t < n; ++t) sum += rows[t][k] * w[t];
    sum >>= kOutShift;
    return static_cast<unsigned char>(sum < 0 ? 0 : (sum > 255 ? 255 : sum));
}

// The two taps of a pair are the pixels at p and p + 3: bytes 0..5 of the 8 loaded.
inline __m128i LoadPair(const unsigned char* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

}  // namespace

void HPassAvx2(const unsigned char* row, int rowBytes, const int32_t* off, const int16_t* w, int n, int count,
               int16_t* out) {
    const int pairs = PairCount(n);
    // Two pixels per step, one in each 128-bit lane; each pair of taps is one 8-byte load,
    // spread to 16 bits so that one multiply-add weighs both taps of all three channels.
    const __m256i spread = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1, 0, -1, 3, -1, 1,
                                            -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
    const __m256i spreadWeights = _mm256_setr_epi32(0, 0, 0, 0, 3, 3, 3, 3);
    const __m256i round = _mm256_set1_epi32(kRowRound);
    const int reach = PairDelta(pairs - 1, n) + 8;  // bytes read from a pixel's first tap
    const int pixels = count / 3;
    int i = 0;
    for (; i + 2 <= pixels && off[3 * (i + 1)] + reach <= rowBytes; i += 2) {
        const unsigned char* a = row + off[3 * i];
        const unsigned char* b = row + off[3 * (i + 1)];
        __m256i sum = round;
        for (int p = 0; p < pairs; ++p) {
            const int d = PairDelta(p, n);
            const __m256i taps = _mm256_shuffle_epi8(
                _mm256_inserti128_si256(_mm256_castsi128_si256(LoadPair(a + d)), LoadPair(b + d), 1), spread);
            // Pair weights of elements 3i .. 3i+3: pixel i's three times, then pixel i+1's.
            const __m128i four =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 2 * (static_cast<long>(p) * count + 3 * i)));
            const __m256i wv = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(four), spreadWeights);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(taps, wv));
        }
        // Lanes hold s0 s1 s2 junk; each 4-value store is overlapped by the next pixel's, and
        // the last one lands in the row's slack.
        const __m256i packed = _mm256_packs_epi32(_mm256_srai_epi32(sum, kRowShift), _mm256_setzero_si256());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * i), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * i + 3), _mm256_extracti128_si256(packed, 1));
    }
    for (int k = 3 * i; k < count; ++k) out[k] = HorizontalOne(row, off, w, n, count, k);
}

void VPassAvx2(const int16_t* const* rows, const int32_t* w, int n, int count, unsigned char* out) {
    const int pairs = PairCount(n);
    const __m256i round = _mm256_set1_epi32(kOutRound);
    const __m256i zero = _mm256_setzero_si256();
    int k = 0;
    for (; k + 32 <= count; k += 32) {
        __m256i half[2];
        for (int h = 0; h < 2; ++h) {
            __m256i lo = round;
            __m256i hi = round;
            for (int p = 0; p < pairs; ++p) {
                // Rows 2p and 2p + 1 interleaved; an odd last row pairs with zeros.
                const bool lone = 2 * p + 1 >= n;
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * p] + k + 16 * h));
                const __m256i b =
                    lone ? zero : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * p + 1] + k + 16 * h));
                const __m256i wv = _mm256_set1_epi32(static_cast<int32_t>(
                    static_cast<uint16_t>(w[2 * p]) |
                    (static_cast<uint32_t>(static_cast<uint16_t>(lone ? 0 : w[2 * p + 1])) << 16)));
                lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), wv));
                hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), wv));
            }
            // unpacklo/hi split each lane in halves; packs puts them back in order.
            half[h] = _mm256_packs_epi32(_mm256_srai_epi32(lo, kOutShift), _mm256_srai_epi32(hi, kOutShift));
        }
        // Saturating pack clamps to 0..255; the permute undoes its lane interleave.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(half[0], half[1]), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), bytes);
    }
    for (; k < count; ++k) out[k] = VerticalOne(rows, w, n, k);
}

void HalveAvx2(const unsigned char* a, const unsigned char* b, int available, int pixels, unsigned char* out) {
    // Four output pixels per step: 12 source bytes of each row in each 128-bit lane, reordered so
    // that the two bytes of a block's channel sit side by side for one multiply-add by ones.
    const __m256i order = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1, 0, 3, 1, 4, 2, 5, 6, 9,
                                           7, 10, 8, 11, -1, -1, -1, -1);
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i two = _mm256_set1_epi16(2);
    int i = 0;
    // Reads reach 28 bytes from the step's first source byte; each store writes 14 bytes, of
    // which the last two are rewritten by the next step.
    for (; i + 4 <= pixels && 6 * i + 28 <= available && 3 * i + 14 <= 3 * pixels; i += 4) {
        const unsigned char* pa = a + 6 * i;
        const unsigned char* pb = b + 6 * i;
        const __m256i ra =
            _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(pa + 12), reinterpret_cast<const __m128i*>(pa));
        const __m256i rb =
            _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(pb + 12), reinterpret_cast<const __m128i*>(pb));
        const __m256i sa = _mm256_maddubs_epi16(_mm256_shuffle_epi8(ra, order), ones);
        const __m256i sb = _mm256_maddubs_epi16(_mm256_shuffle_epi8(rb, order), ones);
        const __m256i mean = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(sa, sb), two), 2);
        const __m256i bytes = _mm256_packus_epi16(mean, mean);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * i), _mm256_castsi256_si128(bytes));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * i + 6), _mm256_extracti128_si256(bytes, 1));
    }
    for (int k = 3 * i; k < 3 * pixels; ++k) {
        const int e = 2 * k - k % 3;
        out[k] = static_cast<unsigned char>((a[e] + a[e + 3] + b[e] + b[e + 3] + 2) >> 2);
    }
}

}  // namespace ov::resize
