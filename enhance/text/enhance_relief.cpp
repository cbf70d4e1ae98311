#include <algorithm>
#include <cstddef>

#include "enhance/primitives/status.h"
#include "enhance/text/text.h"
#include "enhance/text/work_rows.h"

namespace ov {

int EnhanceRelief(unsigned char* image, int step, int width, int height, int level) {
    if (width <= 0 || height < 2) return kOk;  // row 0 is never changed
    WorkRows rows;
    if (!rows.Allocate(width)) return kErrMemory;

    // A gain outside 0 ... 1 would drive the estimate off the 0 ... 255 range and the table's end.
    level = std::clamp(level, 0, 400);
    // Gain in double, as written: a float gain shifts table entries at some levels.
    const double gain = level * 0.125 * 0.02;
    int table[512];  // trunc(gain x d) at d + 256
    for (int d = -256; d < 256; ++d) table[d + 256] = static_cast<int>(gain * d);
    const int* const scaled = table + 256;  // indexed by d

    for (int x = 0; x < width; ++x) {
        const unsigned char* p = image + static_cast<std::ptrdiff_t>(x) * 3;
        rows.above[x] = (p[1] + p[2]) >> 1;
    }
    // The estimate runs on from the end of one row into the start of the next, its neighbour.
    int e = 0;
    for (int y = 1; y < height; ++y) {
        unsigned char* row = image + static_cast<std::ptrdiff_t>(y) * step;
        const bool backward = (y & 1) != 0;
        const int dx = backward ? -1 : 1;
        int x = backward ? width - 1 : 0;
        for (int n = 0; n < width; ++n, x += dx) {
            unsigned char* p = row + static_cast<std::ptrdiff_t>(x) * 3;
            const int m = (p[1] + p[2]) >> 1;
            e += scaled[m - e];
            // b - m + k + 128 with k = 2m - e - a: the colour offset plus twice the departure.
            const int shift = m - e - rows.above[x] + 128;
            rows.current[x] = e;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(std::clamp(p[c] + shift, 0, 255));
        }
        rows.Swap();
    }
    return kOk;
}

}  // namespace ov
