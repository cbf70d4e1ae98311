/*
 * Checks the pipeline's sizing helpers. tailleBuffer gives the bytes for a frame as its row step
 * times one row more than the height, or 0 for a size it refuses. allouerBuffer gives a
 * zero-filled block or null. optionTraitement turns a processing mode, a stored option and a
 * source into the option passed on.
 */
#include "include/ov/frame.h"
#include "viewer/pipeline/buffers.h"
#include "viewer/pipeline/scenario.h"

#include <gtest/gtest.h>

TEST(Buffers, SizesCarryOneSpareRow)
{
    const struct {
        std::int64_t width, height, step, size;
    } cases[] = {
        {720, 576, 2160, 577 * 2160},      // 1,246,320
        {721, 400, 2164, 401 * 2164},      // 867,764: one filler byte per row
        {1, 1, 4, 8},
        {1920, 1080, 5760, 1081 * 5760},
    };
    for (const auto& c : cases) {
        // The expected row steps are the pixel bytes rounded up to a multiple of four. For width
        // 721, 2163 becomes 2164, and for width 1, 3 becomes 4, so a 1 x 1 frame takes 2 * 4 = 8
        // bytes.
        EXPECT_EQ(ov::frameRowStep(c.width), c.step);
        EXPECT_EQ(tailleBuffer(c.width, c.height), c.size) << c.width << " x " << c.height;
    }
    // The plain totals repeat two products from the table, so an error in writing those products
    // would still be caught.
    EXPECT_EQ(tailleBuffer(720, 576), 1'246'320);
    EXPECT_EQ(tailleBuffer(721, 400), 867'764);
}

TEST(Buffers, RefusedSizes)
{
    const struct {
        std::int64_t width, height;
    } cases[] = {{0, 576}, {720, 0}, {-720, 576}, {720, -1}, {40000, 40000}, {0x7FFFFFFF, 2}, {1, 0x7FFFFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(tailleBuffer(c.width, c.height), 0) << c.width << " x " << c.height;
}

TEST(Buffers, AllocationIsZeroFilledOrNull)
{
    EXPECT_EQ(allouerBuffer(0), nullptr);
    EXPECT_EQ(allouerBuffer(-5), nullptr);
    // Null is returned at zero, for a negative count and for anything above maxBufferBytes.
    EXPECT_EQ(allouerBuffer(maxBufferBytes + 1), nullptr);
    const ByteBuffer block = allouerBuffer(1000);
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(block[static_cast<std::size_t>(i)], 0);
}

TEST(Scenario, OptionPassedByModeStoredOptionAndSource)
{
    const struct {
        std::int32_t scenario, stored;
        std::uint8_t source;
        std::int32_t passed;
    } cases[] = {
        {1, 0, 2, 0}, {1, 3, 1, 3}, {2, 2, 3, 2}, {2, 1, 1, 1},
        {3, 0, 1, 0}, {3, 1, 2, 1},
        {3, 2, 2, 2},   // filtered CLAHE on camera frames
        {3, 2, 3, 2},   // and on network frames
        {3, 2, 1, 10},  // a still image takes the plain CLAHE
        {3, 3, 1, 10}, {3, 3, 2, 10}, {3, 3, 3, 10},
        {4, 0, 2, 0}, {5, 0, 1, 0},
        {6, 2, 2, -1}, {9, 0, 1, -1},
    };
    // In these cases modes 1 and 2 pass the stored option unchanged. Mode 3 passes 10 for option
    // 3, and for option 2 only with source 1. Modes 6 and 9 give -1.
    for (const auto& c : cases)
        EXPECT_EQ(optionTraitement(c.scenario, c.stored, c.source), c.passed)
            << "mode " << c.scenario << " option " << c.stored << " source " << int{c.source};
}
