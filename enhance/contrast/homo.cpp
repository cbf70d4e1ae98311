// OvHomo: compresses the local mean of the luma, adds back the detail outside a dead zone,
// then stretches the result.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "enhance/contrast/contrast.h"
#include "enhance/ovdll.h"
#include "enhance/primitives/primitives.h"
#include "enhance/tone/tone.h"

namespace ov {

namespace {

// Table entries stay far inside the int range, so that no gain can make a sum overflow; the
// result is clamped to 0 ... 255 anyway.
constexpr int kTableBound = 1 << 29;
constexpr int64_t kOffsetBound = int64_t{1} << 30;

int TruncBounded(float v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<float>(kTableBound)) return kTableBound;
    if (v <= -static_cast<float>(kTableBound)) return -kTableBound;
    return static_cast<int>(v);
}

// Copies the outer frame of `border` rows and columns of a plane; those are the samples a
// neighbourhood filter over the inner samples does not produce.
void CopyPlaneFrame(const u8* src, u8* dst, int step, int width, int height, int border) {
    for (int y = 0; y < height; ++y) {
        const u8* s = src + static_cast<ptrdiff_t>(y) * step;
        u8* d = dst + static_cast<ptrdiff_t>(y) * step;
        if (y < border || y >= height - border || width <= 2 * border) {
            std::memcpy(d, s, static_cast<size_t>(width));
        } else {
            std::memcpy(d, s, static_cast<size_t>(border));
            std::memcpy(d + width - border, s + width - border, static_cast<size_t>(border));
        }
    }
}

}  // namespace

void BuildHomoTables(int coring, float lowGain, float detailGain, int* low, int* detail) {
    // Outside 0 ... 255 the dead zone would not fit the 512 differences.
    const int c = coring < 0 ? 0 : (coring > 255 ? 255 : coring);
    const float gain = lowGain < 1.0f ? lowGain : 1.0f;
    for (int i = 0; i < 256; ++i) low[i] = TruncBounded(static_cast<float>(i) * gain);
    for (int d = -256; d < 256; ++d) {
        int value = 0;
        if (d < -c) {
            value = TruncBounded(detailGain * static_cast<float>(d + c));
        } else if (d >= c) {
            value = TruncBounded(detailGain * static_cast<float>(d - c));
        }
        detail[d + 256] = value;
    }
}

int HomoCoring(int level) {
    // L squared is an exact integer; the products are extended precision, so that level 100
    // gives exactly 40.
    const long double square = static_cast<long double>(int64_t{level} * level);
    const long double coring = 0.002L * square * (1.0L + 0.01L * static_cast<long double>(level));
    if (!(coring > 0.0L)) return 0;
    if (coring >= 255.0L) return 255;
    return static_cast<int>(coring);
}

double ContrastClipFactor(int level) {
    const double l = level;
    return 2e-5 * l * l;
}

}  // namespace ov

extern "C" int OvHomo(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width, int height,
                      int /*ignored*/, int /*planeRows*/, int coring, float lowGain, float detailGain, int offset) {
    using namespace ov;
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (width <= 0 || height <= 0) return kErrSize;
    if (srcStep <= 0 || dstStep <= 0 || srcStep / 3 < width || dstStep / 3 < width) return kErrStep;

    int low[256];
    int detail[kHomoDetailEntries];
    BuildHomoTables(coring, lowGain, detailGain, low, detail);
    // The offset joins the low-pass table. Held to +-2^30 it keeps every clamped result (the
    // detail stays within +-2^29) and the per-sample sum fits an int.
    int lowOffset[256];
    for (int i = 0; i < 256; ++i) {
        const int64_t v = int64_t{low[i]} + offset;
        lowOffset[i] = static_cast<int>(v < -kOffsetBound ? -kOffsetBound : (v > kOffsetBound ? kOffsetBound : v));
    }

    // Two scratch images of height + 1 rows, each three planes of the frame's height (the
    // planes' row count is the frame height, whatever the caller says) at plane step S / 3.
    int step = 0;
    u8* a = AllocImage(width, height + 1, &step);
    u8* b = a != nullptr ? AllocImage(width, height + 1, &step) : nullptr;
    if (b == nullptr) {
        FreeImage(a);
        return kErrMemory;
    }
    const int p = step / 3;
    const ptrdiff_t plane = static_cast<ptrdiff_t>(height) * p;
    u8* aY = a;
    u8* aU = a + plane;
    u8* aV = a + 2 * plane;
    u8* bY = b;
    u8* bU = b + plane;
    u8* bV = b + 2 * plane;

    SplitYuvPlanes(src, srcStep, aY, aU, aV, p, width, height);

    // Local mean over the inner samples; the two-sample frame keeps the luma itself.
    CopyPlaneFrame(aY, bY, p, width, height, 2);
    BoxMeanPlane(aY + 2 * p + 2, p, bY + 2 * p + 2, p, width - 4, height - 4, 5, 5, 2, 2);

    for (int y = 0; y < height; ++y) {
        const u8* ra = aY + static_cast<ptrdiff_t>(y) * p;
        u8* rb = bY + static_cast<ptrdiff_t>(y) * p;
        for (int x = 0; x < width; ++x) {
            const int mean = rb[x];
            const int v = detail[ra[x] - mean + 256] + lowOffset[mean];
            rb[x] = static_cast<u8>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
    StretchLut(bY, p, width, height, 1);

    // Colour differences: 3 x 3 median inside, the one-sample frame as it was.
    CopyPlaneFrame(aU, bU, p, width, height, 1);
    CopyPlaneFrame(aV, bV, p, width, height, 1);
    MedianPlane(aU + p + 1, p, bU + p + 1, p, width - 2, height - 2, 3, 3, 1, 1);
    MedianPlane(aV + p + 1, p, bV + p + 1, p, width - 2, height - 2, 3, 3, 1, 1);

    const int status = MergeYuvPlanes(bY, bU, bV, p, dst, dstStep, width, height);
    FreeImage(a);
    FreeImage(b);
    return status;
}
