#include "viewer/network/source_frame.h"

#include "include/ov/frame.h"

#include <algorithm>
#include <cstring>

namespace {

// A bitmap's fill before a frame of a new size is copied in: its canvas brush, white.
constexpr std::uint8_t kCanvasBrush = 255;

}  // namespace

bool CopyFrameToSourceBitmap(TBitmap24& bitmap, std::int32_t width, std::int32_t height, const std::uint8_t* pixels,
                             std::int64_t bytes) {
    if (bitmap.width() != width || bitmap.height() != height) {
        if (!bitmap.setSize(width, height)) return false;
        bitmap.fill(kCanvasBrush);
    }
    const std::int64_t step = ov::frameRowStep(width);
    const auto rowBytes = static_cast<std::int64_t>(width) * 3;
    const std::int64_t rows = step > 0 && bytes >= rowBytes ? std::min<std::int64_t>(height, (bytes - rowBytes) / step + 1) : 0;
    if (rows <= 0) return true;
    if (rowBytes == step && bitmap.rowStep() == step) {
        // No padding in a row: the whole rows are one block.
        std::memcpy(bitmap.row(0), pixels, static_cast<std::size_t>(rows * step));
        return true;
    }
    for (std::int64_t row = 0; row < rows; ++row)
        std::memcpy(bitmap.row(static_cast<int>(row)), pixels + row * step, static_cast<std::size_t>(rowBytes));
    return true;
}
