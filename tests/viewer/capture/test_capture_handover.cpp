// The frame callback writes the camera buffer on the streaming thread while a consumer locks it
// as the frame pipeline does (acquisition to the end of processing) and reads whole frames.
// Built and run under ThreadSanitizer too (label "tsan").
#include "tests/viewer/capture/capture_fixture.h"

#include "include/ov/frame.h"
#include "viewer/capture/CSampleGrabberCB.h"

#include <atomic>

namespace cap = platform::capture;
using namespace std::chrono_literals;

namespace {

// The pipeline's way with the buffer: hold it, take its size, read one whole frame. True when
// every row carries the number of the first: a frame never mixed from two writes.
bool consumeOneFrame(CameraBuffer& buffer, std::uint32_t& number)
{
    const auto hold = buffer.acquire();
    const int width = buffer.width();
    const int height = buffer.height();
    if (buffer.data() == nullptr || width <= 0 || height <= 0)
        return true;
    const std::int64_t step = ov::frameRowStep(width);
    const std::uint8_t* rows = buffer.data();
    auto rowNumber = [&](int y) {
        const std::uint8_t* p = rows + step * y;
        return static_cast<std::uint32_t>(p[3] | (p[4] << 8) | (p[5] << 16));
    };
    number = rowNumber(0);
    for (int y = 1; y < height; ++y)
        if (rowNumber(y) != number)
            return false;
    return true;
}

class CaptureHandover : public ovtest::CaptureFixture {};

TEST_F(CaptureHandover, CallbackAgainstTheConsumer)
{
    constexpr int width = 96;
    constexpr int height = 64;
    ASSERT_TRUE(cameraBuffer.reserve(width, height));
    std::atomic<QObject*> ownerField{&owner};
    CSampleGrabberCB callback(cameraBuffer, ownerField, poster);
    callback.setFrameSize(width, height);

    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::thread streaming([&] {
        // A longer sample than the frame, as a device may deliver: cut at the frame size.
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(ov::frameRowStep(width) * height + 512));
        for (std::uint32_t n = 1; !stop; ++n) {
            for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
                std::uint8_t* p = frame.data() + row * static_cast<std::size_t>(ov::frameRowStep(width));
                p[3] = static_cast<std::uint8_t>(n & 255);
                p[4] = static_cast<std::uint8_t>((n >> 8) & 255);
                p[5] = static_cast<std::uint8_t>((n >> 16) & 255);
            }
            callback.onFrame(frame.data(), frame.size());
            ++delivered;
            std::this_thread::yield();
        }
    });
    // Read until 200 different frames were seen (or thirty seconds passed); between two frames
    // the pipeline renders and paints without the buffer.
    std::uint32_t previous = 0;
    int seen = 0;
    bool whole = true;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (whole && seen < 200 && std::chrono::steady_clock::now() < end) {
        std::uint32_t number = 0;
        whole = consumeOneFrame(cameraBuffer, number);
        EXPECT_GE(number, previous);
        if (number != previous)
            ++seen;
        previous = number;
        std::this_thread::sleep_for(20us);
    }
    stop = true;
    streaming.join();
    EXPECT_TRUE(whole) << "a frame mixed from two writes";
    EXPECT_EQ(seen, 200);
    EXPECT_EQ(poster.count(ov::kMsgFrame), delivered.load());
}

TEST_F(CaptureHandover, GraphAgainstTheConsumerAcrossStopRunAndSizeChanges)
{
#if defined(__SANITIZE_THREAD__)
    // GLib and GStreamer hand their objects between threads through futexes and atomics of
    // their own, unseen by ThreadSanitizer; the callback's hand-over is checked above.
    GTEST_SKIP() << "GStreamer's own synchronisation is invisible to ThreadSanitizer; "
                    "this case runs in the release and asan builds";
#endif
    settings.maximumResolution = false;
    cap::TestDeviceConfig device = ovtest::testDevice("test:0", "camera",
                                                      {cap::testCapability(640, 480, {30}),
                                                       cap::testCapability(800, 600, {30})});
    JDSVideoCap& capture = make({device});
    ASSERT_EQ(capture.startCapture(), 0);
    capture.runDialog = [](QDialog&) { return false; };
    std::uint32_t last = 0;
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(poster.waitForFrames(3));
        for (int i = 0; i < 50; ++i) {
            std::uint32_t number = 0;
            ASSERT_TRUE(consumeOneFrame(cameraBuffer, number));
            last = std::max(last, number);
        }
        if (round % 2 == 0) {
            EXPECT_EQ(capture.stop(), 0);
            EXPECT_EQ(capture.run(), 0);
        } else {
            EXPECT_EQ(capture.showFormatPages(), 0);  // the graph is built again
        }
    }
    EXPECT_GT(last, 0u);
}

}  // namespace
