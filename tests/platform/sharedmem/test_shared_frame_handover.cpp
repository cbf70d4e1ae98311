// The hand-over through the shared frame memory under load: a writer thread writes frames as
// fast as it can, each byte of a frame holding its number; the reader polls and must never
// take a frame mixed from two writes or one still being written. Run under ThreadSanitizer
// too (label "tsan").
#include "tests/platform/sharedmem/shm_fixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 321;  // odd: the row step carries padding
constexpr int kHeight = 97;

}  // namespace

TEST_F(SharedFrameFixture, ReaderNeverTakesTornFrame)
{
    create();
    const auto length = static_cast<std::int32_t>(ov::frameRowStep(kWidth) * kHeight);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};

    std::thread writer([&] {
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(length));
        for (std::int32_t n = 1; !stop.load(std::memory_order_relaxed); ++n) {
            std::fill(frame.begin(), frame.end(), static_cast<std::uint8_t>(n));
            ov::SharedFrameHeader h{};
            h.dataOffset = ov::kSharedFrameDataOffset;
            h.dataLength = length;
            h.height = kHeight;
            h.width = kWidth;
            h.frameCounter = n;
            h.startTime = n;
            h.stopTime = n;
            ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, h, frame.data()), 0);
            written.fetch_add(1, std::memory_order_relaxed);
        }
    });

    platform::SharedFrameCopy copy;
    std::int32_t last = 0;
    int taken = 0;
    int busy = 0;
    int torn = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while ((taken < 300 || written.load() < 1000) && std::chrono::steady_clock::now() < deadline) {
        const auto result = platform::TakeSharedFrame(objectName_, last, copy);
        if (result == platform::SharedFrameTake::NothingNew) {
            ++busy;
            continue;
        }
        if (result != platform::SharedFrameTake::Taken) continue;
        ASSERT_EQ(copy.pixels.size(), static_cast<std::size_t>(length));
        const auto expected = static_cast<std::uint8_t>(copy.header.frameCounter);
        // The header and every pixel byte must come from one and the same write.
        if (copy.header.startTime != copy.header.frameCounter ||
            std::count(copy.pixels.begin(), copy.pixels.end(), expected) != length)
            ++torn;
        EXPECT_NE(copy.header.frameCounter, last);
        last = copy.header.frameCounter;
        ++taken;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(taken, 10);
    EXPECT_GT(written.load(), taken);
    RecordProperty("taken", taken);
    RecordProperty("busy", busy);
}
