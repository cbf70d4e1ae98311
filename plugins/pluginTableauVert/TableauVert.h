// Green board: the fine writing of a school board. A top-hat with a 7 x 7 square pulls the thin
// bright strokes out of the luminance (a black-hat the dark strokes of a light board); they are
// amplified by the level, optionally passed through an S-shaped contrast table, and shown on a
// green or black background, optionally thresholded.
#pragma once

#include <cstdint>

namespace tableauvert {

inline constexpr std::int32_t kDefaultMode = 0;
inline constexpr std::int32_t kDefaultPreInversion = 0;
inline constexpr std::int32_t kDefaultCompression = 1;

// Section "TableauVert": "mode" the rendering (0 green board, 1 black board, 2 and 3 the same
// thresholded; any other value leaves the frame unchanged), "preInversion" 1 for a light board,
// "compression" 1 for the contrast table. Only 1 switches the last two on.
extern std::int32_t mode;
extern std::int32_t preInversion;
extern std::int32_t compression;

inline constexpr const char* kSection = "TableauVert";
inline constexpr int kThreshold = 48;

// The contrast table, built at load: t = floor(i * i * 0.0078431) for i in 0..127, table[i] = t,
// table[255 - i] = 255 - t.
extern unsigned char compressionTable[256];
void BuildCompressionTable();

// Scale of the stroke image for a level: 255 / level above 0, else 1.
double StrokeScale(std::int32_t level);

// The processing call; returns 0.
std::int32_t Process(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
                     std::int32_t width, std::int32_t height, std::int32_t level);

// Library load: the contrast table, then the three keys read (nothing written). Unload: the
// three keys written.
void OnLoad();
void OnUnload();

}  // namespace tableauvert
