// Generated capture devices for tests and demonstrations: each is a live test picture
// (videotestsrc) with the sizes, rates, controls, inputs and analog standards it is given.
// Every frame carries its position and number in its pixels (top-down rows, blue-green-red):
//   pixel 0 of row y: blue y & 255, green y >> 8, red kTestMarker;
//   pixel 1 of row y: the frame number (1, 2, ...) as blue, green, red, low byte first;
//   pixel 2 of row y: blue the current input, green 0, red kTestMarker.
// The numbering needs the BGR raw format and a width of at least 3.
#pragma once

#include "platform/capture/capture_device.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::capture {

inline constexpr std::uint8_t kTestMarker = 0xA5;

// The environment variable that lists the test device among the real ones.
inline constexpr const char* kTestCameraVariable = "OVELIO_TEST_CAMERA";

struct TestDeviceConfig {
    std::string name = "Ovelio test camera";
    std::string path = "test:0";
    std::vector<StreamCapability> capabilities;
    int initialCapability = 0;       // the device's format when first opened
    std::vector<DeviceControl> controls;
    std::vector<std::string> inputs;
    std::uint64_t standards = 0;     // 0: no analog decoder
    bool openable = true;            // false: listed but cannot be opened
};

// A raw BGR capability of width x height at the given whole rates (fastest first).
StreamCapability testCapability(int width, int height, std::vector<int> rates);

// The device that kTestCameraVariable lists: sizes up to 1920 x 1080, brightness, contrast and
// saturation, two inputs.
TestDeviceConfig defaultTestDevice();

class TestDeviceProvider : public DeviceProvider {
public:
    explicit TestDeviceProvider(std::vector<TestDeviceConfig> devices);
    ~TestDeviceProvider() override;

    bool enumerate(std::vector<DeviceInfo>& devices) override;
    std::unique_ptr<CaptureDevice> open(const DeviceInfo& device, std::string& detail) override;

    // The device is pulled out: listings leave it out, opening fails, and running sources
    // report a read error.
    void unplug(const std::string& path);
    // A listing fails after `devices` devices.
    void failListingAfter(int devices) { failAfter_ = devices; }

    // What the device holds now (its settings survive closing, as a real device's do).
    StreamFormat currentFormat(const std::string& path) const;
    int controlValue(const std::string& path, const std::string& id) const;
    int currentInput(const std::string& path) const;
    std::uint64_t currentStandard(const std::string& path) const;

    struct State;

private:
    std::shared_ptr<State> find(const std::string& path) const;
    std::vector<std::shared_ptr<State>> devices_;
    int failAfter_ = -1;
};

}  // namespace platform::capture
