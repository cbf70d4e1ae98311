// A rectangle of pixels as left, top, right, bottom; right and bottom are exclusive. Plain C++
// without dependencies, shared by the display computations and the main window.
#pragma once

#include <cstdint>

namespace ov {

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

}  // namespace ov
