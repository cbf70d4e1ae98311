// ResizeImage: scales a region of an image into a destination, by nearest neighbour, linear,
// cubic (Lagrange), Lanczos (three lobes) or area averaging.
//
// The separable modes precompute, once per call, the source taps and Q14 weights of every
// destination column and row, then run a horizontal pass per source row (kept in a ring of
// rows, so each source row is filtered once) and a vertical pass per destination row.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "enhance/primitives/primitives.h"
#include "enhance/primitives/resize_kernels.h"

namespace ov {
namespace {

using resize::kWeightBits;

constexpr int kNearest = 1;
constexpr int kLinear = 2;
constexpr int kCubic = 4;
constexpr int kArea = 8;
constexpr int kLanczos = 16;

constexpr int kOne = 1 << kWeightBits;
// Absorbs the representation error of factor products such as 1.875 x 576.
constexpr double kEps = 1e-7;

// Taps along one axis: for output position i, n source positions from start[i] with Q14
// weights w[i * n ...] that sum to exactly kOne, so a constant image stays constant.
struct Taps {
    int n = 0;
    std::vector<int> start;
    std::vector<int> w;
};

// Destination pixels written along one axis; 0 means the result would be empty.
int WrittenLength(int dstLength, int regionLength, double factor) {
    const double scaled = factor * regionLength + kEps;
    const double whole = std::floor(scaled);
    if (whole >= 1) return whole < dstLength ? static_cast<int>(whole) : dstLength;
    return scaled >= 0.5 ? 1 : 0;
}

// Region position of destination pixel i for nearest neighbour. A single pixel kept by the
// half-pixel rule can map one past the region, which is read like any pixel of the image; past
// the image's last pixel (`last`, counted from the region's first) it takes that last pixel.
int NearestIndex(int i, double factor, int last) {
    const double c = std::floor((i + 0.5) / factor + kEps);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(last)));
}

// Region coordinate of destination pixel i for the interpolating modes: the first and last
// destination pixels meet the first and last region pixels.
double Coordinate(int i, double factor, int regionLength) {
    const double span = factor * regionLength;
    if (span <= 1) return 0;
    return std::min(i * (regionLength - 1.0) / (span - 1.0), regionLength - 1.0);
}

// Rounds weights that sum to one (after normalising) to Q14, giving the rounding remainder to
// the largest weight so that the sum is exact.
void Quantize(const double* weights, int n, int* out) {
    double sum = 0;
    for (int t = 0; t < n; ++t) sum += weights[t];
    int total = 0;
    int largest = 0;
    for (int t = 0; t < n; ++t) {
        out[t] = static_cast<int>(std::lround(weights[t] / sum * kOne));
        total += out[t];
        if (std::abs(weights[t]) > std::abs(weights[largest])) largest = t;
    }
    out[largest] += kOne - total;
}

void Prepare(Taps& taps, int n, int count) {
    taps.n = n;
    taps.start.assign(count, 0);
    taps.w.assign(static_cast<size_t>(count) * n, 0);
}

void LinearTaps(int count, int origin, int regionLength, int imageLength, double factor, Taps& taps) {
    Prepare(taps, 2, count);
    for (int i = 0; i < count; ++i) {
        const double u = Coordinate(i, factor, regionLength);
        const double whole = std::floor(u);
        const int k = origin + static_cast<int>(whole);
        int* w = &taps.w[static_cast<size_t>(i) * 2];
        if (k >= imageLength - 1) {
            // On the image's last sample: the pair ending there, all weight on it.
            taps.start[i] = imageLength - 2;
            w[0] = 0;
            w[1] = kOne;
        } else {
            const int frac = std::min(static_cast<int>(std::floor((u - whole) * kOne + kEps)), kOne);
            taps.start[i] = k;
            w[0] = kOne - frac;
            w[1] = frac;
        }
    }
}

void CubicTaps(int count, int origin, int regionLength, int imageLength, double factor, Taps& taps) {
    Prepare(taps, 4, count);
    for (int i = 0; i < count; ++i) {
        const double u = Coordinate(i, factor, regionLength);
        const double whole = std::floor(u);
        const int k = origin + static_cast<int>(whole);
        // Samples k-1 .. k+2, shifted so that the window stays inside the image.
        const int start = std::clamp(k - 1, 0, imageLength - 4);
        const double t = (k - start) + (u - whole);
        // Lagrange basis on the nodes 0, 1, 2, 3.
        const double l[4] = {-(t - 1) * (t - 2) * (t - 3) / 6, t * (t - 2) * (t - 3) / 2, -t * (t - 1) * (t - 3) / 2,
                             t * (t - 1) * (t - 2) / 6};
        taps.start[i] = start;
        Quantize(l, 4, &taps.w[static_cast<size_t>(i) * 4]);
    }
}

double Lanczos3(double d) {
    if (std::abs(d) < 1e-12) return 1;
    if (std::abs(d) >= 3) return 0;
    const double pd = M_PI * d;
    return 3 * std::sin(pd) * std::sin(pd / 3) / (pd * pd);
}

void LanczosTaps(int count, int origin, int regionLength, int imageLength, double factor, Taps& taps) {
    Prepare(taps, 6, count);
    for (int i = 0; i < count; ++i) {
        const double u = Coordinate(i, factor, regionLength);
        const double whole = std::floor(u);
        const int k = origin + static_cast<int>(whole);
        // Samples k-2 .. k+3, shifted to stay inside the image; the weights are normalised.
        const int start = std::clamp(k - 2, 0, imageLength - 6);
        double l[6];
        for (int q = 0; q < 6; ++q) l[q] = Lanczos3((k - start - q) + (u - whole));
        taps.start[i] = start;
        Quantize(l, 6, &taps.w[static_cast<size_t>(i) * 6]);
    }
}

// Near-integers from i / factor become integers, so that no tap of zero area appears.
double Snap(double v) {
    const double r = std::round(v);
    return std::abs(v - r) < 1e-9 ? r : v;
}

// Source interval [a, b) that destination pixel i covers, clipped to the image.
void AreaSpan(int i, int origin, int imageLength, double factor, double& a, double& b) {
    a = std::clamp(origin + Snap(i / factor), 0.0, imageLength - 1.0);
    b = std::clamp(origin + Snap((i + 1) / factor), a, static_cast<double>(imageLength));
    if (b <= a) b = a + 1;
}

// Covered fractions along one axis: for output position i, n source positions from start[i]
// with the lengths cover[i * n ...] that the pixel's interval covers of each.
struct Cover {
    int n = 0;
    std::vector<int> start;
    std::vector<double> cover;
};

void AreaCover(int count, int origin, int imageLength, double factor, Cover& c) {
    int n = 2;
    for (int i = 0; i < count; ++i) {
        double a = 0;
        double b = 0;
        AreaSpan(i, origin, imageLength, factor, a, b);
        n = std::max(n, static_cast<int>(std::ceil(b)) - static_cast<int>(std::floor(a)));
    }
    n = std::min(n, imageLength);
    c.n = n;
    c.start.assign(count, 0);
    c.cover.assign(static_cast<size_t>(count) * n, 0.0);
    for (int i = 0; i < count; ++i) {
        double a = 0;
        double b = 0;
        AreaSpan(i, origin, imageLength, factor, a, b);
        const int first = static_cast<int>(std::floor(a));
        const int start = std::min(first, imageLength - n);
        double* cover = &c.cover[static_cast<size_t>(i) * n];
        for (int q = 0; q < n; ++q) {
            const int p = start + q;
            cover[q] = std::max(0.0, std::min(b, p + 1.0) - std::max(a, static_cast<double>(p)));
        }
        c.start[i] = start;
    }
}

void AreaTaps(int count, int origin, int imageLength, double factor, Taps& taps) {
    Cover c;
    AreaCover(count, origin, imageLength, factor, c);
    Prepare(taps, c.n, count);
    taps.start = c.start;
    for (int i = 0; i < count; ++i)
        Quantize(&c.cover[static_cast<size_t>(i) * c.n], c.n, &taps.w[static_cast<size_t>(i) * c.n]);
}

void AxisTaps(int mode, int count, int origin, int regionLength, int imageLength, double factor, Taps& taps) {
    switch (mode) {
        case kLinear: LinearTaps(count, origin, regionLength, imageLength, factor, taps); break;
        case kCubic: CubicTaps(count, origin, regionLength, imageLength, factor, taps); break;
        case kLanczos: LanczosTaps(count, origin, regionLength, imageLength, factor, taps); break;
        default: AreaTaps(count, origin, imageLength, factor, taps); break;
    }
}

struct Geometry {
    int x, y;                       // region origin in the image
    int regionWidth, regionHeight;  // clipped to the image
    int width, height;              // written destination size
};

void ResizeNearest(const u8* src, int srcWidth, int srcHeight, int srcStep, u8* dst, int dstStep, const Geometry& g,
                   double xFactor, double yFactor) {
    std::vector<int> column(g.width);
    for (int i = 0; i < g.width; ++i) column[i] = 3 * (g.x + NearestIndex(i, xFactor, srcWidth - 1 - g.x));
    const size_t rowBytes = static_cast<size_t>(3) * g.width;
    int previous = -1;
    for (int j = 0; j < g.height; ++j) {
        const int r = g.y + NearestIndex(j, yFactor, srcHeight - 1 - g.y);
        u8* d = dst + static_cast<std::ptrdiff_t>(j) * dstStep;
        if (r == previous) {
            std::memcpy(d, d - dstStep, rowBytes);
            continue;
        }
        const u8* s = src + static_cast<std::ptrdiff_t>(r) * srcStep;
        int i = 0;
        // Four bytes a pixel, the fourth overwritten by the next pixel, while it lies in the row.
        for (; i + 1 < g.width && column[i] + 4 <= 3 * srcWidth; ++i) std::memcpy(d + 3 * i, s + column[i], 4);
        for (; i < g.width; ++i) {
            const u8* p = s + column[i];
            d[3 * i] = p[0];
            d[3 * i + 1] = p[1];
            d[3 * i + 2] = p[2];
        }
        previous = r;
    }
}

// Super-sampling by one half with every 2 x 2 block inside the image: the same result as the
// two passes, whose weights are then exactly 1/2.
void ResizeHalve(const resize::Kernels& kernels, const u8* src, int srcWidth, int srcStep, u8* dst, int dstStep,
                 const Geometry& g) {
    const int available = 3 * (srcWidth - g.x);
    for (int j = 0; j < g.height; ++j) {
        const u8* a = src + static_cast<std::ptrdiff_t>(g.y + 2 * j) * srcStep + 3 * g.x;
        kernels.halve(a, a + srcStep, available, g.width, dst + static_cast<std::ptrdiff_t>(j) * dstStep);
    }
}

// Each Q14 weight of an area window is off its exact value by up to one step, and the errors of
// both axes add up: beyond this many taps together the average could drift by half a level.
constexpr int kQ14AreaTaps = 32;

// Super-sampling over wide windows (strong shrinking): each covered area averaged in double
// precision and rounded once.
void ResizeAreaWide(const u8* src, int srcStep, u8* dst, int dstStep, const Geometry& g, const Cover& cx,
                    const Cover& cy) {
    std::vector<double> totalX(g.width);
    for (int i = 0; i < g.width; ++i)
        for (int q = 0; q < cx.n; ++q) totalX[i] += cx.cover[static_cast<size_t>(i) * cx.n + q];
    std::vector<double> sum(static_cast<size_t>(3) * g.width);
    for (int j = 0; j < g.height; ++j) {
        std::fill(sum.begin(), sum.end(), 0.0);
        const double* wy = &cy.cover[static_cast<size_t>(j) * cy.n];
        double totalY = 0;
        for (int t = 0; t < cy.n; ++t) {
            totalY += wy[t];
            if (wy[t] == 0) continue;
            const u8* row = src + static_cast<std::ptrdiff_t>(cy.start[j] + t) * srcStep;
            for (int i = 0; i < g.width; ++i) {
                const double* wx = &cx.cover[static_cast<size_t>(i) * cx.n];
                const u8* p = row + 3 * cx.start[i];
                double s0 = 0;
                double s1 = 0;
                double s2 = 0;
                for (int q = 0; q < cx.n; ++q) {
                    s0 += wx[q] * p[3 * q];
                    s1 += wx[q] * p[3 * q + 1];
                    s2 += wx[q] * p[3 * q + 2];
                }
                sum[3 * i] += wy[t] * s0;
                sum[3 * i + 1] += wy[t] * s1;
                sum[3 * i + 2] += wy[t] * s2;
            }
        }
        u8* d = dst + static_cast<std::ptrdiff_t>(j) * dstStep;
        for (int i = 0; i < g.width; ++i) {
            const double area = totalX[i] * totalY;
            for (int c = 0; c < 3; ++c)
                d[3 * i + c] = static_cast<u8>(std::clamp(std::lround(sum[3 * i + c] / area), 0L, 255L));
        }
    }
}

void ResizeSeparable(const resize::Kernels& kernels, int mode, const u8* src, int srcWidth, int srcHeight, int srcStep,
                     u8* dst, int dstStep, const Geometry& g, double xFactor, double yFactor) {
    if (mode == kArea) {
        Cover cx;
        Cover cy;
        AreaCover(g.width, g.x, srcWidth, xFactor, cx);
        AreaCover(g.height, g.y, srcHeight, yFactor, cy);
        if (cx.n + cy.n > kQ14AreaTaps) {
            ResizeAreaWide(src, srcStep, dst, dstStep, g, cx, cy);
            return;
        }
    }
    Taps tx;
    Taps ty;
    AxisTaps(mode, g.width, g.x, g.regionWidth, srcWidth, xFactor, tx);
    AxisTaps(mode, g.height, g.y, g.regionHeight, srcHeight, yFactor, ty);

    // Per output byte: offset of its first tap and its weights in pairs, as the kernels read them.
    const int count = 3 * g.width;
    const int nx = tx.n;
    const int pairs = resize::PairCount(nx);
    std::vector<int32_t> offset(count);
    std::vector<int16_t> pairWeights(static_cast<size_t>(2) * pairs * count);
    for (int i = 0; i < g.width; ++i) {
        const int* w = &tx.w[static_cast<size_t>(i) * nx];
        for (int c = 0; c < 3; ++c) {
            const int k = 3 * i + c;
            offset[k] = 3 * tx.start[i] + c;
            for (int p = 0; p < pairs; ++p) {
                int16_t* wp = &pairWeights[2 * (static_cast<size_t>(p) * count + k)];
                const bool lone = 2 * p + 1 >= nx;  // odd last tap, read as the second of a pair
                wp[0] = static_cast<int16_t>(lone ? 0 : w[2 * p]);
                wp[1] = static_cast<int16_t>(lone ? w[nx - 1] : w[2 * p + 1]);
            }
        }
    }

    // Two taps with weights adding up to one (linear) have their own passes where the kernels
    // offer them; they give the same integers as the general ones.
    const int rowBytes = 3 * srcWidth;
    resize::LinearPlan plan;
    const bool linearRows = kernels.hpassLinear != nullptr && nx == 2 &&
                            resize::PlanLinear(offset.data(), pairWeights.data(), count, rowBytes, plan);
    // Rows filtered with weights of 0 .. 1 that add up to one hold 0 .. 16320, as the vertical
    // two-tap pass needs.
    bool convexRows = true;
    for (int v : tx.w) convexRows = convexRows && v >= 0;
    const bool linearColumns = kernels.vpassLinear != nullptr && ty.n == 2 && convexRows;

    // Ring of horizontally filtered source rows: row r lives in slot r % ny. The windows move
    // down monotonically, so a row is filtered once and stays until it leaves the window.
    const int ny = ty.n;
    const size_t lineLength = static_cast<size_t>(count) + resize::kRowSlack;
    std::vector<int16_t> ring(ny * lineLength);
    std::vector<int> slotRow(ny, -1);
    std::vector<const int16_t*> rows(ny);

    for (int j = 0; j < g.height; ++j) {
        const int* wy = &ty.w[static_cast<size_t>(j) * ny];
        u8* out = dst + static_cast<std::ptrdiff_t>(j) * dstStep;
        const bool linearPair = linearColumns && wy[0] >= 0 && wy[1] >= 0 && wy[0] + wy[1] == kOne;
        if (linearRows && linearPair && kernels.bothLinear != nullptr) {
            // Two rows that the ring lacks and no later destination row reads (shrinking) go
            // straight into the destination.
            const int r = ty.start[j];
            const bool readLater = j + 1 < g.height && ty.start[j + 1] <= r + 1;
            if (!readLater && slotRow[r % 2] != r && slotRow[(r + 1) % 2] != r + 1) {
                const u8* row = src + static_cast<std::ptrdiff_t>(r) * srcStep;
                kernels.bothLinear(row, row + srcStep, wy[1], plan, out);
                continue;
            }
        }
        for (int t = 0; t < ny; ++t) {
            const int r = ty.start[j] + t;
            const int slot = r % ny;
            int16_t* line = &ring[slot * lineLength];
            if (slotRow[slot] != r) {
                const u8* source = src + static_cast<std::ptrdiff_t>(r) * srcStep;
                if (linearRows)
                    kernels.hpassLinear(source, plan, line);
                else
                    kernels.hpass(source, rowBytes, offset.data(), pairWeights.data(), nx, count, line);
                slotRow[slot] = r;
            }
            rows[t] = line;
        }
        if (linearPair)
            kernels.vpassLinear(rows[0], rows[1], wy[1], count, out);
        else
            kernels.vpass(rows.data(), wy, ny, count, out);
    }
}

}  // namespace

int ResizeImageWith(const resize::Kernels& kernels, const u8* src, int srcWidth, int srcHeight, int srcStep, int x,
                    int y, int regionWidth, int regionHeight, u8* dst, int dstStep, int dstWidth, int dstHeight,
                    double xFactor, double yFactor, int interpolation) {
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (srcWidth <= 0 || srcHeight <= 0 || regionWidth <= 0 || regionHeight <= 0 || x < 0 || y < 0) return kErrSize;
    if (x >= srcWidth || y >= srcHeight) return kWarnRegionOutside;
    if (dstWidth <= 0 || dstHeight <= 0) return kErrSize;
    if (srcStep < 3LL * srcWidth || dstStep < 3LL * dstWidth) return kErrStep;
    if (!(std::isfinite(xFactor) && xFactor > 0 && std::isfinite(yFactor) && yFactor > 0)) return kErrFactor;
    if (interpolation != kNearest && interpolation != kLinear && interpolation != kCubic && interpolation != kArea &&
        interpolation != kLanczos)
        return kErrInterpolation;
    // Area averaging only shrinks.
    if (interpolation == kArea && (xFactor > 1 || yFactor > 1)) return kErrInterpolation;

    // Small images lack the samples of the wider kernels.
    int mode = interpolation;
    const int smaller = std::min(srcWidth, srcHeight);
    if (smaller < 8 && mode == kLanczos) mode = kCubic;
    if (smaller < 4 && mode == kCubic) mode = kLinear;
    if (smaller < 2) mode = kNearest;

    Geometry g{};
    g.x = x;
    g.y = y;
    g.regionWidth = std::min(regionWidth, srcWidth - x);
    g.regionHeight = std::min(regionHeight, srcHeight - y);
    g.width = WrittenLength(dstWidth, g.regionWidth, xFactor);
    g.height = WrittenLength(dstHeight, g.regionHeight, yFactor);
    if (g.width == 0 || g.height == 0) return kErrEmptyResize;

    // Working memory is taken before the first destination byte is written.
    try {
        if (mode == kArea && xFactor == 0.5 && yFactor == 0.5 && kernels.halve != nullptr &&
            g.x + 2 * g.width <= srcWidth && g.y + 2 * g.height <= srcHeight)
            ResizeHalve(kernels, src, srcWidth, srcStep, dst, dstStep, g);
        else if (mode == kNearest)
            ResizeNearest(src, srcWidth, srcHeight, srcStep, dst, dstStep, g, xFactor, yFactor);
        else
            ResizeSeparable(kernels, mode, src, srcWidth, srcHeight, srcStep, dst, dstStep, g, xFactor, yFactor);
    } catch (const std::bad_alloc&) {
        return kErrMemory;
    }
    return kOk;
}

int ResizeImage(const u8* src, int srcWidth, int srcHeight, int srcStep, int x, int y, int regionWidth,
                int regionHeight, u8* dst, int dstStep, int dstWidth, int dstHeight, double xFactor, double yFactor,
                int interpolation) {
    return ResizeImageWith(resize::ActiveKernels(), src, srcWidth, srcHeight, srcStep, x, y, regionWidth, regionHeight,
                           dst, dstStep, dstWidth, dstHeight, xFactor, yFactor, interpolation);
}

}  // namespace ov
