// The capture graph on the test device, and on a real V4L2 device when the machine has one.
#include "tests/platform/capture/frame_collector.h"

#include "include/ov/frame.h"
#include "platform/capture/capture_graph.h"
#include "platform/capture/test_provider.h"
#include "platform/capture/v4l2_provider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace cap = platform::capture;
using namespace std::chrono_literals;

namespace {

class CaptureGraphTest : public ::testing::Test {
protected:
    // Each test stops at once when the media framework cannot be used, because no graph could be
    // built.
    void SetUp() override { ASSERT_TRUE(cap::mediaFrameworkUsable()); }

    // A graph of device `config`, at its capability `index`, wanting `wanted`.
    std::unique_ptr<cap::CaptureGraph> build(cap::TestDeviceProvider& provider, const cap::TestDeviceConfig& config,
                                             int index, cap::FrameRate wanted = {})
    {
        // The steps run in this order: open the device, set its format, add it as the source, then
        // complete the graph with the chosen capability, the resulting format and the frame
        // collector. Running it is left to each test.
        std::string detail;
        device_ = provider.open({config.name, config.path}, detail);
        EXPECT_NE(device_, nullptr) << detail;
        // On failure this returns null; callers assert on that before going on.
        if (device_ == nullptr)
            return nullptr;
        EXPECT_TRUE(device_->setFormat(index, wanted));
        auto graph = std::make_unique<cap::CaptureGraph>();
        EXPECT_TRUE(graph->valid());
        EXPECT_TRUE(graph->addSource(*device_, detail)) << detail;
        // The capability is looked up with the same index given to setFormat, so the graph and the
        // device agree on the format.
        EXPECT_TRUE(graph->complete(device_->capabilities()[static_cast<std::size_t>(index)], device_->format(),
                                    frames_, detail))
            << detail;
        return graph;
    }

    // The device is a fixture member while graphs are locals in the test body, so each graph is
    // destroyed before its device.
    std::unique_ptr<cap::CaptureDevice> device_;
    ovtest::FrameCollector frames_;
};

TEST_F(CaptureGraphTest, FramesAreBottomUpBgrAtTheRowStepAndNumbered)
{
    // 318 pixels: 954 bytes of pixels, padded to a row step of 956.
    cap::TestDeviceConfig config;
    // Index 1, used below, is the 318 x 240 capability; the 160 x 120 one is there so the index
    // matters.
    config.capabilities = {cap::testCapability(160, 120, {30}), cap::testCapability(318, 240, {30})};
    config.inputs = {"one", "two", "three"};
    cap::TestDeviceProvider provider({config});
    auto graph = build(provider, config, 1);
    ASSERT_NE(graph, nullptr);
    // The input is chosen after the graph is built but before it runs; each row carries the input
    // number in byte 6.
    ASSERT_TRUE(device_->selectInput(2));
    ASSERT_TRUE(graph->run());
    // Three frames are awaited before sampling so that startup is over; two more then give a later
    // frame to compare with.
    ASSERT_TRUE(frames_.waitForMore(3));
    const auto first = frames_.last();
    ASSERT_TRUE(frames_.waitForMore(2));
    const auto later = frames_.last();
    EXPECT_TRUE(graph->isRunning());

    // 318 x 3 = 954 bytes, rounded up to 956.
    constexpr std::int64_t step = ov::frameRowStep(318);
    static_assert(step == 956);
    ASSERT_EQ(static_cast<std::int64_t>(first.size()), step * 240);
    const ovtest::TestPixels a{first.data(), step, 240};
    const ovtest::TestPixels b{later.data(), step, 240};
    // Rows at both ends and the middle are checked, so a frame flipped or cut short would fail the
    // row numbers.
    for (int y : {0, 1, 119, 238, 239}) {
        // The first row in memory is the bottom row of the picture.
        EXPECT_EQ(a.rowNumber(y), y);
        EXPECT_EQ(a.row(y)[2], cap::kTestMarker);
        EXPECT_EQ(a.frameNumber(y), a.frameNumber(0)) << "one frame, one number: row " << y;
        EXPECT_EQ(a.input(y), 2);
    }
    EXPECT_GE(a.frameNumber(0), 1u);
    // Numbers start at 1 or above and grow from frame to frame.
    EXPECT_GT(b.frameNumber(0), a.frameNumber(0));
}

TEST_F(CaptureGraphTest, StopKeepsTheDeviceAndRunResumesTheNumbering)
{
    cap::TestDeviceConfig config;
    config.capabilities = {cap::testCapability(64, 48, {30})};
    cap::TestDeviceProvider provider({config});
    auto graph = build(provider, config, 0);
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->run());
    ASSERT_TRUE(frames_.waitForMore(2));
    ASSERT_TRUE(graph->stop());
    EXPECT_FALSE(graph->isRunning());
    // At 30 frames per second, 200 ms would bring about six frames if stop had not worked.
    const int stoppedAt = frames_.count();
    const auto before = frames_.last();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(frames_.count(), stoppedAt) << "no frame after stop";

    // The same graph runs again. Its first frames after the restart carry higher numbers, so the
    // count went on and did not start over.
    ASSERT_TRUE(graph->run());
    EXPECT_TRUE(graph->isRunning());
    ASSERT_TRUE(frames_.waitForMore(2));
    const auto after = frames_.last();
    const std::int64_t step = ov::frameRowStep(64);
    EXPECT_GT((ovtest::TestPixels{after.data(), step, 48}.frameNumber(0)),
              (ovtest::TestPixels{before.data(), step, 48}.frameNumber(0)));
}

TEST_F(CaptureGraphTest, AnUnpluggedDeviceEndsTheCaptureCleanly)
{
    cap::TestDeviceConfig config;
    config.capabilities = {cap::testCapability(64, 48, {30})};
    cap::TestDeviceProvider provider({config});
    auto graph = build(provider, config, 0);
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->run());
    ASSERT_TRUE(frames_.waitForMore(2));
    provider.unplug(config.path);
    // Polls for up to 100 x 20 ms = 2 s for the graph to notice that the device is gone.
    for (int i = 0; i < 100 && !graph->failed(); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(graph->failed());
    EXPECT_FALSE(graph->isRunning());
    // The error text comes from the source's failed read and is kept for lastError.
    EXPECT_NE(graph->lastError().find("Could not read from resource"), std::string::npos) << graph->lastError();
    // After the failure, no more frames may reach the collector.
    const int count = frames_.count();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(frames_.count(), count);
    // The device is gone: it cannot run again, and the graph goes away without hanging.
    EXPECT_FALSE(graph->run());
    graph.reset();
}

TEST_F(CaptureGraphTest, AFormatTheDeviceCannotGiveDoesNotRun)
{
    cap::TestDeviceConfig config;
    config.capabilities = {cap::testCapability(64, 48, {30})};
    cap::TestDeviceProvider provider({config});
    std::string detail;
    device_ = provider.open({config.name, config.path}, detail);
    ASSERT_NE(device_, nullptr);
    cap::CaptureGraph graph;
    ASSERT_TRUE(graph.addSource(*device_, detail));
    cap::StreamFormat wrong = device_->format();
    // complete accepts the bad width; the mismatch only shows when run tries to start.
    wrong.width = 100;  // a size the device does not list
    ASSERT_TRUE(graph.complete(device_->capabilities()[0], wrong, frames_, detail));
    EXPECT_FALSE(graph.run());
    EXPECT_FALSE(graph.isRunning());
}

TEST_F(CaptureGraphTest, ARealV4l2Device)
{
    std::vector<cap::DeviceInfo> listed;
    auto provider = cap::makeV4l2Provider();
    ASSERT_TRUE(provider->enumerate(listed));
    // Skipped rather than failed, since many machines have no capture device.
    if (listed.empty())
        GTEST_SKIP() << "this machine has no V4L2 video capture device";
    std::string detail;
    auto device = provider->open(listed.front(), detail);
    ASSERT_NE(device, nullptr) << detail;
    const cap::StreamFormat format = device->format();
    // A capability of -1 means no raw or JPEG format was found to use.
    ASSERT_GE(format.capability, 0) << "the device lists no raw or JPEG format";
    cap::CaptureGraph graph;
    ASSERT_TRUE(graph.addSource(*device, detail)) << detail;
    ASSERT_TRUE(graph.complete(device->capabilities()[static_cast<std::size_t>(format.capability)], format, frames_,
                               detail))
        << detail;
    // run is given detail so that a refusal by the device appears in the failure message.
    ASSERT_TRUE(graph.run(&detail)) << detail;
    ASSERT_TRUE(frames_.waitForMore(2));
    // A frame holds the padded row step times the height.
    EXPECT_EQ(static_cast<std::int64_t>(frames_.last().size()), ov::frameRowStep(format.width) * format.height);
    EXPECT_TRUE(graph.stop());
}

}  // namespace
