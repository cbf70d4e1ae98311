/*
 * Copies pixel rows between buffers sharing one row step, and from a camera buffer into a bitmap.
 */
#include "viewer/pipeline/frame_copy.h"

#include "include/ov/frame.h"
#include "platform/bitmap/Bitmap24.h"

#include <cstring>

void copierRegion(const std::uint8_t* source, std::uint8_t* destination, std::int64_t step, int x0, int y0, int x1,
                  int y1)
{
    const std::int64_t rows = std::int64_t{y1} - y0;
    // Byte offsets are computed in 64 bits: x0 = 2, x1 = 5 gives offset 6 and 9 bytes a row.
    const std::int64_t offset = 3 * std::int64_t{x0};
    const std::int64_t bytes = 3 * (std::int64_t{x1} - x0);
    if (rows <= 0 || bytes <= 0)
        return;
    // Whole rows at offset 0 lie back to back, so one copy covers rows * step bytes.
    if (offset == 0 && bytes == step) {
        // Rows without filler are one block.
        std::memcpy(destination, source, static_cast<std::size_t>(bytes * rows));
        return;
    }
    for (std::int64_t y = 0; y < rows; ++y)
        std::memcpy(destination + y * step + offset, source + y * step + offset, static_cast<std::size_t>(bytes));
}

bool copierBufferCamera(TBitmap24& bitmap, const std::uint8_t* cameraBuffer, int width, int height)
{
    if (cameraBuffer == nullptr || !bitmap.setSize(width, height))
        return false;
    const std::int64_t step = ov::frameRowStep(width);
    // Each row goes through bitmap.row(y), as the bitmap's row step may differ from the camera's.
    const auto bytes = static_cast<std::size_t>(3 * std::int64_t{width});
    // The first camera row is the bottom row, the bitmap's first row in memory.
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap.row(y), cameraBuffer + y * step, bytes);
    return true;
}
