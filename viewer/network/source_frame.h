// The poll's copy of a taken network frame into the main window's source bitmap.
#pragma once

#include "platform/bitmap/Bitmap24.h"

#include <cstdint>

// Gives the bitmap the frame's size when it differs (filled with the canvas brush, white), then
// copies the frame's rows in memory order from the bitmap's first (bottom) row: the first
// width x 3 bytes of each row at the frame row step, and only rows that lie wholly within
// `bytes`; the bytes beyond width x 3 in each bitmap row are left as they are. False when the
// bitmap cannot take the frame's size.
bool CopyFrameToSourceBitmap(TBitmap24& bitmap, std::int32_t width, std::int32_t height, const std::uint8_t* pixels,
                             std::int64_t bytes);
