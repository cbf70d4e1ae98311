// Frames in the camera buffer, stop and run, an unplugged device, the device dialogs.
#include "tests/viewer/capture/capture_fixture.h"

#include "include/ov/frame.h"
#include "platform/qt/app_messages.h"
#include "viewer/capture/DeviceControlsDialog.h"
#include "viewer/capture/InputsDialog.h"
#include "viewer/capture/VideoFormatDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>

namespace cap = platform::capture;
using cap::testCapability;
using ovtest::testDevice;
using namespace std::chrono_literals;

namespace {

// The picture of the test device as it lies in the camera buffer, read under its lock.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
    std::int64_t step() const { return ov::frameRowStep(width); }
    // Rows lie bottom-up in memory. With height 480, yFromTop 0 is at offset step * 479.
    const std::uint8_t* row(int yFromTop) const { return bytes.data() + step() * (height - 1 - yFromTop); }
    // The frame number is 24 bits in bytes 3 to 5 of a row, lowest byte first.
    std::uint32_t number() const { return static_cast<std::uint32_t>(row(0)[3] | (row(0)[4] << 8) | (row(0)[5] << 16)); }
    // Byte 6 carries the number of the input the frame came from.
    int input() const { return row(0)[6]; }
};

Picture look(CameraBuffer& buffer)
{
    // Copying under the buffer's lock means the streaming thread cannot write in the middle of the
    // copy.
    const auto hold = buffer.acquire();
    Picture p;
    p.width = buffer.width();
    p.height = buffer.height();
    // Only the rows of the current size are copied, frameRowStep(width) * height bytes.
    const std::int64_t size = ov::frameRowStep(p.width) * p.height;
    p.bytes.assign(buffer.data(), buffer.data() + size);
    return p;
}

class CaptureFrames : public ovtest::CaptureFixture {
protected:
    JDSVideoCap& startOn(cap::TestDeviceConfig device)
    {
        // Maximum resolution is off, so the 640 x 480 minimum applies.
        settings.maximumResolution = false;
        JDSVideoCap& capture = make({device});
        EXPECT_EQ(capture.startCapture(), 0);
        EXPECT_TRUE(capture.isRunning());
        return capture;
    }
};

TEST_F(CaptureFrames, WholeFramesBottomUpNumberedAndAnnounced)
{
    // 318 x 240 is the first format, so it is raised to the listed 640 x 480.
    startOn(testDevice("test:0", "camera", {testCapability(318, 240, {30}), testCapability(640, 480, {30})}));
    // Raised to the minimum 640 x 480, then frames of that size.
    ASSERT_EQ(capture_->getWidth(), 640);
    ASSERT_TRUE(poster.waitForFrames(3));
    const Picture first = look(cameraBuffer);
    ASSERT_TRUE(poster.waitForFrames(3));
    const Picture later = look(cameraBuffer);

    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(first.height, 480);
    // Rows 255 and 256 straddle the boundary where the row number's high byte changes.
    for (int y : {0, 1, 255, 256, 479}) {
        // The row number sits in bytes 0 and 1, low byte first.
        EXPECT_EQ(first.row(y)[0] | (first.row(y)[1] << 8), y) << "row " << y;
        EXPECT_EQ(first.row(y)[2], cap::kTestMarker);
        // Every row of one picture carries the same frame number: no frame mixed from two.
        EXPECT_EQ(static_cast<std::uint32_t>(first.row(y)[3] | (first.row(y)[4] << 8) | (first.row(y)[5] << 16)),
                  first.number());
    }
    EXPECT_GE(first.number(), 1u);
    EXPECT_GT(later.number(), first.number());
    // Every message posted so far went to the owner window.
    EXPECT_TRUE(poster.allTo(&owner));
    EXPECT_TRUE(capture_->deviceBound);
}

TEST_F(CaptureFrames, StopKeepsTheGraphAndRunResumesIt)
{
    JDSVideoCap& capture = startOn(testDevice("test:0"));
    ASSERT_TRUE(poster.waitForFrames(2));
    // stop() keeps the device bound, and no frame message is posted over the next 150 ms.
    EXPECT_EQ(capture.stop(), 0);
    EXPECT_FALSE(capture.isRunning());
    EXPECT_TRUE(capture.deviceBound);
    const Picture stopped = look(cameraBuffer);
    const int posted = poster.count(ov::kMsgFrame);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(poster.count(ov::kMsgFrame), posted);

    EXPECT_EQ(capture.run(), 0);
    EXPECT_TRUE(capture.isRunning());
    ASSERT_TRUE(poster.waitForFrames(2));
    // The same source goes on: its numbering continues.
    EXPECT_GT(look(cameraBuffer).number(), stopped.number());
}

TEST_F(CaptureFrames, AnotherDeviceEndsTheOldGraph)
{
    settings.maximumResolution = false;
    JDSVideoCap& capture = make({testDevice("test:0", "zero"), testDevice("test:1", "one")});
    ASSERT_EQ(capture.startCapture(), 0);
    // Selecting a different device ends the old graph. The capture is not running, and run() fails
    // until startCapture() builds the new graph.
    ASSERT_TRUE(capture.selectDevice(1));
    EXPECT_TRUE(capture.deviceBound);
    EXPECT_FALSE(capture.isRunning());
    // Nothing to run until the new device's graph is built.
    EXPECT_NE(capture.run(), 0);
    EXPECT_EQ(capture.startCapture(), 0);
    EXPECT_TRUE(capture.isRunning());
    EXPECT_EQ(capture.getDeviceName(), QStringLiteral("one"));
}

TEST_F(CaptureFrames, FramesThatFindTheBufferHeldAreDropped)
{
    startOn(testDevice("test:0"));
    ASSERT_TRUE(poster.waitForFrames(1));
    std::uint32_t held = 0;
    {
        // While the test holds the buffer, frame messages keep arriving but the buffer contents do
        // not change.
        const auto hold = cameraBuffer.acquire();
        // The default device is 64 x 48, so memory row 47 is the top row. Its byte 3 is the low
        // byte of the frame number.
        held = static_cast<std::uint32_t>(cameraBuffer.data()[ov::frameRowStep(64) * 47 + 3]);
        // Frames keep coming, and the streaming thread does not wait for the lock.
        ASSERT_TRUE(poster.waitForFrames(3));
        EXPECT_EQ(cameraBuffer.data()[ov::frameRowStep(64) * 47 + 3], held);
    }
    ASSERT_TRUE(poster.waitForFrames(2));
    // After release a newer frame is written, so the low byte differs.
    EXPECT_NE(look(cameraBuffer).number() & 255, held);
}

TEST_F(CaptureFrames, AnUnpluggedDeviceStopsTheCapture)
{
    JDSVideoCap& capture = startOn(testDevice("test:0"));
    ASSERT_TRUE(poster.waitForFrames(2));
    // The capture stops by itself. The binding is dropped, a "the capture stopped" trace appears,
    // the buffer can be locked again, and a restart returns 1.
    provider_->unplug("test:0");
    ASSERT_TRUE(waitUntilStopped());
    EXPECT_FALSE(capture.deviceBound);
    EXPECT_TRUE(std::any_of(traces.begin(), traces.end(),
                            [](const std::string& t) { return t.find("the capture stopped") != std::string::npos; }));
    // The buffer is free for the main thread.
    EXPECT_EQ(look(cameraBuffer).width, 64);
    EXPECT_EQ(capture.startCapture(), 1);
    EXPECT_TRUE(traced("connexion de la caméra impossible"));
}

TEST_F(CaptureFrames, DestroyedWhileFramesFlow)
{
    startOn(testDevice("test:0"));
    ASSERT_TRUE(poster.waitForFrames(2));
    // Destroying the capture object while frames flow stops all further frame messages.
    capture_.reset();
    const int posted = poster.count(ov::kMsgFrame);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(poster.count(ov::kMsgFrame), posted);
}

TEST_F(CaptureFrames, MessagesReachTheOwnerThroughTheEventQueue)
{
    settings.maximumResolution = false;
    auto provider = std::make_unique<cap::TestDeviceProvider>(std::vector{testDevice("test:0")});
    // No poster is passed here, so messages reach the window through the Qt event queue as events
    // of the message's type.
    JDSVideoCap capture(cameraBuffer, settings, 0, std::move(provider));
    capture.traceOutput = [](const std::string&) {};

    struct Counter : QObject {
        int frames = 0;
        int sizes = 0;
        bool event(QEvent* e) override
        {
            if (e->type() == static_cast<QEvent::Type>(ov::kMsgFrame))
                ++frames;
            else if (e->type() == static_cast<QEvent::Type>(ov::kMsgCaptureSize))
                ++sizes;
            return QObject::event(e);
        }
    } window;
    capture.setOwnerWindow(&window);
    ASSERT_EQ(capture.startCapture(), 0);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (window.frames < 3 && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GE(window.frames, 3);
    EXPECT_GE(window.sizes, 1);
    // window is declared after capture, so it is destroyed first; stopping here ends the frame
    // flow before that.
    capture.stop();
}

// ---------------------------------------------------------------- Dialogs

TEST_F(CaptureFrames, FormatDialogChangesTheSizeAndAnnouncesIt)
{
    // Three sizes. 640 x 480 offers 30 and 15, and 1280 x 720 offers 30 and 15.
    JDSVideoCap& capture = startOn(testDevice(
        "test:0", "camera", {testCapability(640, 480, {30, 15}), testCapability(320, 240, {30}),
                             testCapability(1280, 720, {30, 15})}));
    ASSERT_TRUE(poster.waitForFrames(1));
    ASSERT_EQ(capture.getCapabilities() & JDSVideoCap::kFormatPages, JDSVideoCap::kFormatPages);

    // runDialog stands in for the modal run, and true means accepted. The size in use is at index
    // 0. Choosing index 2 (1280 x 720) lists its two rates, and index 1 is 15.
    capture.runDialog = [](QDialog& dialog) {
        auto& format = dynamic_cast<VideoFormatDialog&>(dialog);
        EXPECT_EQ(format.sizes()->count(), 3);
        EXPECT_EQ(format.sizes()->currentIndex(), 0);  // the size in use
        format.sizes()->setCurrentIndex(2);
        EXPECT_EQ(format.rates()->count(), 2);
        format.rates()->setCurrentIndex(1);
        return true;
    };
    poster.clear();
    EXPECT_EQ(capture.showFormatPages(), 0);
    EXPECT_GE(poster.count(ov::kMsgCaptureSize), 1);
    EXPECT_EQ(capture.getWidth(), 1280);
    EXPECT_EQ(capture.getHeight(), 720);
    EXPECT_EQ(provider_->currentFormat("test:0").deviceRate.num, 15);
    EXPECT_TRUE(capture.isRunning());
    ASSERT_TRUE(poster.waitForFrames(2));
    const Picture p = look(cameraBuffer);
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    // The bottom row of a 720-row frame carries row number 719.
    EXPECT_EQ(p.row(719)[0] | (p.row(719)[1] << 8), 719);

    // Cancelled: the graph is built again with the size it had.
    capture.runDialog = [](QDialog& dialog) {
        // Cancelled after choosing 320 x 240: the choice is dropped and the graph is rebuilt at
        // 1280 x 720.
        dynamic_cast<VideoFormatDialog&>(dialog).sizes()->setCurrentIndex(1);
        return false;
    };
    EXPECT_EQ(capture.showFormatPages(), 0);
    EXPECT_EQ(capture.getWidth(), 1280);
    EXPECT_TRUE(capture.isRunning());
}

TEST_F(CaptureFrames, ControlsDialogSetsTheDeviceAndTheCaptureGoesOn)
{
    JDSVideoCap& capture = startOn(cap::defaultTestDevice());
    ASSERT_EQ(capture.getCapabilities() & JDSVideoCap::kFilterPages, JDSVideoCap::kFilterPages);
    bool shown = false;
    capture.runDialog = [&](QDialog& dialog) {
        shown = true;
        // The dialog runs while the capture is stopped.
        EXPECT_FALSE(capture.isRunning()) << "no frame arrives while the dialog is open";
        auto& controls = dynamic_cast<DeviceControlsDialog&>(dialog);
        // Looked up by control name, so the field may be null.
        QSpinBox* contrast = controls.valueField("contrast");
        EXPECT_NE(contrast, nullptr);
        if (contrast != nullptr)
            contrast->setValue(200);
        return true;
    };
    EXPECT_EQ(capture.showFilterPages(), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(provider_->controlValue("test:0", "contrast"), 200);
    // Brightness was left alone and keeps the test device's value of 128.
    EXPECT_EQ(provider_->controlValue("test:0", "brightness"), 128);
    EXPECT_TRUE(capture.isRunning());

    // Cancel changes nothing.
    capture.runDialog = [](QDialog& dialog) {
        // Set to 10 but cancelled, so the device keeps 128.
        dynamic_cast<DeviceControlsDialog&>(dialog).valueField("brightness")->setValue(10);
        return false;
    };
    capture.showFilterPages();
    EXPECT_EQ(provider_->controlValue("test:0", "brightness"), 128);
}

TEST_F(CaptureFrames, InputsDialogRoutesAnotherInput)
{
    JDSVideoCap& capture = startOn(cap::defaultTestDevice());
    ASSERT_EQ(capture.getCapabilities() & JDSVideoCap::kCrossbarPages, JDSVideoCap::kCrossbarPages);
    ASSERT_TRUE(poster.waitForFrames(1));
    // Frames start from input 0.
    EXPECT_EQ(look(cameraBuffer).input(), 0);
    capture.runDialog = [](QDialog& dialog) {
        auto& inputs = dynamic_cast<InputsDialog&>(dialog);
        // The default test device offers two inputs, and index 1 is routed.
        EXPECT_EQ(inputs.inputs()->count(), 2);
        inputs.inputs()->setCurrentIndex(1);
        return true;
    };
    EXPECT_EQ(capture.showCrossbarPages(), 0);
    EXPECT_EQ(provider_->currentInput("test:0"), 1);
    EXPECT_TRUE(capture.isRunning());
    ASSERT_TRUE(poster.waitForFrames(2));
    // Frames after the change carry input 1.
    EXPECT_EQ(look(cameraBuffer).input(), 1);
}

TEST_F(CaptureFrames, VideoForWindowsDialogsDoNotExistAndTheCaptureGoesOn)
{
    JDSVideoCap& capture = startOn(cap::defaultTestDevice());
    // Neither Video for Windows bit is set. The source dialog call still returns 0 and leaves the
    // capture running.
    EXPECT_EQ(capture.getCapabilities() & (JDSVideoCap::kVfwSourceDialog | JDSVideoCap::kVfwFormatDialog), 0);
    EXPECT_EQ(capture.showVfwSourceDialog(), 0);
    EXPECT_TRUE(capture.isRunning());
    capture.showVfwFormatDialog();
    EXPECT_TRUE(capture.isRunning());
}

}  // namespace
