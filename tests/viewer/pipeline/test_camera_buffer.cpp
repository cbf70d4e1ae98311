/*
 * Checks CameraBuffer, a block that tryWrite fills from another thread and that the main thread
 * holds with acquire. A write records the frame's width and height. It is refused while a hold is
 * alive or when the frame does not fit. reserve enlarges the block and announces a size.
 */
#include "include/ov/frame.h"
#include "viewer/pipeline/CameraBuffer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The write runs on its own thread, which is joined before the captured result is read, so the try
// always comes from a thread other than the holder's.
bool writeFromAnotherThread(CameraBuffer& buffer, const std::vector<std::uint8_t>& frame, int width, int height)
{
    bool written = false;
    std::thread([&] {
        written = buffer.tryWrite(frame.data(), static_cast<std::int64_t>(frame.size()), width, height);
    }).join();
    return written;
}

} // namespace

TEST(CameraBuffer, CarriesTheSizeOfTheFrameWritten)
{
    CameraBuffer buffer(1'440'000);
    EXPECT_EQ(buffer.capacity(), 1'440'000);
    EXPECT_EQ(buffer.width(), 0);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(ov::frameRowStep(5) * 3), 42);
    EXPECT_TRUE(buffer.tryWrite(frame.data(), static_cast<std::int64_t>(frame.size()), 5, 3));
    EXPECT_EQ(buffer.width(), 5);
    EXPECT_EQ(buffer.height(), 3);
    // A 5 x 3 frame at row step 16 is 48 bytes: byte 47 is written and byte 48 keeps the block's
    // initial zero.
    EXPECT_EQ(buffer.data()[47], 42);
    EXPECT_EQ(buffer.data()[48], 0);
}

TEST(CameraBuffer, DropsAFrameWhileTheMainThreadHoldsIt)
{
    CameraBuffer buffer(1000);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(ov::frameRowStep(4) * 4), 9);
    {
        // The hold lasts to the end of this block. While it lasts, the write fails and neither the
        // bytes nor the width change.
        const auto hold = buffer.acquire();
        EXPECT_FALSE(writeFromAnotherThread(buffer, frame, 4, 4));
        EXPECT_EQ(buffer.data()[0], 0);
        EXPECT_EQ(buffer.width(), 0);
    }
    EXPECT_TRUE(writeFromAnotherThread(buffer, frame, 4, 4));
    EXPECT_EQ(buffer.data()[0], 9);
}

TEST(CameraBuffer, RefusesFramesItCannotHold)
{
    CameraBuffer buffer(100);
    std::vector<std::uint8_t> frame(200, 1);
    const struct {
        std::int64_t bytes;
        int width, height;
    } cases[] = {{200, 10, 10}, {200, 0, 1}, {200, 1, -1}, {11, 3, 1}, {200, 12, 3}};
    for (const auto& c : cases)
        EXPECT_FALSE(buffer.tryWrite(frame.data(), c.bytes, c.width, c.height)) << c.width << " x " << c.height;
    EXPECT_EQ(buffer.width(), 0);
    EXPECT_TRUE(buffer.tryWrite(frame.data(), 12, 3, 1));
}

TEST(CameraBuffer, ReserveGrowsTheBlockAndAnnouncesTheSize)
{
    CameraBuffer buffer(100);
    EXPECT_TRUE(buffer.reserve(3, 2));
    EXPECT_EQ(buffer.capacity(), 100);
    EXPECT_EQ(buffer.width(), 3);
    EXPECT_TRUE(buffer.reserve(721, 400));
    // 721 x 400 needs 2164 * 400 = 865,600 bytes, without the spare row tailleBuffer adds; 3 x 2
    // fits in 100 bytes, so the capacity stayed.
    EXPECT_EQ(buffer.capacity(), 2164 * 400);
    EXPECT_EQ(buffer.height(), 400);
    EXPECT_FALSE(buffer.reserve(0, 400));
    EXPECT_FALSE(buffer.reserve(40000, 40000));
    // A refused reservation leaves the capacity and the announced size as they were.
    EXPECT_EQ(buffer.capacity(), 2164 * 400);
    EXPECT_EQ(buffer.width(), 721);
}
