// Local video capture devices: what the capture object needs of a webcam or a capture card.
// A provider lists the devices and opens one; an open device tells its sizes and rates, its
// current format, its controls, its inputs and analog standards, and makes the source element
// of a capture graph. The provider is injectable, so tests run on generated devices.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace platform::capture {

// Frames per second as a fraction; 0 / 1 means "unknown" or "the device's own".
struct FrameRate {
    int num = 0;
    int den = 1;
    bool known() const { return num > 0 && den > 0; }
    double value() const { return known() ? static_cast<double>(num) / den : 0.0; }
    // Frame interval in 100-ns units (10,000,000 / rate); 0 when unknown.
    std::int64_t interval() const { return known() ? 10'000'000LL * den / num : 0; }
    friend bool operator==(const FrameRate& a, const FrameRate& b) {
        return static_cast<std::int64_t>(a.num) * b.den == static_cast<std::int64_t>(b.num) * a.den;
    }
};

// One size the device delivers in one media type, with the rates it allows there.
struct StreamCapability {
    std::string mediaType;        // "video/x-raw" or "image/jpeg"
    std::string pixelFormat;      // the raw format ("YUY2", "BGR", ...); empty for image/jpeg
    int width = 0;
    int height = 0;
    std::vector<FrameRate> rates; // fastest first
    FrameRate maxRate() const { return rates.empty() ? FrameRate{} : rates.front(); }
    // Smallest frame interval in 100-ns units; 0 when the device gives no rate.
    std::int64_t minFrameInterval() const { return maxRate().interval(); }
};

// The format the device is set to: one of its capabilities, a rate it allows there, and the
// rate the consumer wants at most (0 / 1: as fast as the device delivers).
struct StreamFormat {
    int capability = -1;  // index into the device's capabilities; -1 none
    int width = 0;
    int height = 0;
    FrameRate deviceRate;
    FrameRate wantedRate;
};

// A setting of the device: brightness, contrast, ... as the device names and ranges it.
struct DeviceControl {
    std::string id;    // stable key ("brightness", or the V4L2 control id in decimal)
    std::string name;  // as the device shows it
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;
};

struct DeviceInput {
    int index = 0;
    std::string name;
};

// V4L2 analog video standard bits; the capture object asks only for PAL B.
inline constexpr std::uint64_t kStandardPalB = 0x00000001;

struct DeviceInfo {
    std::string name;  // the display name
    std::string path;  // the device path; devices are listed sorted by it
};

// An open (bound) device.
class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    virtual const DeviceInfo& info() const = 0;

    virtual std::vector<StreamCapability> capabilities() const = 0;
    virtual StreamFormat format() const = 0;
    // Sets the format of capability index `capability` at the fastest rate the device allows
    // at or above `wanted` (the fastest it has when none is), limited to `wanted` downstream;
    // `wanted` 0 keeps the device's current rate when it fits the capability. False, and
    // nothing changed, when the index names no capability.
    virtual bool setFormat(int capability, FrameRate wanted) = 0;

    virtual std::vector<DeviceControl> controls() const = 0;
    virtual bool setControl(const std::string& id, int value) = 0;

    virtual std::vector<DeviceInput> inputs() const = 0;
    virtual int currentInput() const = 0;
    virtual bool selectInput(int index) = 0;

    // Analog video standards (bit set); false when the device has no analog decoder.
    virtual bool availableStandards(std::uint64_t& standards) const = 0;
    virtual bool setStandard(std::uint64_t standard) = 0;

    // A new source element delivering the device's frames (floating reference), or null with
    // the reason in `detail`.
    virtual GstElement* createSource(std::string& detail) = 0;
};

class DeviceProvider {
public:
    virtual ~DeviceProvider() = default;
    // The video capture devices, sorted by device path. False when the listing failed (the
    // devices found before the failure are kept).
    virtual bool enumerate(std::vector<DeviceInfo>& devices) = 0;
    // Opens a device of the last listing; null when it cannot be had, the reason in `detail`.
    virtual std::unique_ptr<CaptureDevice> open(const DeviceInfo& device, std::string& detail) = 0;
};

// Orders device paths as a person would: "/dev/video2" before "/dev/video10".
bool devicePathLess(const std::string& a, const std::string& b);

// Picks the rate for `wanted` among `rates` (fastest first): the slowest one at or above it,
// else the fastest; with `wanted` unknown, `current` when listed, else the fastest.
FrameRate chooseDeviceRate(const std::vector<FrameRate>& rates, FrameRate wanted, FrameRate current);

}  // namespace platform::capture
