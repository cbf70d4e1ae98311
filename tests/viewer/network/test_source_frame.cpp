// The poll's copy of a taken frame into the source bitmap: rows bottom-up at the frame row step,
// only whole rows within the bytes taken, the bitmap's padding bytes and missing rows untouched.
#include "include/ov/frame.h"
#include "viewer/network/source_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct CopyCase {
    int width;
    int height;
    int wholeRows;   // rows whose pixels lie wholly within the bytes
    int extraBytes;  // added to wholeRows row steps: the bytes taken
};

class SourceFrameCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(SourceFrameCopy, CopiesWholeRowsAndLeavesPaddingAndMissingRows)
{
    const CopyCase c = GetParam();
    const std::int64_t step = ov::frameRowStep(c.width);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(step * c.height));
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 5 + 1);
    const std::int64_t bytes = c.wholeRows * step + c.extraBytes;

    TBitmap24 bitmap;
    ASSERT_TRUE(bitmap.setSize(c.width, c.height));
    for (int y = 0; y < c.height; ++y)
        for (std::int64_t i = 0; i < step; ++i) bitmap.row(y)[i] = 0xAB;  // same size: no fill
    ASSERT_TRUE(CopyFrameToSourceBitmap(bitmap, c.width, c.height, frame.data(), bytes));
    const auto rowBytes = static_cast<std::int64_t>(c.width) * 3;
    for (int y = 0; y < c.height; ++y)
        for (std::int64_t i = 0; i < step; ++i) {
            const bool copied = y < c.wholeRows && i < rowBytes;
            const std::uint8_t expected = copied ? frame[static_cast<std::size_t>(y * step + i)] : 0xAB;
            ASSERT_EQ(bitmap.row(y)[i], expected) << "row " << y << " byte " << i;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SourceFrameCopy,
    ::testing::Values(CopyCase{4, 3, 3, 0},     // rows without padding: one block
                      CopyCase{4, 3, 1, 11},    // without padding, cut inside the second row
                      CopyCase{5, 3, 3, 0},     // one padding byte a row
                      CopyCase{5, 3, 2, 14},    // one byte short of the third row's pixels
                      CopyCase{5, 3, 3, -1},    // the last row's padding missing: its pixels are whole
                      CopyCase{7, 2, 0, 20}));  // not even the first row

TEST(SourceFrame, NewSizeIsFilledWhiteAndAnImpossibleSizeIsRefused)
{
    TBitmap24 bitmap;
    ASSERT_TRUE(bitmap.setSize(2, 2));
    const std::vector<std::uint8_t> frame(static_cast<std::size_t>(ov::frameRowStep(3)), 9);  // one row of three
    ASSERT_TRUE(CopyFrameToSourceBitmap(bitmap, 3, 2, frame.data(), static_cast<std::int64_t>(frame.size())));
    ASSERT_EQ(bitmap.width(), 3);
    ASSERT_EQ(bitmap.height(), 2);
    EXPECT_EQ(std::vector<std::uint8_t>(bitmap.row(0), bitmap.row(0) + 9), std::vector<std::uint8_t>(9, 9));
    EXPECT_EQ(std::vector<std::uint8_t>(bitmap.row(1), bitmap.row(1) + 9), std::vector<std::uint8_t>(9, 255));
    EXPECT_FALSE(CopyFrameToSourceBitmap(bitmap, 1 << 30, 1 << 30, frame.data(), 0));
}

}  // namespace
