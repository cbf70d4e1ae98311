// Row copies between frames and bitmaps of the same layout.
#pragma once

#include <cstdint>

class TBitmap24;

// Copies y1 - y0 rows from the two given row pointers on, both advancing by step per row;
// bytes 3 * x0 to 3 * x1 - 1 of each row.
void copierRegion(const std::uint8_t* source, std::uint8_t* destination, std::int64_t step, int x0, int y0, int x1,
                  int y1);
// Raw snapshot of a camera frame: sizes the bitmap width x height and copies the camera rows in
// their memory order (3 * width bytes each, the camera buffer stepped by the row step). Call it
// while holding the camera buffer. False when the bitmap cannot be had.
bool copierBufferCamera(TBitmap24& bitmap, const std::uint8_t* cameraBuffer, int width, int height);
