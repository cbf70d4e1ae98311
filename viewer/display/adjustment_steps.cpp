/*
 * Computes single keyboard steps for zoom, contrast, brightness, processing level and panning.
 * Each function keeps no state: it takes the current value and returns the next one, already
 * clamped. Integer steps are summed in 64 bits before clamping. Float steps are computed in double
 * and narrowed to float once.
 */
#include "viewer/display/adjustment_steps.h"

#include <algorithm>

namespace ovdisplay {

float zoomUp(float zoom) {
    const double z = static_cast<double>(zoom) * kZoomUpFactor;
    // Only the top is bounded here: a zoom of 7 gives 8.32, which is returned as 8.
    return z > static_cast<double>(kZoomMax) ? kZoomMax : static_cast<float>(z);
}

float zoomDown(float zoom) {
    const double z = static_cast<double>(zoom) * kZoomDownFactor;
    // Any result below 1.15 snaps to 1, and there is no upper clamp: from 1.3, 1.3 x 0.841 =
    // 1.093, which returns 1.
    return z < kZoomSnapToOne ? kZoomMin : static_cast<float>(z);
}

float contrastUp(float contraste, float factor) {
    const double c = static_cast<double>(contraste) * static_cast<double>(factor);
    return c > static_cast<double>(kContrastMax) ? kContrastMax : static_cast<float>(c);
}

float contrastDown(float contraste, float factor) {
    // A factor of 0 from an edited state would divide by zero: the contrast then stays.
    if (factor == 0.0f) return contraste;
    const double c = static_cast<double>(contraste) / static_cast<double>(factor);
    return c < static_cast<double>(kContrastMin) ? kContrastMin : static_cast<float>(c);
}

namespace {

// Sums in 64 bits, so that no step overflows before it is clamped.
std::int32_t clampedSum(std::int32_t value, std::int64_t delta, std::int32_t low, std::int32_t high) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value + delta, low, high));
}

}  // namespace

std::int32_t brightnessUp(std::int32_t lumiere, std::int32_t step) {
    // The sum is first held within the int32 range, then capped at +127: 120 + 16 = 136 returns
    // 127.
    return std::min(clampedSum(lumiere, step, INT32_MIN, INT32_MAX), kBrightnessLimit);
}

std::int32_t brightnessDown(std::int32_t lumiere, std::int32_t step) {
    return std::max(clampedSum(lumiere, -static_cast<std::int64_t>(step), INT32_MIN, INT32_MAX), -kBrightnessLimit);
}

std::int32_t levelUp(std::int32_t param, std::int32_t step) {
    return std::min(clampedSum(param, step, INT32_MIN, INT32_MAX), kLevelMax);
}

std::int32_t levelDown(std::int32_t param, std::int32_t step) {
    // The floor is kLevelMin: a level of 50 stepped down by 64 gives -14, which returns 0.
    return std::max(clampedSum(param, -static_cast<std::int64_t>(step), INT32_MIN, INT32_MAX), kLevelMin);
}

std::int32_t stepMultiplier(bool shift, bool alt, bool ctrl) {
    // Ctrl is checked first, so Ctrl held with Shift or Alt still gives 64.
    if (ctrl) return 64;
    if (alt) return 16;
    if (shift) return 4;
    return 1;
}

std::int32_t panCentre(std::int32_t centre, int direction, std::int32_t multiplier, std::int32_t panStep, float zoom,
                       std::int32_t lowerLimit, std::int32_t upperLimit) {
    // The zoom is 1 to 8; anything else counts as 1.
    const double z = zoom >= kZoomMin ? static_cast<double>(zoom) : 1.0;
    const double step = static_cast<double>(multiplier) * panStep / z;
    const double moved = static_cast<double>(centre) + (direction > 0 ? step : -step);
    // Truncated toward zero, then held within the 32-bit range before the limit.
    const double bounded = std::clamp(moved, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
    const auto value = static_cast<std::int32_t>(bounded);
    // Only the limit on the side of the move applies. A centre of 100 with multiplier 4 and
    // panStep 10 at zoom 2 moves by 20 to 120, then takes the min with upperLimit.
    return direction > 0 ? std::min(value, upperLimit) : std::max(value, lowerLimit);
}

}  // namespace ovdisplay
