// The navigator's geometry: when it has nothing to show, its size and the region's rectangle
// in it, and the region's centre from where that rectangle was dragged. Frame coordinates are
// those of the displayed frame (rows from its bottom row); navigator coordinates count from its
// top-left corner.
#pragma once

#include "include/ov/rect.h"

#include <cstdint>
#include <optional>

namespace ovdisplay {

// The navigator's longer side, in pixels.
inline constexpr int kNavigatorSide = 100;

// At zoom 1, while the frame's and the client area's aspect ratios are within a factor 1.25 of
// each other, the whole frame fills the picture and the navigator hides.
bool navigatorNeedless(float zoom, int frameWidth, int frameHeight, int clientWidth, int clientHeight);

struct NavigatorLayout {
    double scale = 0;    // navigator pixels per frame pixel
    double inverse = 0;  // frame pixels per navigator pixel
    int longest = 0;     // the frame's longer side: scale = kNavigatorSide / longest
    int width = 0;       // the navigator, the whole frame shrunk by the scale
    int height = 0;
    int regionLeft = 0;  // the region's rectangle
    int regionTop = 0;
    int regionWidth = 0;
    int regionHeight = 0;
};

// The layout for a frameWidth x frameHeight frame and its region; none for an empty frame.
std::optional<NavigatorLayout> navigatorLayout(int frameWidth, int frameHeight, const ov::Rect& region);

struct NavigatorCentre {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The region's centre when its rectangle lies at (left, top) in the navigator of a frame whose
// longer side is `longest` and whose height is frameHeight; the region keeps its half sizes.
// The centre may lie outside the frame: the display clamps it at the next paint.
NavigatorCentre navigatorCentre(int left, int top, int longest, std::int32_t halfWidth, std::int32_t halfHeight,
                                int frameHeight);

}  // namespace ovdisplay
