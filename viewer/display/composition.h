// Composition of the displayed picture: the zoomed region scaled into the back buffer (or the
// frame copied unscaled), then the back buffer turned into the top-down pixels the screen takes.
#pragma once

#include <cstdint>

#include "viewer/display/region_of_interest.h"

namespace ovdisplay {

// The shape of the library's resize function; the display calls it through this pointer so that
// what it is asked to do can be observed.
using FonctionResize = int (*)(const unsigned char* src, int srcWidth, int srcHeight, int srcStep,
                               int regionX, int regionY, int regionWidth, int regionHeight,
                               unsigned char* dst, int dstStep, int dstWidth, int dstHeight,
                               double xFactor, double yFactor, int interpolation);

// A 24-bit picture: blue, green, red, first row in memory = bottom row of the picture.
struct Image24 {
    unsigned char* rows = nullptr;
    int width = 0;
    int height = 0;
    int step = 0;
};

// Resize interpolation code from the [Interpolation] "mode" choice (0 nearest, 1 linear, 2 cubic).
int codeInterpolation(int mode);

// Columns and rows of the destination that the resize writes, by the library's clipping rules:
// the region clipped to the frame, scaled by s and clipped to the destination; none at all
// when the call would fail.
struct Etendue {
    int width = 0;
    int height = 0;
};
Etendue etendueEcrite(int srcWidth, int srcHeight, const ov::Rect& roi, double s, int dstWidth,
                      int dstHeight);

// Fills the back buffer from the displayed frame. Scaled path: the resize reads the region from
// (roi.left, roi.top) with roi.right and roi.bottom in the width and height places. Unscaled
// path: one block copy placing the frame at the client's top-left corner. Either way, whatever
// the picture leaves uncovered is black.
void composerTampon(const Image24& frame, Image24& back, const ov::Rect& roi, const Echelle& echelle,
                    int interpolation, FonctionResize resize);

// Writes the back buffer top-down as 0xFFRRGGBB pixels, `stride` pixels apart.
void versEcran(const Image24& back, std::uint32_t* dst, long stride);

}  // namespace ovdisplay
