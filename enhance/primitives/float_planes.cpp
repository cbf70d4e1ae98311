// Conversions between byte planes and float planes, and the running average.
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "enhance/primitives/checks.h"
#include "enhance/primitives/primitives.h"

namespace ov {
namespace {

// Float rows are reached through memcpy: a byte step need not keep floats aligned.
float LoadFloat(const unsigned char* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void StoreFloat(unsigned char* at, float v) { std::memcpy(at, &v, sizeof v); }

}  // namespace

int PlaneToFloat(const u8* src, int srcStep, float* dst, int dstStep, int width, int height) {
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (BadSize(width, height)) return kErrSize;
    if (StepTooSmall(srcStep, width, 1) || StepTooSmall(dstStep, width, 4)) return kErrStep;
    auto* out = reinterpret_cast<unsigned char*>(dst);
    for (int y = 0; y < height; ++y) {
        const u8* s = src + std::ptrdiff_t{y} * srcStep;
        unsigned char* d = out + std::ptrdiff_t{y} * dstStep;
        for (int x = 0; x < width; ++x) StoreFloat(d + 4 * x, static_cast<float>(s[x]));
    }
    return kOk;
}

int FloatToPlane(const float* src, int srcStep, u8* dst, int dstStep, int width, int height, int roundMode) {
    (void)roundMode;  // every mode rounds to nearest, halves to even: the library only uses that one
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (BadSize(width, height)) return kErrSize;
    if (StepTooSmall(srcStep, width, 4) || StepTooSmall(dstStep, width, 1)) return kErrStep;
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    for (int y = 0; y < height; ++y) {
        const unsigned char* s = in + std::ptrdiff_t{y} * srcStep;
        u8* d = dst + std::ptrdiff_t{y} * dstStep;
        int x = 0;
#if defined(__SSE2__)
        // Sixteen samples a step; the conversion rounds to nearest with halves to even (the
        // default rounding mode) and max/min against 0 and 255 send NaN to 0 as below.
        const __m128 zero = _mm_setzero_ps();
        const __m128 top = _mm_set1_ps(255.0f);
        for (; x + 16 <= width; x += 16) {
            __m128i q[4];
            for (int k = 0; k < 4; ++k) {
                const __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(s + 4 * (x + 4 * k)));
                q[k] = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(v, zero), top));
            }
            const __m128i lo = _mm_packs_epi32(q[0], q[1]);
            const __m128i hi = _mm_packs_epi32(q[2], q[3]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < width; ++x) {
            const float v = LoadFloat(s + 4 * x);
            // NaN fails the first test and gives 0 rather than an undefined conversion.
            if (v >= 255.0f)
                d[x] = 255;
            else if (v > 0.0f)
                d[x] = static_cast<u8>(std::nearbyint(v));  // default rounding: halves to even
            else
                d[x] = 0;
        }
    }
    return kOk;
}

int AccumulateWeighted(const u8* src, int srcStep, float* acc, int accStep, int width, int height, float weight) {
    if (src == nullptr || acc == nullptr) return kErrNull;
    if (BadSize(width, height)) return kErrSize;
    if (StepTooSmall(srcStep, width, 1) || StepTooSmall(accStep, width, 4)) return kErrStep;
    if (accStep % 4 != 0) return kErrAccumulatorStep;
    for (int y = 0; y < height; ++y) {
        const u8* s = src + std::ptrdiff_t{y} * srcStep;
        float* a = reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(acc) + std::ptrdiff_t{y} * accStep);
        // acc + w (s - acc), in this order: the running average rounds as the formula is written.
        for (int x = 0; x < width; ++x) a[x] = a[x] + weight * (static_cast<float>(s[x]) - a[x]);
    }
    return kOk;
}

}  // namespace ov
