// Border replication of a 3-byte-pixel image.
#include "enhance/interface/border.h"

#include <cstddef>
#include <cstring>

namespace ov {
namespace {

// Widening y to std::ptrdiff_t before the multiply keeps the row offset from overflowing int on
// tall images.
unsigned char* Row(unsigned char* image, int step, int y) { return image + std::ptrdiff_t{y} * step; }

void CopyPixel(unsigned char* row, int to, int from) { std::memcpy(row + 3 * to, row + 3 * from, 3); }

}  // namespace

int ReplicateBorder1(unsigned char* image, int step, int width, int height) {
    // Row 1 and pixel 1 are the sources, so an image one row or column wide has nothing to copy
    // from.
    if (image == nullptr || width < 2 || height < 2) return 1;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    // Only 3 x width bytes move, so any filler after a row keeps its contents.
    std::memcpy(Row(image, step, 0), Row(image, step, 1), rowBytes);
    std::memcpy(Row(image, step, height - 1), Row(image, step, height - 2), rowBytes);
    // After the rows, so that the corners take their diagonal neighbour.
    for (int y = 0; y < height; ++y) {
        unsigned char* row = Row(image, step, y);
        CopyPixel(row, 0, 1);
        CopyPixel(row, width - 1, width - 2);
    }
    return 1;
}

int ReplicateBorder2(unsigned char* image, int step, int width, int height) {
    if (image == nullptr || width < 3 || height < 3) return 1;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    // Rows 0 and 1 both take row 2 before the bottom rows are written: with height 3, rows 1 and 2
    // then take row 0, which already holds row 2, so all three rows end as the original row 2.
    std::memcpy(Row(image, step, 0), Row(image, step, 2), rowBytes);
    std::memcpy(Row(image, step, 1), Row(image, step, 2), rowBytes);
    std::memcpy(Row(image, step, height - 2), Row(image, step, height - 3), rowBytes);
    std::memcpy(Row(image, step, height - 1), Row(image, step, height - 3), rowBytes);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = Row(image, step, y);
        CopyPixel(row, 0, 2);
        CopyPixel(row, 1, 2);
        CopyPixel(row, width - 2, width - 3);
        CopyPixel(row, width - 1, width - 3);
    }
    return 1;
}

}  // namespace ov
