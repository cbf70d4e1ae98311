#include "viewer/display/navigator_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ovdisplay {

namespace {

// trunc(value x kNavigatorSide / longest) in integers: the exact quotient, truncated toward zero,
// where the product with the rounded double scale may fall just below a whole number (576 x
// (100 / 720) is not always 80).
int scaled(std::int64_t value, int longest) { return static_cast<int>(value * kNavigatorSide / longest); }

std::int32_t toInt32(double value) {
    // A rectangle dragged far off the navigator must not overflow the centre.
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(std::clamp(value, lo, hi)));
}

}  // namespace

bool navigatorNeedless(float zoom, int frameWidth, int frameHeight, int clientWidth, int clientHeight) {
    if (zoom != 1.0f) return false;
    const double denominator = static_cast<double>(frameWidth) * clientHeight;
    if (denominator <= 0) return false;
    const double r = static_cast<double>(frameHeight) * clientWidth / denominator;
    return r >= 0.8 && r <= 1.25;
}

std::optional<NavigatorLayout> navigatorLayout(int frameWidth, int frameHeight, const ov::Rect& region) {
    if (frameWidth <= 0 || frameHeight <= 0) return std::nullopt;
    NavigatorLayout l;
    l.longest = std::max(frameWidth, frameHeight);
    l.scale = static_cast<double>(kNavigatorSide) / l.longest;
    l.inverse = l.longest / static_cast<double>(kNavigatorSide);
    l.width = scaled(frameWidth, l.longest);
    l.height = scaled(frameHeight, l.longest);
    l.regionWidth = scaled(static_cast<std::int64_t>(region.right) - region.left, l.longest);
    l.regionHeight = scaled(static_cast<std::int64_t>(region.bottom) - region.top, l.longest);
    l.regionLeft = scaled(region.left, l.longest);
    // The region's rows count from the bottom, the navigator's from the top.
    l.regionTop = scaled(static_cast<std::int64_t>(frameHeight) - region.bottom, l.longest);
    return l;
}

NavigatorCentre navigatorCentre(int left, int top, int longest, std::int32_t halfWidth, std::int32_t halfHeight,
                                int frameHeight) {
    // left x inverse as one division of integers, exact wherever the quotient is whole: the
    // rectangle at 25 in the navigator of a 720-pixel frame stands for column 180, not for
    // 179.99999999999997 (25 x (1 / (100 / 720))), which the truncation would make 179.
    const double fx = static_cast<double>(left) * longest / kNavigatorSide;
    const double fy = static_cast<double>(top) * longest / kNavigatorSide;
    return {toInt32(fx + halfWidth), toInt32(static_cast<double>(frameHeight) - halfHeight - fy)};
}

}  // namespace ovdisplay
