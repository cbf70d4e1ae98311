/*
 * Checks the two frame copies. copierRegion copies the pixel bytes of a rectangle from one buffer
 * to another at the same row step. copierBufferCamera loads a camera frame into a 24-bit bitmap in
 * the same row order. The tests fill frames with bytes that encode their own position, so a byte
 * copied from the wrong place shows up.
 */
#include "viewer/pipeline/frame_copy.h"

#include "platform/bitmap/Bitmap24.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Each byte says where it sits: row * 100 + byte offset in the row (byte 0 of a pixel is the
// pixel's blue).
std::vector<std::uint8_t> positionFrame(int rows, int step)
{
    // The tests use at most 3 rows of 16 bytes, so the largest value is 215 and every byte stays
    // distinct without wrapping.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(rows * step));
    for (int y = 0; y < rows; ++y)
        for (int i = 0; i < step; ++i)
            frame[static_cast<std::size_t>(y * step + i)] = static_cast<std::uint8_t>(y * 100 + i);
    return frame;
}

} // namespace

TEST(CopierRegion, CopiesOnlyTheRegionBytesOfEachRow)
{
    const struct {
        int x0, y0, x1, y1;
    } cases[] = {{1, 0, 4, 2}, {0, 1, 5, 3}, {2, 2, 3, 3}, {0, 0, 5, 3}, {3, 1, 3, 3}, {1, 2, 4, 2}};
    const int step = 16; // 5 pixels and one filler byte
    const auto source = positionFrame(3, step);
    for (const auto& c : cases) {
        std::vector<std::uint8_t> destination(source.size(), 0xEE);
        // Both pointers already start at row y0, yet the expected bytes sit at their full offsets.
        // copierRegion must therefore add only the column offset and step from those pointers,
        // using y0 and y1 just for the row count.
        copierRegion(source.data() + c.y0 * step, destination.data() + c.y0 * step, step, c.x0, c.y0, c.x1, c.y1);
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < step; ++i) {
                // A region covers bytes 3 * x0 up to 3 * x1 of each row, so filler byte 15 is
                // never inside, even at the full width of 5.
                const bool inside = y >= c.y0 && y < c.y1 && i >= 3 * c.x0 && i < 3 * c.x1;
                const auto at = static_cast<std::size_t>(y * step + i);
                EXPECT_EQ(destination[at], inside ? source[at] : 0xEE)
                    << "region " << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1 << " row " << y << " byte " << i;
            }
    }
}

TEST(CopierRegion, WholeFrameWithoutFillerIsCopiedWhole)
{
    const int step = 12; // 4 pixels, no filler
    const auto source = positionFrame(3, step);
    std::vector<std::uint8_t> destination(source.size(), 0xEE);
    // With no filler and the whole frame as the region, every byte must match, which the 16-byte
    // step above cannot show.
    copierRegion(source.data(), destination.data(), step, 0, 0, 4, 3);
    EXPECT_EQ(destination, source);
}

TEST(CopierBufferCamera, BitmapRowsFollowTheCameraRows)
{
    const int width = 3;
    const int height = 2;
    const int step = 12; // 9 pixel bytes and 3 filler bytes
    const auto camera = positionFrame(height, step);
    TBitmap24 bitmap;
    // Only the width and height are passed, so copierBufferCamera must work out row step 12 for
    // width 3 itself.
    ASSERT_TRUE(copierBufferCamera(bitmap, camera.data(), width, height));
    ASSERT_EQ(bitmap.width(), width);
    ASSERT_EQ(bitmap.height(), height);
    // The camera's first row is the bottom row: the bitmap's first row in memory.
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < 3 * width; ++i)
            EXPECT_EQ(bitmap.row(y)[i], y * 100 + i);
}

TEST(CopierBufferCamera, RefusesAnAbsentBufferOrSize)
{
    TBitmap24 bitmap;
    const std::uint8_t pixel[4] = {};
    // Either a null buffer or a zero width is refused.
    EXPECT_FALSE(copierBufferCamera(bitmap, nullptr, 1, 1));
    EXPECT_FALSE(copierBufferCamera(bitmap, pixel, 0, 1));
}
