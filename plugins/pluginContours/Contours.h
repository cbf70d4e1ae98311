// Contours: the dark fine structures of the frame, found by a local adaptive threshold, painted
// in one colour over a background chosen by the settings.
#pragma once

#include <cstdint>

namespace contours {

// Section "Contours": "couleur" the contour colour as 0x00BBGGRR (255 pure red), "mode" the
// background (0 3x3 Gaussian, 1 7x7 Gaussian, 2 the frame itself, 3 white; any other value 0).
extern std::int32_t couleur;
extern std::int32_t mode;

inline constexpr const char* kSection = "Contours";

// The processing call; returns 0.
std::int32_t Process(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
                     std::int32_t width, std::int32_t height, std::int32_t level);

// Offset C of the adaptive threshold for a level: 5 e^(0.02 level).
double ThresholdOffset(std::int32_t level);

// Library load: read both keys and write them back. Unload: write them.
void OnLoad();
void OnUnload();

}  // namespace contours
