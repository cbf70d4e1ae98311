// The frame layout every part of the system shares: 24-bit pixels in the order blue, green,
// red, rows bottom-up as in a device-independent bitmap, each row padded to a multiple of
// four bytes. Plain C++ without dependencies, usable by the library, the viewer and the tools.
#pragma once

#include <cstdint>

namespace ov {

inline constexpr int kBytesPerPixel = 3;

// Row step of a frame row: ((width * 24 + 31) >> 5) << 2, in 64-bit; 0 for a negative width.
constexpr std::int64_t frameRowStep(std::int64_t width)
{
    return width < 0 ? 0 : ((width * 24 + 31) >> 5) << 2;
}

}  // namespace ov
