// Rows of four-byte pixels (blue, green, red, unused) made into rows of the frame layout's
// three-byte pixels (blue, green, red).
#pragma once

#include <cstdint>

namespace platform {

// n pixels: bytes 0 to 2 of each four are kept, the fourth dropped; writes exactly 3n bytes.
// dst may lie in the same buffer at or before src (a row packed where it lies): every byte is
// written at or before where its pixel was read, after that pixel is read.
void PackBgrxRowPlain(const std::uint8_t* src, std::uint8_t* dst, int n);
// The same with SSSE3 byte shuffles, 16 pixels a step; bit-exact with the plain row.
void PackBgrxRowSsse3(const std::uint8_t* src, std::uint8_t* dst, int n);

using PackBgrxRowFn = void (*)(const std::uint8_t* src, std::uint8_t* dst, int n);
// Chosen once from the processor's features; OVDLL_FORCE_SCALAR=1 in the environment forces
// the plain row.
PackBgrxRowFn ActivePackBgrxRow();

}  // namespace platform
