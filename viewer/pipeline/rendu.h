// Row routines of the rendering stage. Frames are rows of blue-green-red pixels at one row
// step; only the 3 * width pixel bytes of a row are read or written. Source and destination
// must not overlap.
#pragma once

#include <cstdint>

// Rendering table: x = lumiere + i - 128 (lumiere + 127 - i with the negative),
// table[i] = clamp(trunc(x * contraste + 128), 0, 255).
void construireTable(std::uint8_t* table, std::int32_t lumiere, float contraste, std::uint8_t inversion);
// 256 blue-green-red entries from colour A (entry 0) to mid-grey and back out to colour B
// (entry 255). Colours are 0x00BBGGRR.
void construirePalette(std::uint8_t* palette, std::uint32_t colourA, std::uint32_t colourB);
// Writes a 0x00BBGGRR colour as the bytes blue, green, red.
void couleurEnBgr(std::uint8_t* destination, std::uint32_t colour);

void renduCouleur(const std::uint8_t* source, std::uint8_t* destination, std::int64_t step, int width, int height,
                  const std::uint8_t* table);
void renduNoirBlanc(const std::uint8_t* source, std::uint8_t* destination, std::int64_t step, int width,
                    int height, const std::uint8_t* table);
void renduFaussesCouleurs(const std::uint8_t* source, std::uint8_t* destination, std::int64_t step, int width,
                          int height, const std::uint8_t* table, std::uint32_t colourA, std::uint32_t colourB);
