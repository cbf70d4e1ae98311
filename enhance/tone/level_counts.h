// Exact level counts of an image region, the ground for the statistics and the equalising curves.
#pragma once

#include <cstdint>

#include "enhance/tone/tone.h"

namespace ov {

struct LevelCounts {
    std::uint64_t count[256];
    std::int64_t total;  // bytes counted: region pixels x channels
};

// Counts the bytes from byte x0 x channels to (x0 + regionWidth) x channels of regionHeight rows.
void CountLevels(const unsigned char* image, int step, int x0, int y0, int regionWidth, int regionHeight,
                 int channels, LevelCounts* counts);
// Counts over the image minus its 5 % margins and derives the statistics from them.
void MeasureImage(const unsigned char* image, int step, int width, int height, int channels, ImageStats* stats,
                  LevelCounts* counts);

}  // namespace ov
