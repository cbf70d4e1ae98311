// Vectorised kernels for AVX2; this file alone is compiled with -mavx2. The colour-plane
// conversions are written with intrinsics here: 16 pixels a step, the interleaved bytes sorted
// into planes with byte shuffles, the fixed-point sums on 16-bit pairs.
#include <immintrin.h>

#include <cstddef>

#include "enhance/primitives/kernels.h"

namespace ov::avx2 {
namespace {

using std::ptrdiff_t;

// Same fixed-point coefficients as the reference (16 fractional bits, rounded at the end).
constexpr int kHalf = 1 << 15;
// kU is below 32768 and fits a signed 16-bit coefficient as it is; kV, kRv, kGv and kBu do not, so
// the vector paths split each into a 16-bit part plus whole multiples of 65536.
constexpr int kU = 32244, kV = 57475;
constexpr int kRv = 74711, kGu = 25821, kGv = 38076, kBu = 133169;

// The scalar tails clamp with this; the vector paths saturate in their pack steps instead.
inline int ClampInt(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Two signed 16-bit coefficients for _mm256_madd_epi16: `low` multiplies the low word of a pair.
inline __m256i Pair16(int low, int high) {
    // The unsigned cast avoids shifting a negative int, and the mask keeps a negative low
    // coefficient out of the high word: Pair16(kV - 65536, 0) stores the low word 57475, which
    // _mm256_madd_epi16 reads as -8061.
    return _mm256_set1_epi32(static_cast<int>((static_cast<unsigned>(high) << 16) | (static_cast<unsigned>(low) & 0xFFFFu)));
}

// 48 interleaved bytes into three planes of 16.
inline void Deinterleave(const unsigned char* s, __m128i* p0, __m128i* p1, __m128i* p2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    // A control byte of -1 has its high bit set, so _mm_shuffle_epi8 writes zero there; ORing the
    // three shuffles gathers each plane's bytes from all three loads.
    const char z = -1;
    *p0 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, _mm_setr_epi8(0, 3, 6, 9, 12, 15, z, z, z, z, z, z, z, z, z, z)),
                                    _mm_shuffle_epi8(b, _mm_setr_epi8(z, z, z, z, z, z, 2, 5, 8, 11, 14, z, z, z, z, z))),
                       _mm_shuffle_epi8(c, _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, 1, 4, 7, 10, 13)));
    *p1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, _mm_setr_epi8(1, 4, 7, 10, 13, z, z, z, z, z, z, z, z, z, z, z)),
                                    _mm_shuffle_epi8(b, _mm_setr_epi8(z, z, z, z, z, 0, 3, 6, 9, 12, 15, z, z, z, z, z))),
                       _mm_shuffle_epi8(c, _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, z, 2, 5, 8, 11, 14)));
    *p2 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, _mm_setr_epi8(2, 5, 8, 11, 14, z, z, z, z, z, z, z, z, z, z, z)),
                                    _mm_shuffle_epi8(b, _mm_setr_epi8(z, z, z, z, z, 1, 4, 7, 10, 13, z, z, z, z, z, z))),
                       _mm_shuffle_epi8(c, _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, 0, 3, 6, 9, 12, 15)));
}

// Three planes of 16 into 48 interleaved bytes.
inline void Interleave(__m128i p0, __m128i p1, __m128i p2, unsigned char* d) {
    const char z = -1;
    const __m128i a =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p0, _mm_setr_epi8(0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z, z, 5)),
                                  _mm_shuffle_epi8(p1, _mm_setr_epi8(z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z, z))),
                     _mm_shuffle_epi8(p2, _mm_setr_epi8(z, z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z)));
    const __m128i b =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p0, _mm_setr_epi8(z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z, 10, z)),
                                  _mm_shuffle_epi8(p1, _mm_setr_epi8(5, z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z, 10))),
                     _mm_shuffle_epi8(p2, _mm_setr_epi8(z, 5, z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z)));
    const __m128i c =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p0, _mm_setr_epi8(z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15, z, z)),
                                  _mm_shuffle_epi8(p1, _mm_setr_epi8(z, z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15, z))),
                     _mm_shuffle_epi8(p2, _mm_setr_epi8(10, z, z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), c);
}

// 32-bit sums of the low and high pairs back to 16 bytes, saturated to 0 ... 255.
inline __m128i PackBytes(__m256i lo, __m256i hi) {
    // The arithmetic shift keeps negative sums negative; _mm256_packs_epi32 saturates to words and
    // pairs the lane-wise halves so pixels 0 to 15 come out in order, then _mm_packus_epi16 clamps
    // to 0 ... 255.
    const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(lo, 16), _mm256_srai_epi32(hi, 16));
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

void SplitYuv(const u8* src, ptrdiff_t srcStep, u8* y, u8* u, u8* v, ptrdiff_t planeStep, int width, int height) {
    const __m256i zero = _mm256_setzero_si256();
    // 38470 and 57475 do not fit a signed 16-bit coefficient: c x = (x << 16) - (65536 - c) x.
    const __m256i kY01 = Pair16(19595, 38470 - 65536), kY2 = Pair16(7471, 0);
    // Pairing each difference with a zero word turns _mm256_madd_epi16 into a plain signed 16 x 16
    // to 32-bit multiply.
    const __m256i kUcoef = Pair16(kU, 0), kVcoef = Pair16(kV - 65536, 0);
    // 128 << 16 centres the result on 128, and kHalf makes the final shift by 16 round to nearest.
    const __m256i bias = _mm256_set1_epi32((128 << 16) + kHalf);
    for (int r = 0; r < height; ++r) {
        const u8* s = src + r * srcStep;
        u8* py = y + r * planeStep;
        u8* pu = u + r * planeStep;
        u8* pv = v + r * planeStep;
        int x = 0;
        // A block reads bytes 3x ... 3x + 47; with x + 16 <= width the last is at most 3 x width -
        // 1, inside the row.
        for (; x + 16 <= width; x += 16) {
            __m128i b0, b1, b2;
            Deinterleave(s + 3 * x, &b0, &b1, &b2);
            const __m256i p0 = _mm256_cvtepu8_epi16(b0), p1 = _mm256_cvtepu8_epi16(b1), p2 = _mm256_cvtepu8_epi16(b2);
            // Pairs are split per 128-bit lane; packing the low and high halves restores the order.
            const __m256i lumaLo = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(p0, p1), kY01),
                                 _mm256_madd_epi16(_mm256_unpacklo_epi16(p2, zero), kY2)),
                _mm256_unpacklo_epi16(zero, p1));
            const __m256i lumaHi = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(p0, p1), kY01),
                                 _mm256_madd_epi16(_mm256_unpackhi_epi16(p2, zero), kY2)),
                _mm256_unpackhi_epi16(zero, p1));
            // The luma sums are never negative, so a logical shift suffices; the results are at
            // most 255 and pack to words without saturating.
            const __m256i luma = _mm256_packs_epi32(_mm256_srli_epi32(lumaLo, 16), _mm256_srli_epi32(lumaHi, 16));
            const __m256i du = _mm256_sub_epi16(p2, luma), dv = _mm256_sub_epi16(p0, luma);
            const __m256i uLo = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(du, zero), kUcoef), bias);
            const __m256i uHi = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(du, zero), kUcoef), bias);
            // The madd gives (kV - 65536) x dv and the unpacked dv << 16 adds 65536 x dv, together
            // kV x dv; u needs no such term because kU fits.
            const __m256i vLo = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(dv, zero), kVcoef), bias),
                _mm256_unpacklo_epi16(zero, dv));
            const __m256i vHi = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(dv, zero), kVcoef), bias),
                _mm256_unpackhi_epi16(zero, dv));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(py + x),
                             _mm_packus_epi16(_mm256_castsi256_si128(luma), _mm256_extracti128_si256(luma, 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pu + x), PackBytes(uLo, uHi));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pv + x), PackBytes(vLo, vHi));
        }
        // The remaining width % 16 pixels, e.g. 3 for width 35 after blocks at x = 0 and 16.
        for (; x < width; ++x) {
            const int p0 = s[3 * x], p1 = s[3 * x + 1], p2 = s[3 * x + 2];
            // No rounding term, as in the vector path, which also shifts without kHalf; the
            // weights sum to 65536, so a pixel of three equal bytes g gives luma g.
            const int luma = (19595 * p0 + 38470 * p1 + 7471 * p2) >> 16;
            py[x] = static_cast<u8>(luma);
            // u needs no clamp: |kU x (p2 - luma)| is at most 32244 x 255 = 8222220, so the result
            // stays within 3 ... 253.
            pu[x] = static_cast<u8>((kU * (p2 - luma) + (128 << 16) + kHalf) >> 16);
            // kV x 255 = 14656125 exceeds 127 x 65536, so v can leave 0 ... 255 and is clamped.
            pv[x] = static_cast<u8>(ClampInt((kV * (p0 - luma) + (128 << 16) + kHalf) >> 16));
        }
    }
}

void MergeYuv(const u8* y, const u8* u, const u8* v, ptrdiff_t planeStep, u8* dst, ptrdiff_t dstStep, int width,
              int height) {
    const __m256i zero = _mm256_setzero_si256();
    // Recentres u and v on zero, giving differences in -128 ... 127.
    const __m256i offset = _mm256_set1_epi16(128);
    // 74711 = 65536 + 9175; -38076 = -65536 + 27460; 133169 = 2 x 65536 + 2097.
    const __m256i kR = Pair16(kRv - 65536, 0), kG = Pair16(-kGu, 65536 - kGv), kB = Pair16(kBu - 131072, 0);
    const __m256i half = _mm256_set1_epi32(kHalf);
    for (int r = 0; r < height; ++r) {
        const u8* py = y + r * planeStep;
        const u8* pu = u + r * planeStep;
        const u8* pv = v + r * planeStep;
        u8* d = dst + r * dstStep;
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            const __m256i luma = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(py + x)));
            const __m256i du = _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pu + x))), offset);
            const __m256i dv = _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pv + x))), offset);
            // (luma + whole multiples) << 16 + fraction x difference + half, for each output byte.
            const __m256i lumaR = _mm256_add_epi16(luma, dv);
            // Subtracting dv supplies -65536 x dv; the madd over the (du, dv) pair adds -kGu x du
            // + (65536 - kGv) x dv, together -kGu x du - kGv x dv.
            const __m256i lumaG = _mm256_sub_epi16(luma, dv);
            // luma + 2 x du lies in -256 ... 509, which a signed word holds before it moves to the
            // high half.
            const __m256i lumaB = _mm256_add_epi16(luma, _mm256_add_epi16(du, du));
            // Unpacking with zero as the low word gives lumaR << 16 as a signed 32-bit value, so a
            // negative lumaR (luma 0, dv -128) stays negative.
            const __m256i rLo = _mm256_add_epi32(_mm256_add_epi32(_mm256_unpacklo_epi16(zero, lumaR), half),
                                                 _mm256_madd_epi16(_mm256_unpacklo_epi16(dv, zero), kR));
            const __m256i rHi = _mm256_add_epi32(_mm256_add_epi32(_mm256_unpackhi_epi16(zero, lumaR), half),
                                                 _mm256_madd_epi16(_mm256_unpackhi_epi16(dv, zero), kR));
            const __m256i gLo = _mm256_add_epi32(_mm256_add_epi32(_mm256_unpacklo_epi16(zero, lumaG), half),
                                                 _mm256_madd_epi16(_mm256_unpacklo_epi16(du, dv), kG));
            const __m256i gHi = _mm256_add_epi32(_mm256_add_epi32(_mm256_unpackhi_epi16(zero, lumaG), half),
                                                 _mm256_madd_epi16(_mm256_unpackhi_epi16(du, dv), kG));
            const __m256i bLo = _mm256_add_epi32(_mm256_add_epi32(_mm256_unpacklo_epi16(zero, lumaB), half),
                                                 _mm256_madd_epi16(_mm256_unpacklo_epi16(du, zero), kB));
            const __m256i bHi = _mm256_add_epi32(_mm256_add_epi32(_mm256_unpackhi_epi16(zero, lumaB), half),
                                                 _mm256_madd_epi16(_mm256_unpackhi_epi16(du, zero), kB));
            // Planes go out in the order of the scalar tail: the dv sum to byte 0, the g sum to
            // byte 1, the du sum to byte 2.
            Interleave(PackBytes(rLo, rHi), PackBytes(gLo, gHi), PackBytes(bLo, bHi), d + 3 * x);
        }
        for (; x < width; ++x) {
            // kHalf is folded into luma so each of the three sums rounds on the shift.
            const int luma = (py[x] << 16) + kHalf;
            const int du = pu[x] - 128, dv = pv[x] - 128;
            d[3 * x] = static_cast<u8>(ClampInt((luma + kRv * dv) >> 16));
            d[3 * x + 1] = static_cast<u8>(ClampInt((luma - kGu * du - kGv * dv) >> 16));
            d[3 * x + 2] = static_cast<u8>(ClampInt((luma + kBu * du) >> 16));
        }
    }
}

}  // namespace
}  // namespace ov::avx2

// These are set before fast_kernels.inc is included; SplitYuv and MergeYuv sit in an unnamed
// namespace, so only code in this translation unit can refer to them.
#define OV_FAST_NS avx2
#define OV_FAST_NAME "ovprim avx2"
#define OV_FAST_CPU "a2"
#define OV_FAST_OWN_YUV
#include "enhance/primitives/fast_kernels.inc"
