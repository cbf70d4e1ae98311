#include <algorithm>
#include <cstddef>
#include <cstring>

#include "enhance/primitives/status.h"
#include "enhance/text/text.h"
#include "enhance/text/work_rows.h"

namespace ov {
namespace {

inline int Luminance(const unsigned char* p) { return (p[0] + 2 * p[1] + p[2]) >> 2; }

inline unsigned char AddClamped(unsigned char b, int d) {
    const int v = b + d;
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One row of the walk from column `first` by `dx` over `width` pixels; returns the last background
// estimate. Dark: a dark board (polarity 1); else a light page. `in` and `out` may be the same row.
template <bool Dark>
int WalkRow(const unsigned char* in, unsigned char* out, int first, int dx, int width, int threshold, int& e,
            const int* above, int* current) {
    int f = 0;
    int x = first;
    for (int n = 0; n < width; ++n, x += dx) {
        const unsigned char* p = in + static_cast<std::ptrdiff_t>(x) * 3;
        unsigned char* q = out + static_cast<std::ptrdiff_t>(x) * 3;
        const int l = Luminance(p);
        // e + trunc((l - e) / 16), written as the floor (l >= e) or ceiling (l < e) of (15e + l) / 16:
        // the same value with a shorter dependency from one pixel's estimate to the next.
        e = (15 * e + (l < e ? l + 15 : l)) >> 4;
        f = (e + above[x]) >> 1;
        current[x] = e;
        const int d = l - f;
        if (Dark ? d < threshold : d > -threshold) {
            const unsigned char flat = Dark ? 0 : 255;
            q[0] = flat;
            q[1] = flat;
            q[2] = flat;
        } else {
            const unsigned char b0 = p[0], b1 = p[1], b2 = p[2];
            q[0] = AddClamped(b0, d);
            q[1] = AddClamped(b1, d);
            q[2] = AddClamped(b2, d);
        }
    }
    return f;
}

template <bool Dark>
void Walk(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
          int threshold, WorkRows& rows) {
    // The next row's estimate starts 2 x threshold off the last background, towards the ink.
    const int restart = Dark ? 2 * threshold : -2 * threshold;
    for (int x = 0; x < width; ++x) rows.above[x] = Luminance(src + static_cast<std::ptrdiff_t>(x) * 3);
    int e = 0;
    for (int y = 1; y < height; ++y) {
        const unsigned char* in = src + static_cast<std::ptrdiff_t>(y) * srcStep;
        unsigned char* out = dst + static_cast<std::ptrdiff_t>(y) * dstStep;
        const bool backward = (y & 1) != 0;
        const int f = WalkRow<Dark>(in, out, backward ? width - 1 : 0, backward ? -1 : 1, width, threshold, e,
                                    rows.above, rows.current);
        e = std::clamp(f + restart, 0, 255);
        rows.Swap();
    }
}

}  // namespace

int TextThreshold(int level) {
    const double l = level;
    const double t = 0.005 * (l * l) * (0.01 * l + 1);
    // Thresholds beyond +-1024 act like +-1024 on 8-bit differences; the bound keeps the
    // conversion defined for any level.
    return static_cast<int>(std::clamp(t, -1024.0, 1024.0));
}

int EnhanceTextInto(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
                    unsigned char polarity, int threshold) {
    if (width <= 0 || height <= 0) return kOk;
    WorkRows rows;
    if (height > 1 && !rows.Allocate(width)) return kErrMemory;
    // Row 0 is read but never changed.
    if (dst != src) std::memmove(dst, src, 3 * static_cast<std::size_t>(width));
    if (height == 1) return kOk;
    threshold = std::clamp(threshold, -1024, 1024);
    if (polarity != 0)
        Walk<true>(src, srcStep, dst, dstStep, width, height, threshold, rows);
    else
        Walk<false>(src, srcStep, dst, dstStep, width, height, threshold, rows);
    return kOk;
}

int EnhanceText(unsigned char* image, int step, int width, int height, unsigned char polarity, int threshold) {
    return EnhanceTextInto(image, step, image, step, width, height, polarity, threshold);
}

}  // namespace ov
