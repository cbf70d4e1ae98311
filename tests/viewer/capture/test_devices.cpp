// Device listing, the index chosen at construction, binding and selectDevice.
#include "tests/viewer/capture/capture_fixture.h"

#include "viewer/capture/capture_results.h"

namespace cap = platform::capture;
using ovtest::testDevice;

namespace {

class CaptureDevices : public ovtest::CaptureFixture {};

TEST_F(CaptureDevices, SavedIndexWithinTheCountElseTheFirst)
{
    struct Case {
        int devices;
        int savedDriver;
        int expected;
    };
    // The saved index is used only when it lies in 0 .. count - 1, and otherwise the index is 0.
    // For example, {3, 3, 0}: 3 is not below 3, so the index falls back to 0. With no device the
    // index is -1 whatever was saved.
    const Case cases[] = {{3, 0, 0}, {3, 2, 2}, {3, 3, 0}, {3, 7, 0}, {3, -2, 0}, {1, 1, 0}, {0, 0, -1}, {0, 3, -1}};
    for (const Case& c : cases) {
        std::vector<cap::TestDeviceConfig> devices;
        for (int i = 0; i < c.devices; ++i)
            devices.push_back(testDevice("test:" + std::to_string(i), "camera " + std::to_string(i)));
        // The constructor traces before a test can take the traces over: on the standard error.
        testing::internal::CaptureStderr();
        JDSVideoCap& capture = make(devices, c.savedDriver);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(capture.getDeviceIndex(), c.expected) << c.devices << " devices, saved " << c.savedDriver;
        // The "no camera" line appears exactly when the device list is empty.
        EXPECT_EQ(said.find("capture: pas de caméra installée\n") != std::string::npos, c.devices == 0) << said;
        // Construction alone never binds a device.
        EXPECT_FALSE(capture.deviceBound);
    }
}

TEST_F(CaptureDevices, ListedByDevicePathTheSameEveryTime)
{
    // The expected order shows paths compared by their number: a plain string sort would put
    // test:10 before test:9. The old contents of `list` are replaced, not appended to.
    JDSVideoCap& capture = make({testDevice("test:10", "ten"), testDevice("test:9", "nine"), testDevice("test:1", "one")});
    QStringList list{QStringLiteral("left over")};
    capture.listDevices(list);
    EXPECT_EQ(list, (QStringList{"one", "nine", "ten"}));
    QStringList again;
    capture.listDevices(again);
    EXPECT_EQ(again, list);
    EXPECT_EQ(capture.countDevices(), 3);
    // The device name at index 0 is "one", so the device index follows the sorted listing.
    EXPECT_EQ(capture.getDeviceName(), QStringLiteral("one"));
}

TEST_F(CaptureDevices, NoDevice)
{
    JDSVideoCap& capture = make({});
    QStringList list{QStringLiteral("left over")};
    capture.listDevices(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(capture.countDevices(), 0);
    EXPECT_EQ(capture.getDeviceName(), QString());
    // With no device, startCapture() returns 1 and traces the connection failure. run() returns
    // kFail, and stop() still returns 0.
    EXPECT_EQ(capture.startCapture(), 1);
    EXPECT_TRUE(traced("connexion de la caméra impossible"));
    EXPECT_FALSE(capture.isRunning());
    EXPECT_EQ(capture.run(), capture_result::kFail);
    EXPECT_EQ(capture.stop(), 0);
}

TEST_F(CaptureDevices, AFailedListingCountsNegativeAndListsNothing)
{
    JDSVideoCap& capture = make({testDevice("test:0"), testDevice("test:1")});
    // Once listing fails, countDevices() returns a negative value and listDevices() leaves the
    // list empty.
    provider_->failListingAfter(1);
    EXPECT_LT(capture.countDevices(), 0);
    QStringList list;
    capture.listDevices(list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(CaptureDevices, SelectDeviceRules)
{
    cap::TestDeviceConfig broken = testDevice("test:2", "broken");
    broken.openable = false;
    JDSVideoCap& capture = make({testDevice("test:0", "zero"), testDevice("test:1", "one"), broken});
    ASSERT_EQ(capture.getDeviceIndex(), 0);

    // The index already current: nothing is bound.
    EXPECT_TRUE(capture.selectDevice(0));
    EXPECT_FALSE(capture.deviceBound);

    // Selecting another openable device moves the index to it and binds it.
    EXPECT_TRUE(capture.selectDevice(1));
    EXPECT_EQ(capture.getDeviceIndex(), 1);
    EXPECT_TRUE(capture.deviceBound);
    EXPECT_EQ(capture.getDeviceName(), QStringLiteral("one"));

    // A device that cannot be opened leaves the index, and the old binding is gone.
    EXPECT_FALSE(capture.selectDevice(2));
    EXPECT_EQ(capture.getDeviceIndex(), 1);
    // The failed selection of device 2 keeps index 1 but drops its binding.
    EXPECT_FALSE(capture.deviceBound);

    // -1 unselects without binding.
    EXPECT_TRUE(capture.selectDevice(-1));
    // With index -1 there is no name and startCapture() returns 1.
    EXPECT_EQ(capture.getDeviceIndex(), -1);
    EXPECT_EQ(capture.getDeviceName(), QString());
    EXPECT_EQ(capture.startCapture(), 1);

    // An index beyond the list binds the first device, and says so.
    EXPECT_TRUE(capture.selectDevice(7));
    // Index 7 is beyond three devices, so device 0 is bound.
    EXPECT_EQ(capture.getDeviceIndex(), 0);
    EXPECT_EQ(capture.getDeviceName(), QStringLiteral("zero"));
    EXPECT_TRUE(capture.deviceBound);
}

TEST_F(CaptureDevices, BindDeviceBeyondTheCountBindsTheFirst)
{
    // A saved driver of 1 is within two devices, so index 1 is used. bindDevice(5) is out of range
    // and falls back to device 0, which it binds.
    JDSVideoCap& capture = make({testDevice("test:0"), testDevice("test:1")}, 1);
    ASSERT_EQ(capture.getDeviceIndex(), 1);
    EXPECT_TRUE(capture.bindDevice(5));
    EXPECT_EQ(capture.getDeviceIndex(), 0);
    EXPECT_TRUE(capture.deviceBound);
}

TEST_F(CaptureDevices, MediaFrameworkUsable)
{
    JDSVideoCap& capture = make({});
    // The check returns 0 even with no device at all.
    EXPECT_EQ(capture.checkDirectShow(), 0);
}

TEST_F(CaptureDevices, TraceTextsOfResults)
{
    JDSVideoCap& capture = make({testDevice("test:0")});
    traces.clear();
    using namespace capture_result;
    // Each known result code maps to one trace line. A code not in the table traces "Unknown
    // code".
    const std::pair<std::int32_t, const char*> cases[] = {
        {kNoPreviewPin, "Preview was rendered through the Smart Tee Filter"},
        {kNoInterface, "No such interface supported"},
        {kPointer, "NULL pointer argument"},
        {kFail, "Failure"},
        {kCannotConnect, "ps de connexion possible"},
        {kInvalidArg, "Invalid argument."},
        {0x12345, "Unknown code"},
    };
    for (const auto& [result, text] : cases) {
        traces.clear();
        capture.traceResult(result);
        EXPECT_EQ(traces, std::vector<std::string>{text});
    }
    traces.clear();
    // Success traces nothing.
    capture.traceResult(kOk);
    EXPECT_TRUE(traces.empty());
}

}  // namespace
