// Compiled with -mssse3 (ov_vector_sources); called only where the processor has SSSE3.
#include "viewer/display/ecran.h"

#include <immintrin.h>

namespace ovdisplay {

void versXrgbSsse3(const unsigned char* s, std::uint32_t* d, int n) {
    // Each group of three bytes moves into a 32-bit lane; the fourth byte is set opaque.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    // 16 pixels are exactly 48 bytes: three loads, never past the row's last pixel.
    for (; x + 16 <= n; x += 16, s += 48) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i p0 = _mm_shuffle_epi8(v0, spread);
        const __m128i p1 = _mm_shuffle_epi8(_mm_alignr_epi8(v1, v0, 12), spread);
        const __m128i p2 = _mm_shuffle_epi8(_mm_alignr_epi8(v2, v1, 8), spread);
        const __m128i p3 = _mm_shuffle_epi8(_mm_srli_si128(v2, 4), spread);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_or_si128(p0, opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 4), _mm_or_si128(p1, opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 8), _mm_or_si128(p2, opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 12), _mm_or_si128(p3, opaque));
    }
    versXrgbScalaire(s, d + x, n - x);
}

}  // namespace ovdisplay
