// CLAHE on a grid of regions: histogram, clip and mapping per region, then a bilinear blend
// of the four nearest regions' mappings for every sample.
#include "enhance/temporal/clahe.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace ov {

void ClaheMakeLut(u8* lut, int min, int max, int nrBins) {
    assert(nrBins > 0 && min < max);
    const int binSize = (max - min) / nrBins + 1;
    for (int i = 0; i < 256; ++i) {
        const int level = i < min ? min : (i > max ? max : i);
        lut[i] = static_cast<u8>((level - min) / binSize);
    }
}

void ClaheMakeHistogram(const u8* region, int step, int width, int height, uint32_t* histogram, int nrBins,
                        const u8* lut) {
    assert(nrBins > 0);
    // Four interleaved counts, so that runs of one level do not wait on the same counter.
    uint32_t counts[4][256];
    const size_t used = static_cast<size_t>(nrBins < 256 ? nrBins : 256);  // lut values lie below nrBins
    for (auto& c : counts) std::memset(c, 0, used * sizeof(uint32_t));
    for (int y = 0; y < height; ++y) {
        const u8* row = region + static_cast<ptrdiff_t>(y) * step;
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            ++counts[0][lut[row[x]]];
            ++counts[1][lut[row[x + 1]]];
            ++counts[2][lut[row[x + 2]]];
            ++counts[3][lut[row[x + 3]]];
        }
        for (; x < width; ++x) ++counts[0][lut[row[x]]];
    }
    for (int i = 0; i < nrBins; ++i)
        histogram[i] = i < 256 ? counts[0][i] + counts[1][i] + counts[2][i] + counts[3][i] : 0;
}

void ClaheClipHistogram(uint32_t* histogram, int nrBins, uint32_t limit) {
    int64_t excess = 0;
    for (int i = 0; i < nrBins; ++i) {
        if (histogram[i] > limit) excess += histogram[i] - limit;
    }
    // First pass: clip, and give every bin below the limit an equal share of the excess.
    const int64_t increment = excess / nrBins;
    const int64_t upper = int64_t{limit} - increment;
    for (int i = 0; i < nrBins; ++i) {
        const int64_t count = histogram[i];
        if (count > limit) {
            histogram[i] = limit;
        } else if (count > upper) {
            excess -= limit - count;
            histogram[i] = limit;
        } else {
            histogram[i] = static_cast<uint32_t>(count + increment);
            excess -= increment;
        }
    }
    // Then spread what is left evenly, from successive starting bins. A sweep over every start
    // that places nothing means the limit leaves no room; stop rather than loop for ever.
    while (excess > 0) {
        const int64_t before = excess;
        for (int start = 0; start < nrBins && excess > 0; ++start) {
            const int64_t stepSize = std::max<int64_t>(1, nrBins / excess);
            for (int64_t i = start; i < nrBins && excess > 0; i += stepSize) {
                if (histogram[i] < limit) {
                    ++histogram[i];
                    --excess;
                }
            }
        }
        if (excess == before) break;
    }
}

void ClaheMapHistogram(uint32_t* histogram, int min, int max, int nrBins, uint32_t nrPixels) {
    // Single precision, as the mapping has always been computed.
    const float scale = static_cast<float>(max - min) / static_cast<float>(nrPixels);
    const float low = static_cast<float>(min);
    uint32_t sum = 0;
    for (int i = 0; i < nrBins; ++i) {
        sum += histogram[i];
        const float level = low + static_cast<float>(sum) * scale;
        const uint32_t mapped = static_cast<uint32_t>(level);
        histogram[i] = mapped > static_cast<uint32_t>(max) ? static_cast<uint32_t>(max) : mapped;
    }
}

void ClaheInterpolate(u8* block, int step, const uint32_t* mapLU, const uint32_t* mapRU, const uint32_t* mapLB,
                      const uint32_t* mapRB, int subX, int subY, const u8* lut) {
    // Truncating division; a shift when the area is a power of two gives the same result.
    const uint32_t area = static_cast<uint32_t>(subX) * static_cast<uint32_t>(subY);
    for (int y = 0; y < subY; ++y) {
        u8* row = block + static_cast<ptrdiff_t>(y) * step;
        const uint32_t yInv = static_cast<uint32_t>(subY - y);
        const uint32_t yw = static_cast<uint32_t>(y);
        for (int x = 0; x < subX; ++x) {
            const uint32_t xInv = static_cast<uint32_t>(subX - x);
            const uint32_t xw = static_cast<uint32_t>(x);
            const u8 g = lut[row[x]];
            const uint32_t sum = yInv * (xInv * mapLU[g] + xw * mapRU[g]) + yw * (xInv * mapLB[g] + xw * mapRB[g]);
            row[x] = static_cast<u8>(sum / area);
        }
    }
}

int ClaheClipLimit(int nrPixels, int nrBins, double clipFactor) {
    // A factor that is negative, NaN or infinite, or so large that the limit leaves the int
    // range, takes the whole count: no clipping. A limit below the flat histogram's height
    // would leave excess that no bin can take.
    if (!(clipFactor > 0.0) || !std::isfinite(clipFactor)) return nrPixels;
    const int64_t flat = (int64_t{nrPixels} + nrBins - 1) / nrBins;  // ceil(N / nrBins)
    // Extended precision, then truncation.
    const long double limit =
        static_cast<long double>(flat) + static_cast<long double>(clipFactor) * static_cast<long double>(nrPixels - flat);
    if (limit >= static_cast<long double>(INT_MAX)) return nrPixels;
    return static_cast<int>(limit);
}

int Clahe(u8* plane, int xres, int yres, u8 min, u8 max, int nrX, int nrY, int nrBins, double clipFactor) {
    if (nrX > kClaheMaxRegions) return kClaheTooManyX;
    if (nrY > kClaheMaxRegions) return kClaheTooManyY;
    // No region count of zero or below may reach the divisions that follow.
    if (nrX < 1 || nrY < 1) return kClaheTooFewRegions;
    if (xres <= 0 || xres % nrX != 0) return kClaheXRes;
    if (yres <= 0 || yres % nrY != 0) return kClaheYRes;
    // max above 255 (kClaheMaxLevel) cannot arise with byte levels.
    if (min >= max) return kClaheLevels;
    if (nrX < 2 || nrY < 2) return kClaheTooFewRegions;
    if (clipFactor == 0.0) return 0;
    if (nrBins == 0) nrBins = kClaheDefaultBins;
    assert(nrBins > 0);

    const size_t binCount = static_cast<size_t>(nrX) * static_cast<size_t>(nrY) * static_cast<size_t>(nrBins);
    std::unique_ptr<uint32_t[]> maps(new (std::nothrow) uint32_t[binCount]);
    // Each region's mapping by level, for the blend.
    const size_t regionCount = static_cast<size_t>(nrX) * static_cast<size_t>(nrY);
    std::unique_ptr<u8[]> levelMaps(new (std::nothrow) u8[regionCount * 256]);
    if (!maps || !levelMaps) return kClaheMemory;

    const int xs = xres / nrX;
    const int ys = yres / nrY;
    const int nrPixels = xs * ys;
    const int limit = ClaheClipLimit(nrPixels, nrBins, clipFactor);

    u8 lut[256];
    ClaheMakeLut(lut, min, max, nrBins);

    for (int j = 0; j < nrY; ++j) {
        for (int i = 0; i < nrX; ++i) {
            uint32_t* hist = maps.get() + (static_cast<size_t>(j) * nrX + i) * nrBins;
            const u8* region = plane + static_cast<ptrdiff_t>(j) * ys * xres + static_cast<ptrdiff_t>(i) * xs;
            ClaheMakeHistogram(region, xres, xs, ys, hist, nrBins, lut);
            ClaheClipHistogram(hist, nrBins, static_cast<uint32_t>(limit));
            ClaheMapHistogram(hist, min, max, nrBins, static_cast<uint32_t>(nrPixels));
            u8* levels = levelMaps.get() + (static_cast<size_t>(j) * nrX + i) * 256;
            for (int v = 0; v < 256; ++v) levels[v] = static_cast<u8>(hist[lut[v]]);  // mappings <= max
        }
    }

    // Blocks: half a region at the first and last block row and column (the last takes the
    // remainder of an odd size, so every sample is mapped), whole regions between, each
    // between the mappings of the regions whose centres surround it.
    auto split = [](int k, int count, int size, int* sub, int* first, int* second) {
        if (k == 0) {
            *sub = size / 2;
            *first = *second = 0;
        } else if (k == count) {
            *sub = size - size / 2;
            *first = *second = count - 1;
        } else {
            *sub = size;
            *first = k - 1;
            *second = k;
        }
    };
    auto map = [&](int rx, int ry) { return levelMaps.get() + (static_cast<size_t>(ry) * nrX + rx) * 256; };
    const ClaheBlockInterpolator interpolate = ActiveClaheInterpolator();
    ptrdiff_t rowOffset = 0;
    for (int by = 0; by <= nrY; ++by) {
        int subY = 0, yU = 0, yB = 0;
        split(by, nrY, ys, &subY, &yU, &yB);
        int column = 0;
        for (int bx = 0; bx <= nrX; ++bx) {
            int subX = 0, xL = 0, xR = 0;
            split(bx, nrX, xs, &subX, &xL, &xR);
            interpolate(plane + rowOffset + column, xres, map(xL, yU), map(xR, yU), map(xL, yB), map(xR, yB), subX,
                        subY);
            column += subX;
        }
        rowOffset += static_cast<ptrdiff_t>(subY) * xres;
    }
    return limit;
}

}  // namespace ov
