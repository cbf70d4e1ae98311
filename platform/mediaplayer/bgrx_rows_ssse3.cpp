// Compiled with -mssse3 (ov_vector_sources); called only where the processor has SSSE3.
#include "platform/mediaplayer/bgrx_rows.h"

#include <immintrin.h>

namespace platform {

void PackBgrxRowSsse3(const std::uint8_t* src, std::uint8_t* dst, int n) {
    // Each 16-byte load holds four pixels; the shuffle moves their first three bytes to the
    // front, and three stores take the 48 bytes of 16 pixels.
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    // 16 pixels read exactly 64 bytes and write exactly 48: never past the row's last pixel.
    // All four loads come before the stores, which end before the next step's first load.
    for (; x + 16 <= n; x += 16, src += 64, dst += 48) {
        const __m128i p0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), pack);
        const __m128i p1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16)), pack);
        const __m128i p2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32)), pack);
        const __m128i p3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48)), pack);
        // 12 bytes from each: p0 whole, then 4 of p1; 8 of p1 and 8 of p2; 4 of p2 and p3 whole.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16),
                         _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32),
                         _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
    }
    PackBgrxRowPlain(src, dst, n - x);
}

}  // namespace platform
