// Quarter turns of a 24-bit frame (blue, green, red; rows bottom-up).
#pragma once

namespace ovdisplay {

// Size of the turned frame: width and height swap for rotations 1 and 3.
int largeurTournee(int rotation, int width, int height);
int hauteurTournee(int rotation, int width, int height);

// Writes every pixel of dst (largeurTournee x hauteurTournee) from the width x height source,
// turned by `rotation` clockwise quarter turns (1, 2 or 3); the three bytes keep their order.
void tournerImage(const unsigned char* src, int srcStep, int width, int height, unsigned char* dst,
                  int dstStep, int rotation);

}  // namespace ovdisplay
