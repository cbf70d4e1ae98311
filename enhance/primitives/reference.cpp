// Plain scalar kernels: each reads like the definition of its primitive and is the reference
// that the faster variants are tested against.
#include <cstdint>
#include <cstdlib>

#include "enhance/primitives/kernels.h"

namespace ov {
namespace {

using std::ptrdiff_t;

// Saturates an int to 0 ... 255, for sums and differences that can leave the byte range.
u8 ClampByte(int v) { return static_cast<u8>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Middle value of the window by counting: no sort, no working memory.
u8 MedianOfWindow(const u8* first, ptrdiff_t step, int cs, int maskWidth, int maskHeight) {
    // Histogram of the window's bytes. Rank is the zero-based position of the middle sample, and
    // the loop returns the first value whose running count passes it. For 3 x 3, rank = 4, so the
    // fifth smallest of nine is returned.
    int count[256] = {};
    for (int j = 0; j < maskHeight; ++j)
        for (int i = 0; i < maskWidth; ++i) ++count[first[j * step + i * cs]];
    const int rank = static_cast<int>(static_cast<std::int64_t>(maskWidth) * maskHeight / 2);
    int seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += count[v];
        if (seen > rank) return static_cast<u8>(v);
    }
    // Reached only when the counts never pass rank, which an odd, non-empty window does not allow.
    return 255;
}

void Median3x3(const u8* src, ptrdiff_t srcStep, u8* dst, ptrdiff_t dstStep, int n, int height, int cs) {
    // The window's first byte is one row up and one same-channel neighbour to the left of the
    // output byte, so the centre sits at (1, 1) in the window.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < n; ++x)
            dst[y * dstStep + x] = MedianOfWindow(src + (y - 1) * srcStep + x - cs, srcStep, cs, 3, 3);
}

// kMax true keeps the largest of the nine samples (dilation), false the smallest (erosion). The
// centre seeds best and is compared again inside the loop, which does not change the result.
template <bool kMax>
void Extreme3x3(const u8* src, ptrdiff_t srcStep, u8* dst, ptrdiff_t dstStep, int n, int height, int cs) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < n; ++x) {
            u8 best = src[y * srcStep + x];
            for (int j = -1; j <= 1; ++j) {
                for (int i = -1; i <= 1; ++i) {
                    const u8 v = src[(y + j) * srcStep + x + i * cs];
                    if (kMax ? v > best : v < best) best = v;
                }
            }
            dst[y * dstStep + x] = best;
        }
    }
}

// a / 8 rounded to the nearest integer, halves to the even neighbour.
int DivideBy8HalfEven(int a) {
    int q = a >> 3;  // floor, also for negative a
    // rem is 0 ... 7. For a = 12: q = 1, rem = 4, q odd, so 2 (1.5 goes up to even). For a = -12:
    // q = -2, rem = 4, q even, so -2 (-1.5 stays).
    const int rem = a - q * 8;
    if (rem > 4 || (rem == 4 && (q & 1) != 0)) ++q;
    return q;
}

// (16c - sum of the 8 neighbours) / 8 equals c plus (c minus the neighbours' mean). A flat area of
// 100 gives (1600 - 800) / 8 = 100, unchanged.
void Sharpen(const u8* src, ptrdiff_t srcStep, u8* dst, ptrdiff_t dstStep, int n, int height, int cs) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < n; ++x) {
            const u8* c = src + y * srcStep + x;
            int neighbours = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    if (i != 0 || j != 0) neighbours += c[j * srcStep + i * cs];
            dst[y * dstStep + x] = ClampByte(DivideBy8HalfEven(16 * c[0] - neighbours));
        }
    }
}

// Unnormalised integer convolution with neighbours cs bytes apart, clamped once at the end;
// kernel[j][i] weights the sample j rows and i neighbours away from the centre, offset by kRadius.
template <int kRadius>
void Convolve(const int (&kernel)[2 * kRadius + 1][2 * kRadius + 1], const u8* src, ptrdiff_t srcStep,
              u8* dst, ptrdiff_t dstStep, int n, int height, int cs) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < n; ++x) {
            int a = 0;
            for (int j = -kRadius; j <= kRadius; ++j)
                for (int i = -kRadius; i <= kRadius; ++i)
                    a += kernel[j + kRadius][i + kRadius] * src[(y + j) * srcStep + x + i * cs];
            dst[y * dstStep + x] = ClampByte(a);
        }
    }
}

// Both kernels sum to zero, so a flat area gives 0 and only changes of level show; negative
// responses clamp to 0.
constexpr int kLaplace33[3][3] = {{-1, -1, -1}, {-1, 8, -1}, {-1, -1, -1}};
constexpr int kLaplace55[5][5] = {{-1, -3, -4, -3, -1},
                                  {-3, 0, 6, 0, -3},
                                  {-4, 6, 20, 6, -4},
                                  {-3, 0, 6, 0, -3},
                                  {-1, -3, -4, -3, -1}};

void Laplace33(const u8* src, ptrdiff_t srcStep, u8* dst, ptrdiff_t dstStep, int n, int height, int cs) {
    Convolve<1>(kLaplace33, src, srcStep, dst, dstStep, n, height, cs);
}
void Laplace55(const u8* src, ptrdiff_t srcStep, u8* dst, ptrdiff_t dstStep, int n, int height, int cs) {
    Convolve<2>(kLaplace55, src, srcStep, dst, dstStep, n, height, cs);
}

// Colour-plane coefficients in 16-bit fixed point, rounded at the last step (0.492 -> 32244 / 65536).
constexpr int kHalf = 1 << 15;
constexpr int kU = 32244, kV = 57475;                          // 0.492, 0.877
constexpr int kRv = 74711, kGu = 25821, kGv = 38076, kBu = 133169;  // 1.140, 0.394, 0.581, 2.032

void SplitYuv(const u8* src, ptrdiff_t srcStep, u8* y, u8* u, u8* v, ptrdiff_t planeStep, int width,
              int height) {
    for (int r = 0; r < height; ++r) {
        const u8* s = src + r * srcStep;
        for (int x = 0; x < width; ++x) {
            const int p0 = s[3 * x], p1 = s[3 * x + 1], p2 = s[3 * x + 2];
            // The luma weights add up to 65536, so luma stays in 0 ... 255 and needs no clamp; U
            // is built from byte 2 and V from byte 0.
            const int luma = (19595 * p0 + 38470 * p1 + 7471 * p2) >> 16;
            y[r * planeStep + x] = static_cast<u8>(luma);
            // 0.492 x 255 + 128 stays inside 0 ... 255; V does not and is clamped.
            u[r * planeStep + x] = static_cast<u8>((kU * (p2 - luma) + (128 << 16) + kHalf) >> 16);
            v[r * planeStep + x] = ClampByte((kV * (p0 - luma) + (128 << 16) + kHalf) >> 16);
        }
    }
}

// Inverts SplitYuv with fixed-point coefficients, clamping each channel because the sums can leave
// the byte range. For example, y = 255 with v = 255 gives dv = 127 and a byte 0 of about 399
// before the clamp, so 255.
void MergeYuv(const u8* y, const u8* u, const u8* v, ptrdiff_t planeStep, u8* dst, ptrdiff_t dstStep,
              int width, int height) {
    for (int r = 0; r < height; ++r) {
        u8* d = dst + r * dstStep;
        for (int x = 0; x < width; ++x) {
            const int luma = y[r * planeStep + x] << 16;
            const int du = u[r * planeStep + x] - 128, dv = v[r * planeStep + x] - 128;
            d[3 * x] = ClampByte((luma + kRv * dv + kHalf) >> 16);
            d[3 * x + 1] = ClampByte((luma - kGu * du - kGv * dv + kHalf) >> 16);
            d[3 * x + 2] = ClampByte((luma + kBu * du + kHalf) >> 16);
        }
    }
}

}  // namespace

// The window starts anchorY rows up and anchorX same-channel neighbours to the left of the output
// byte; x runs over bytes, width x cs of them per row.
void MedianReference(const u8* src, ptrdiff_t srcStep, u8* dst, ptrdiff_t dstStep, int width, int height,
                     int cs, int maskWidth, int maskHeight, int anchorX, int anchorY) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * cs; ++x)
            dst[y * dstStep + x] = MedianOfWindow(src + (y - anchorY) * srcStep + x - anchorX * cs, srcStep, cs,
                                                  maskWidth, maskHeight);
}

// For each pixel, picks the window pixel whose summed L1 colour distance to every window pixel is
// least, and copies its three bytes, so the output is always a pixel of the window. Each pixel
// costs (2r + 1)^4 distances: radius 1 means 81, radius 2 means 625.
void ColourMedianReference(const u8* src, ptrdiff_t srcStep, u8* dst, ptrdiff_t dstStep, int width,
                           int height, int radius) {
    const int size = 2 * radius + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const u8* first = src + (y - radius) * srcStep + 3 * (x - radius);
            const u8* best = nullptr;
            int bestSum = 0;
            // Scan in row order; the first pixel with the least sum wins a tie.
            for (int j = 0; j < size; ++j) {
                for (int i = 0; i < size; ++i) {
                    const u8* p = first + j * srcStep + 3 * i;
                    int sum = 0;
                    for (int l = 0; l < size; ++l) {
                        for (int k = 0; k < size; ++k) {
                            const u8* q = first + l * srcStep + 3 * k;
                            sum += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
                        }
                    }
                    if (best == nullptr || sum < bestSum) {
                        best = p;
                        bestSum = sum;
                    }
                }
            }
            u8* d = dst + y * dstStep + 3 * x;
            d[0] = best[0];
            d[1] = best[1];
            d[2] = best[2];
        }
    }
}

// Works on planes only (neighbours one byte apart). The sum is 64-bit and the mean is truncated,
// so a 3 x 3 sum of 1000 gives 111.
void BoxMeanReference(const u8* src, ptrdiff_t srcStep, u8* dst, ptrdiff_t dstStep, int width, int height,
                      int maskWidth, int maskHeight, int anchorX, int anchorY) {
    const long long area = static_cast<long long>(maskWidth) * maskHeight;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const u8* first = src + (y - anchorY) * srcStep + (x - anchorX);
            long long sum = 0;
            for (int j = 0; j < maskHeight; ++j)
                for (int i = 0; i < maskWidth; ++i) sum += first[j * srcStep + i];
            dst[y * dstStep + x] = static_cast<u8>(sum / area);  // truncated mean
        }
    }
}

namespace {

// Always reports success, so a caller that falls back on false never does so through this table.
bool BoxMean(const u8* src, ptrdiff_t srcStep, u8* dst, ptrdiff_t dstStep, int width, int height, int maskWidth,
             int maskHeight, int anchorX, int anchorY) {
    BoxMeanReference(src, srcStep, dst, dstStep, width, height, maskWidth, maskHeight, anchorX, anchorY);
    return true;
}

bool ColourMedian(const u8* src, ptrdiff_t srcStep, u8* dst, ptrdiff_t dstStep, int width, int height, int radius) {
    ColourMedianReference(src, srcStep, dst, dstStep, width, height, radius);
    return true;
}

}  // namespace

// The brace order follows the Kernels fields: the max variant fills dilate3x3 and the min variant
// fills erode3x3. The function-local static is built once, on first use.
const Kernels& ReferenceKernels() {
    static const Kernels kernels = {Median3x3, Extreme3x3<true>, Extreme3x3<false>, Sharpen,
                                    Laplace33, Laplace55,        SplitYuv,          MergeYuv,
                                    MedianReference, BoxMean,    ColourMedian,      "ovprim scalar",
                                    "sc"};
    return kernels;
}

}  // namespace ov
