/*
 * Counts the byte levels of an image region and turns the counts into statistics: the 2 % low and
 * high points, the mean, a dark-background flag and a normalised histogram. CountLevels fills a
 * LevelCounts that MeasureImage and RegionHistogram read. ComputeImageStats measures inside the 5
 * % margins and drops the counts.
 */
#include <cstdint>
#include <cstring>

#include "enhance/tone/level_counts.h"
#include "enhance/tone/tone.h"

namespace ov {

void CountLevels(const unsigned char* image, int step, int x0, int y0, int regionWidth, int regionHeight,
                 int channels, LevelCounts* counts) {
    // Eight count arrays, so that runs of equal bytes do not wait on one counter's store.
    constexpr int kArrays = 8;
    std::uint32_t c[kArrays][256];
    std::memset(c, 0, sizeof c);
    // An empty region counts nothing: every count and the total stay zero.
    const bool empty = regionWidth <= 0 || regionHeight <= 0;
    const std::ptrdiff_t rowBytes = empty ? 0 : static_cast<std::ptrdiff_t>(regionWidth) * channels;
    const int rows = empty ? 0 : regionHeight;
    for (int y = 0; y < rows; ++y) {
        const unsigned char* p = image + static_cast<std::ptrdiff_t>(y0 + y) * step +
                                 static_cast<std::ptrdiff_t>(x0) * channels;
        std::ptrdiff_t i = 0;
        for (; i + kArrays <= rowBytes; i += kArrays)
            for (int k = 0; k < kArrays; ++k) ++c[k][p[i + k]];
        // Bytes left after the last group of eight go to the first array; the arrays are summed
        // below, so which array counts a byte does not matter.
        for (; i < rowBytes; ++i) ++c[0][p[i]];
    }
    for (int v = 0; v < 256; ++v) {
        std::uint64_t sum = 0;
        for (int k = 0; k < kArrays; ++k) sum += c[k][v];
        counts->count[v] = sum;
    }
    counts->total = static_cast<std::int64_t>(rowBytes) * rows;
}

void MeasureImage(const unsigned char* image, int step, int width, int height, int channels, ImageStats* stats,
                  LevelCounts* counts) {
    // width / 20 equals trunc(0.05 x width) for every positive width.
    const int mx = width / 20;
    const int my = height / 20;
    // For width 100, mx is 5 and columns 5 ... 94 are counted.
    CountLevels(image, step, mx, my, width - 2 * mx, height - 2 * my, channels, counts);
    const std::int64_t total = counts->total;
    const std::uint64_t n = static_cast<std::uint64_t>(total);

    // Exact integer tests: a level passes the 2 % point when 50 x running count > total.
    int low = 255;
    std::uint64_t running = 0;
    for (int v = 0; v < 256; ++v) {
        running += counts->count[v];
        // With total 1000, low is the first level whose running count passes 20. With nothing
        // counted the test never passes, and low stays 255.
        if (50 * running > n) {
            low = v;
            break;
        }
    }
    int high = 0;
    running = 0;
    for (int v = 255; v >= 0; --v) {
        running += counts->count[v];
        if (50 * running > n) {
            high = v;
            break;
        }
    }
    // A spread of 10 or less becomes exactly 10: low 100 and high 105 give high 110, low 250 and
    // high 252 give low 242.
    if (high - low <= 10) {
        if (high <= 245)
            high = low + 10;
        else
            low = high - 10;
    }

    std::uint64_t sum = 0;
    for (int v = 0; v < 256; ++v) sum += counts->count[v] * static_cast<std::uint64_t>(v);
    const double mean = total > 0 ? static_cast<double>(sum) / static_cast<double>(total) : 0.0;

    stats->lowPoint = low;
    stats->highPoint = high;
    stats->mean = mean;
    // Low 20, high 200 and mean 80 give a midpoint of 110 above the mean, so the flag is 1.
    stats->darkBackground = (low + high) * 0.5 > mean ? 1 : 0;
    for (int v = 0; v < 256; ++v)
        stats->histogram[v] =
            total > 0 ? static_cast<double>(counts->count[v]) / static_cast<double>(total) : 0.0;
}

void RegionHistogram(const unsigned char* image, int step, int x0, int y0, int regionWidth, int regionHeight,
                     double* histogram, int channels) {
    LevelCounts counts;
    CountLevels(image, step, x0, y0, regionWidth, regionHeight, channels, &counts);
    // Each entry is a fraction of the counted bytes; an empty region gives all zeros.
    for (int v = 0; v < 256; ++v)
        histogram[v] = counts.total > 0
                           ? static_cast<double>(counts.count[v]) / static_cast<double>(counts.total)
                           : 0.0;
}

void ComputeImageStats(const unsigned char* image, int step, int width, int height, ImageStats* stats,
                       int channels) {
    LevelCounts counts;
    MeasureImage(image, step, width, height, channels, stats, &counts);
}

}  // namespace ov
