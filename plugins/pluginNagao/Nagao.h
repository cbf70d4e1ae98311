// Nagao smoothing: every inner pixel takes the mean of the most uniform of nine windows of nine
// pixels around it (four wedges, five 3 x 3 squares), uniformity measured on a luminance plane
// and the mean taken on it and on two colour-difference planes. Flat areas lose their noise,
// edges stay sharp. No settings; level and option are not used.
#pragma once

#include <cstdint>

namespace nagao {

// In place on `width` pixels of each of `height` rows: blue, green, red become
// Y = (r + 2g + b) >> 2, C1 = (b - g + 255) >> 1, C2 = (r - g + 255) >> 1, and back:
// G = (2Y - C1 - C2 + 255) >> 1, B = G + 2 C1 - 255, R = G + 2 C2 - 255, each limited to 0..255.
// The two are not exact inverses (white comes back as blue 254, green 255, red 254).
// The bytes after the last pixel of a row are not touched.
void ToLumaChroma(unsigned char* buffer, std::int32_t step, std::int32_t width, std::int32_t height);
void FromLumaChroma(unsigned char* buffer, std::int32_t step, std::int32_t width, std::int32_t height);

// The filter: `source` (row step `sourceStep`) is converted to luminance and chroma in place,
// and `result` (row step `resultStep`) receives every pixel in blue, green, red: the border (the
// first two and last two rows and columns, every pixel of a frame under 5 pixels in either
// direction) through the two conversions only, the inner pixels filtered. Only pixel bytes of
// `result` are written. False, writing nothing, when its working rows cannot be allocated.
bool NagaoFilter(unsigned char* source, std::int32_t sourceStep, unsigned char* result, std::int32_t resultStep,
                 std::int32_t width, std::int32_t height);

// The processing call; returns 0. Without working memory the frame is copied unprocessed.
std::int32_t Process(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
                     std::int32_t width, std::int32_t height);

}  // namespace nagao
