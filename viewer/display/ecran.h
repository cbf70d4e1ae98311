// Row conversions from the back buffer's 24-bit pixels to the screen's 32-bit ones.
#pragma once

#include <cstdint>

namespace ovdisplay {

// n pixels (blue, green, red) -> 0xFFRRGGBB.
void versXrgbScalaire(const unsigned char* src, std::uint32_t* dst, int n);
// The same with SSSE3 byte shuffles, 16 pixels a step; bit-exact with the scalar row.
void versXrgbSsse3(const unsigned char* src, std::uint32_t* dst, int n);

using FonctionLigneEcran = void (*)(const unsigned char* src, std::uint32_t* dst, int n);
// Chosen once from the processor's features; OVDLL_FORCE_SCALAR=1 in the environment, the switch
// of the library's own kernels, forces the scalar row too.
FonctionLigneEcran ligneEcranActive();

}  // namespace ovdisplay
