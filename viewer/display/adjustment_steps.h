// The steps of the keyboard adjustments: zoom, panning, brightness, contrast and processing
// level. Zoom and contrast are computed in double precision and stored as 32-bit floats after
// every step, so that a sequence of steps reaches the same values every time.
#pragma once

#include "viewer/display/region_of_interest.h"

#include <cstdint>

namespace ovdisplay {

// The zoom's bounds kZoomMin and kZoomMax are the region's (region_of_interest.h).
inline constexpr double kZoomUpFactor = 1.18911;
// The reciprocal of the up factor, so that a step down undoes a step up.
inline constexpr double kZoomDownFactor = 0.84096509153905029;
// A step down that lands below this goes straight back to 1.
inline constexpr double kZoomSnapToOne = 1.15;

inline constexpr std::int32_t kBrightnessLimit = 127;
inline constexpr float kContrastMin = 0.1f;
inline constexpr float kContrastMax = 10.0f;
inline constexpr std::int32_t kLevelMin = 0;
inline constexpr std::int32_t kLevelMax = 100;
inline constexpr std::int32_t kLevelDefault = 50;

float zoomUp(float zoom);
float zoomDown(float zoom);

float contrastUp(float contraste, float factor);
float contrastDown(float contraste, float factor);

std::int32_t brightnessUp(std::int32_t lumiere, std::int32_t step);
std::int32_t brightnessDown(std::int32_t lumiere, std::int32_t step);

std::int32_t levelUp(std::int32_t param, std::int32_t step);
std::int32_t levelDown(std::int32_t param, std::int32_t step);

// Multiplier of an arrow step by the modifiers held: Ctrl 64, else Alt 16, else Shift 4, else 1.
std::int32_t stepMultiplier(bool shift, bool alt, bool ctrl);

// Region centre moved by `direction` (+1 or -1) times multiplier x panStep frame pixels at zoom
// 1, truncated toward zero. The move toward higher values stops at `upperLimit`, the move toward
// lower values at `lowerLimit`; the paint clamps the centre into the frame once more.
std::int32_t panCentre(std::int32_t centre, int direction, std::int32_t multiplier, std::int32_t panStep, float zoom,
                       std::int32_t lowerLimit, std::int32_t upperLimit);

}  // namespace ovdisplay
