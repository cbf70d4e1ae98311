#include <algorithm>
#include <cstdint>

#include "enhance/tone/level_counts.h"
#include "enhance/tone/tone.h"

namespace ov {
namespace {

using Table = unsigned char[256];

unsigned char ClampTruncate(double v) {
    if (v <= 0.0) return 0;
    if (v >= 255.0) return 255;
    return static_cast<unsigned char>(v);
}

// Maps the width x channels bytes of every row through the table; the filler stays as it is.
void ApplyTable(unsigned char* image, int step, int width, int height, int channels, const Table table) {
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * channels;
    for (int y = 0; y < height; ++y) {
        unsigned char* p = image + static_cast<std::ptrdiff_t>(y) * step;
        std::ptrdiff_t i = 0;
        for (; i + 8 <= rowBytes; i += 8) {
            const unsigned char a0 = table[p[i]], a1 = table[p[i + 1]], a2 = table[p[i + 2]],
                                a3 = table[p[i + 3]], a4 = table[p[i + 4]], a5 = table[p[i + 5]],
                                a6 = table[p[i + 6]], a7 = table[p[i + 7]];
            p[i] = a0;
            p[i + 1] = a1;
            p[i + 2] = a2;
            p[i + 3] = a3;
            p[i + 4] = a4;
            p[i + 5] = a5;
            p[i + 6] = a6;
            p[i + 7] = a7;
        }
        for (; i < rowBytes; ++i) p[i] = table[p[i]];
    }
}

void BuildStretch(const ImageStats& s, Table t) {
    const int span = s.highPoint - s.lowPoint;
    // Gain and offset in single precision: the curve's values at the 2 % points depend on it.
    const float gain = 4 * span <= 255 ? 4.0f : 255.0f / static_cast<float>(span);
    const float offset = -gain * static_cast<float>(s.lowPoint);
    for (int i = 0; i < 256; ++i) {
        const float v = static_cast<float>(i) * gain + offset;
        t[i] = ClampTruncate(static_cast<double>(v));
    }
}

void BuildDark(const ImageStats& s, Table t) {
    const int span = s.highPoint - s.lowPoint;
    const double gain = 4 * span <= 255 ? 4.0 : 255.0 / span;
    for (int i = 0; i < 256; ++i) {
        // Not clamped: stretched levels beyond 280.5 fall again and reach black near 562.
        const double stretched = i * gain - s.lowPoint * gain;
        const double u = 1.1 - stretched / 255;
        t[i] = ClampTruncate(255 * (1 - 0.82 * u * u));
    }
}

// t[i] = min(255, trunc(2 x i x running(i) / total)), in integers so that a uniform frame maps
// exactly onto 2 x its level whatever the frame size.
void BuildEqualize(const LevelCounts& c, Table t) {
    const std::uint64_t total = c.total > 0 ? static_cast<std::uint64_t>(c.total) : 1;
    std::uint64_t running = 0;
    for (int i = 0; i < 256; ++i) {
        running += c.count[i];
        const std::uint64_t v = 2 * static_cast<std::uint64_t>(i) * running / total;
        t[i] = static_cast<unsigned char>(std::min<std::uint64_t>(v, 255));
    }
}

void BuildEqualizeBright(const LevelCounts& c, Table t) {
    Table e;
    BuildEqualize(c, e);
    for (int i = 0; i < 256; ++i) {
        const double v = e[i];
        t[i] = ClampTruncate(2 * v - v * v * 0.00392);
    }
}

// Statistics of the image, its curve, then the image mapped through the curve in place.
template <class Build>
void MapThroughCurve(unsigned char* image, int step, int width, int height, int channels, Build build) {
    ImageStats stats;
    LevelCounts counts;
    MeasureImage(image, step, width, height, channels, &stats, &counts);
    Table t;
    build(stats, counts, t);
    ApplyTable(image, step, width, height, channels, t);
}

}  // namespace

void StretchLut(unsigned char* image, int step, int width, int height, int channels) {
    MapThroughCurve(image, step, width, height, channels,
                    [](const ImageStats& stats, const LevelCounts&, Table& t) { BuildStretch(stats, t); });
}

void DarkLut(unsigned char* image, int step, int width, int height, int channels) {
    MapThroughCurve(image, step, width, height, channels,
                    [](const ImageStats& stats, const LevelCounts&, Table& t) { BuildDark(stats, t); });
}

void EqualizeLut(unsigned char* image, int step, int width, int height, int channels) {
    MapThroughCurve(image, step, width, height, channels,
                    [](const ImageStats&, const LevelCounts& counts, Table& t) { BuildEqualize(counts, t); });
}

void EqualizeBrightLut(unsigned char* image, int step, int width, int height, int channels) {
    MapThroughCurve(image, step, width, height, channels,
                    [](const ImageStats&, const LevelCounts& counts, Table& t) { BuildEqualizeBright(counts, t); });
}

}  // namespace ov
