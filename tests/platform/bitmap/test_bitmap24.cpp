/*
 * Checks TBitmap24's size and memory rules: rows padded to a four-byte step, sizes refused unless
 * both sides are usable, new sizes zeroed, content kept only when the size is unchanged, and
 * copying and swapping of the rows. Every check reads through width, height, rowStep, byteCount,
 * bits and row, so the tests also fix the layout: row y starts y steps past bits().
 */
#include "platform/bitmap/Bitmap24.h"

#include <gtest/gtest.h>

#include <utility>

TEST(Bitmap24, RowStepRoundsRowsUpToFourBytes)
{
    // The step is width times three bytes, rounded up to a multiple of four: width 5 gives 15,
    // rounded to 16; width 721 gives 2163, rounded to 2164; width 4 gives 12, already a multiple.
    const struct {
        std::int64_t width;
        std::int64_t step;
    } cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {720, 2160}, {721, 2164}, {1920, 5760}};
    for (const auto& c : cases)
        EXPECT_EQ(TBitmap24::rowStepFor(c.width), c.step) << "width " << c.width;
}

TEST(Bitmap24, RefusesEmptyNegativeAndOversizedSizes)
{
    const struct {
        int width;
        int height;
    } cases[] = {{0, 10}, {10, 0}, {-1, 10}, {10, -1}, {40000, 40000}, {0x7FFFFFFF, 1}};
    // Each case starts from a valid 4 x 4 bitmap, so the checks below show that a refused size
    // also drops the old picture rather than leaving it in place.
    for (const auto& c : cases) {
        TBitmap24 bitmap;
        ASSERT_TRUE(bitmap.setSize(4, 4));
        EXPECT_FALSE(bitmap.setSize(c.width, c.height)) << c.width << " x " << c.height;
        EXPECT_TRUE(bitmap.empty());
        EXPECT_EQ(bitmap.width(), 0);
        EXPECT_EQ(bitmap.height(), 0);
    }
}

TEST(Bitmap24, NewSizeIsBlackAndRowsFollowTheStep)
{
    TBitmap24 bitmap;
    ASSERT_TRUE(bitmap.setSize(5, 3));
    // 5 pixels take 15 bytes, padded to a step of 16; 3 rows of 16 give 48 bytes.
    EXPECT_EQ(bitmap.rowStep(), 16);
    EXPECT_EQ(bitmap.byteCount(), 48);
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(bitmap.bits()[i], 0);
    // Row 2 begins two steps after row 0: 2 x 16 = 32.
    EXPECT_EQ(bitmap.row(2) - bitmap.row(0), 32);
}

TEST(Bitmap24, SameSizeKeepsContentAndAnotherSizeClearsIt)
{
    TBitmap24 bitmap;
    ASSERT_TRUE(bitmap.setSize(3, 2));
    bitmap.fill(7);
    ASSERT_TRUE(bitmap.setSize(3, 2));
    // Byte 8 is the last pixel byte of a 3-pixel row (3 x 3 = 9 bytes), so the fill survived the
    // same-size call.
    EXPECT_EQ(bitmap.row(1)[8], 7);
    ASSERT_TRUE(bitmap.setSize(2, 3));
    // For width 2, byte 5 is the last pixel byte of row 1; it reads 0 because the new size was
    // cleared.
    EXPECT_EQ(bitmap.row(1)[5], 0);
}

TEST(Bitmap24, AssignCopiesSizeAndEveryRow)
{
    TBitmap24 source;
    ASSERT_TRUE(source.setSize(3, 2));
    // The bytes are numbered 1 to 24 (step 12, two rows), so any byte copied to the wrong place
    // shows up.
    for (int i = 0; i < source.byteCount(); ++i)
        source.bits()[i] = static_cast<std::uint8_t>(i + 1);
    TBitmap24 copy;
    ASSERT_TRUE(copy.assign(source));
    ASSERT_EQ(copy.width(), 3);
    ASSERT_EQ(copy.height(), 2);
    for (int i = 0; i < source.byteCount(); ++i)
        EXPECT_EQ(copy.bits()[i], i + 1);
    TBitmap24 empty;
    // Assigning from an empty bitmap fails and also leaves the target empty.
    EXPECT_FALSE(copy.assign(empty));
    EXPECT_TRUE(copy.empty());
}

TEST(Bitmap24, ANewLargeSizeIsBlackEvenWhereAnotherPictureWas) {
    // Large blocks, freed and taken again: a block reused from the last picture must not show it.
    TBitmap24 bitmap;
    for (const auto& [w, h] :
         {std::pair{3000, 2000}, std::pair{2999, 2000}, std::pair{64, 64}, std::pair{3001, 1999}}) {
        ASSERT_TRUE(bitmap.setSize(w, h));
        // Only the w x 3 pixel bytes of each row are checked, not the padding; the fill of 0xFF
        // after each pass makes any reused block visibly dirty.
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * 3; ++i) ASSERT_EQ(bitmap.row(y)[i], 0) << w << " x " << h << ", row " << y;
        bitmap.fill(0xFF);
    }
}

TEST(Bitmap24, SwapExchangesSizesAndRowsWithoutCopying) {
    TBitmap24 a;
    TBitmap24 b;
    ASSERT_TRUE(a.setSize(5, 3));
    a.fill(1);
    ASSERT_TRUE(b.setSize(2, 7));
    b.fill(2);
    // The row pointers are taken before the swap, so the checks can show that blocks change owners
    // instead of being copied.
    const std::uint8_t* aRows = a.bits();
    const std::uint8_t* bRows = b.bits();
    a.swap(b);
    EXPECT_EQ(a.bits(), bRows);
    EXPECT_EQ(b.bits(), aRows);
    EXPECT_EQ(a.width(), 2);
    EXPECT_EQ(a.height(), 7);
    // Width 2 needs 6 bytes, padded to a step of 8; the other side gets 16 for width 5.
    EXPECT_EQ(a.rowStep(), 8);
    // Row 6, byte 5 is the last pixel byte of the last row that b filled with 2.
    EXPECT_EQ(a.row(6)[5], 2);
    EXPECT_EQ(b.width(), 5);
    EXPECT_EQ(b.height(), 3);
    EXPECT_EQ(b.rowStep(), 16);
    EXPECT_EQ(b.row(2)[14], 1);
    // With an empty bitmap: the rows move, the other is left empty.
    TBitmap24 empty;
    empty.swap(a);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.width(), 0);
    EXPECT_EQ(empty.bits(), bRows);
}
