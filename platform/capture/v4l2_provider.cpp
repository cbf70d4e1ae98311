/*
 * Lists the machine's V4L2 cameras through a GStreamer device monitor, opens each one's device
 * node for direct V4L2 ioctls on controls, inputs and standards, and leaves building the capture
 * source element to GStreamer. V4l2Provider::enumerate keeps a reference to each kept GstDevice in
 * found_. open works only for a path that the last enumerate listed: it opens that node and hands
 * the device, its info and the descriptor to a V4l2Device, which owns the descriptor and takes its
 * own device reference. A V4l2Device reads its stream capabilities from the GStreamer caps and its
 * current format from the driver while it is constructed. SystemProvider puts an optional test
 * provider after the V4L2 one and sends paths beginning with "test:" to it.
 */
#include "platform/capture/v4l2_provider.h"

#include "platform/capture/caps_reader.h"
#include "platform/capture/capture_graph.h"
#include "platform/capture/test_provider.h"

#include <gst/gst.h>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::capture {

namespace {

// Repeats the ioctl while a signal interrupts it (-1 with EINTR), so callers see only a real
// success or failure, with errno holding the cause of a final -1.
int xioctl(int fd, unsigned long request, void* argument)
{
    int result = 0;
    do {
        result = ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

// strnlen caps the length at size, so a field filled to its end with no terminator is still read
// only within the array.
std::string fieldText(const unsigned char* text, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), size));
}

class V4l2Device : public CaptureDevice {
public:
    // Takes its own reference on device, released in the destructor, and takes ownership of fd.
    // capabilities_ must be filled before readFormat runs, because readFormat matches the driver's
    // current format against them.
    V4l2Device(GstDevice* device, DeviceInfo info, int fd)
        : device_(GST_DEVICE(gst_object_ref(device)))
        , info_(std::move(info))
        , fd_(fd)
    {
        GstCaps* caps = gst_device_get_caps(device_);
        capabilities_ = capabilitiesFromCaps(caps);
        // gst_device_get_caps may return null; capabilitiesFromCaps is given the result either
        // way, and only a non-null result is unreffed.
        if (caps != nullptr)
            gst_caps_unref(caps);
        readFormat();
    }

    // Closes the descriptor handed over at construction and drops the reference taken on the
    // device.
    ~V4l2Device() override
    {
        ::close(fd_);
        gst_object_unref(device_);
    }

    const DeviceInfo& info() const override { return info_; }
    std::vector<StreamCapability> capabilities() const override { return capabilities_; }
    StreamFormat format() const override { return format_; }

    // An index outside capabilities_ returns false and leaves format_ as it was. Otherwise the
    // format takes that capability's size, a device rate that chooseDeviceRate picks from its
    // rates given the wanted rate and the previous device rate, and wanted as the requested rate.
    // No ioctl is made here.
    bool setFormat(int capability, FrameRate wanted) override
    {
        if (capability < 0 || capability >= static_cast<int>(capabilities_.size()))
            return false;
        const StreamCapability& c = capabilities_[static_cast<std::size_t>(capability)];
        format_ = {capability, c.width, c.height, chooseDeviceRate(c.rates, wanted, format_.deviceRate), wanted};
        return true;
    }

    // Walks the driver's controls with V4L2_CTRL_FLAG_NEXT_CTRL: each query returns the control
    // after query.id, and the loop ends when the driver answers with an error past the last one.
    std::vector<DeviceControl> controls() const override
    {
        std::vector<DeviceControl> result;
        v4l2_queryctrl query{};
        query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
        while (xioctl(fd_, VIDIOC_QUERYCTRL, &query) == 0) {
            // Keeps only enabled, writable integer, boolean and menu controls; controls of other
            // types are skipped but still advance the walk.
            const bool usable = (query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY)) == 0
                                && (query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN
                                    || query.type == V4L2_CTRL_TYPE_MENU);
            if (usable) {
                v4l2_control control{};
                control.id = query.id;
                // A control whose current value cannot be read is left out. The id becomes decimal
                // text that setControl parses back, and a step of 0 is raised to 1.
                if (xioctl(fd_, VIDIOC_G_CTRL, &control) == 0)
                    result.push_back({std::to_string(query.id), fieldText(query.name, sizeof query.name),
                                      query.minimum, query.maximum, std::max(1, query.step), query.default_value,
                                      control.value});
            }
            // The driver has overwritten query.id with the found control's id, so the flag must be
            // set again to ask for the next control; without it the same control would come back
            // each time.
            query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
        }
        return result;
    }

    // Accepts only the plain decimal ids that controls produces: an empty id or trailing text is
    // refused before any ioctl, so "42" sets control 42 and "42x" returns false. Range checking is
    // left to the driver's answer.
    bool setControl(const std::string& id, int value) override
    {
        char* end = nullptr;
        const unsigned long number = std::strtoul(id.c_str(), &end, 10);
        if (id.empty() || *end != '\0')
            return false;
        v4l2_control control{};
        control.id = static_cast<__u32>(number);
        control.value = value;
        return xioctl(fd_, VIDIOC_S_CTRL, &control) == 0;
    }

    // Asks for inputs from index 0 upward until the driver refuses an index; each entry keeps the
    // index that selectInput expects.
    std::vector<DeviceInput> inputs() const override
    {
        std::vector<DeviceInput> result;
        v4l2_input input{};
        for (input.index = 0; xioctl(fd_, VIDIOC_ENUMINPUT, &input) == 0; ++input.index)
            result.push_back({static_cast<int>(input.index), fieldText(input.name, sizeof input.name)});
        return result;
    }

    // -1 when the driver cannot report the current input.
    int currentInput() const override
    {
        int index = 0;
        return xioctl(fd_, VIDIOC_G_INPUT, &index) == 0 ? index : -1;
    }

    bool selectInput(int index) override { return xioctl(fd_, VIDIOC_S_INPUT, &index) == 0; }

    // Reports the standards mask of the input selected now. A mask of 0 returns false, and
    // standards is 0 whenever false is returned, since it is cleared first.
    bool availableStandards(std::uint64_t& standards) const override
    {
        standards = 0;
        v4l2_input input{};
        int index = 0;
        if (xioctl(fd_, VIDIOC_G_INPUT, &index) != 0)
            return false;
        input.index = static_cast<__u32>(index);
        if (xioctl(fd_, VIDIOC_ENUMINPUT, &input) != 0)
            return false;
        standards = input.std;
        return standards != 0;
    }

    // The mask is passed as a v4l2_std_id; the driver's answer decides whether it fits the current
    // input.
    bool setStandard(std::uint64_t standard) override
    {
        v4l2_std_id id = standard;
        return xioctl(fd_, VIDIOC_S_STD, &id) == 0;
    }

    // The element is made from the GStreamer device, not from fd_; on failure detail names the
    // path and null is returned.
    GstElement* createSource(std::string& detail) override
    {
        GstElement* element = gst_device_create_element(device_, nullptr);
        if (element == nullptr)
            detail = "GStreamer cannot make a source for " + info_.path;
        return element;
    }

private:
    // The format the device holds now, matched to one of its capabilities.
    void readFormat()
    {
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        int width = 0;
        int height = 0;
        bool jpeg = false;
        // If the driver cannot report a format, width and height stay 0, so no capability matches
        // and the first one is used.
        if (xioctl(fd_, VIDIOC_G_FMT, &fmt) == 0) {
            width = static_cast<int>(fmt.fmt.pix.width);
            height = static_cast<int>(fmt.fmt.pix.height);
            jpeg = fmt.fmt.pix.pixelformat == V4L2_PIX_FMT_MJPEG || fmt.fmt.pix.pixelformat == V4L2_PIX_FMT_JPEG;
        }
        FrameRate rate;
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // timeperframe is seconds per frame, so the rate is denominator over numerator: 1/30 s per
        // frame gives {30, 1}. A zero numerator leaves rate at its default.
        if (xioctl(fd_, VIDIOC_G_PARM, &parm) == 0 && parm.parm.capture.timeperframe.numerator > 0)
            rate = {static_cast<int>(parm.parm.capture.timeperframe.denominator),
                    static_cast<int>(parm.parm.capture.timeperframe.numerator)};
        // The same size in the same kind of media type, else the same size, else the first.
        int match = -1;
        // Pass 0 also requires the capability's media type to be JPEG exactly when the driver's
        // pixel format is; pass 1 drops that test. For example, a driver at 1280x720 MJPEG with
        // capabilities [1280x720 raw, 1280x720 image/jpeg] gets index 1 in pass 0.
        for (int pass = 0; pass < 2 && match < 0; ++pass)
            for (std::size_t i = 0; i < capabilities_.size() && match < 0; ++i) {
                const StreamCapability& c = capabilities_[i];
                if (c.width == width && c.height == height && (pass == 1 || (c.mediaType == "image/jpeg") == jpeg))
                    match = static_cast<int>(i);
            }
        if (match < 0 && !capabilities_.empty())
            match = 0;
        if (match >= 0) {
            const StreamCapability& c = capabilities_[static_cast<std::size_t>(match)];
            // No rate is requested here; the driver's reported rate goes to chooseDeviceRate as
            // the previous device rate.
            format_ = {match, c.width, c.height, chooseDeviceRate(c.rates, {}, rate), {}};
        }
    }

    GstDevice* device_;
    DeviceInfo info_;
    int fd_;
    std::vector<StreamCapability> capabilities_;
    StreamFormat format_;
};

// Returns an empty string when the device has no properties or no string under key; the structure
// returned is freed here.
std::string deviceProperty(GstDevice* device, const char* key)
{
    std::string value;
    GstStructure* properties = gst_device_get_properties(device);
    if (properties != nullptr) {
        if (const char* text = gst_structure_get_string(properties, key))
            value = text;
        gst_structure_free(properties);
    }
    return value;
}

class V4l2Provider : public DeviceProvider {
public:
    // Releases the device references held from the last enumerate.
    ~V4l2Provider() override { forget(); }

    bool enumerate(std::vector<DeviceInfo>& devices) override
    {
        devices.clear();
        // Each listing starts afresh: references from the previous one are dropped, and devices
        // opened earlier keep only their own references.
        forget();
        std::string detail;
        // When the media framework cannot be used, false is returned with devices and found_ both
        // empty.
        if (!mediaFrameworkUsable(&detail))
            return false;
        GstDeviceMonitor* monitor = gst_device_monitor_new();
        gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
        // The list holds a reference to each device. A kept device's reference passes to found_
        // and a skipped one is released in the loop, so afterwards only the list cells are freed.
        GList* list = gst_device_monitor_get_devices(monitor);
        for (GList* item = list; item != nullptr; item = item->next) {
            GstDevice* device = GST_DEVICE(item->data);
            // Other providers (PipeWire, libcamera) list the same cameras again.
            const std::string path = deviceProperty(device, "device.path");
            if (deviceProperty(device, "device.api") != "v4l2" || path.empty()) {
                gst_object_unref(device);
                continue;
            }
            gchar* name = gst_device_get_display_name(device);
            found_.push_back({{name != nullptr ? name : path, path}, device});
            g_free(name);
        }
        g_list_free(list);
        gst_object_unref(monitor);
        // Sorted by devicePathLess, so the returned order does not follow the monitor's order.
        std::sort(found_.begin(), found_.end(),
                  [](const Found& a, const Found& b) { return devicePathLess(a.info.path, b.info.path); });
        for (const Found& f : found_)
            devices.push_back(f.info);
        return true;
    }

    // Opens the node read-write, non-blocking and close-on-exec; from then on the descriptor
    // belongs to the V4l2Device.
    std::unique_ptr<CaptureDevice> open(const DeviceInfo& device, std::string& detail) override
    {
        auto it = std::find_if(found_.begin(), found_.end(), [&](const Found& f) { return f.info.path == device.path; });
        if (it == found_.end()) {
            detail = "no V4L2 device at " + device.path;
            return nullptr;
        }
        const int fd = ::open(device.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            detail = "cannot open " + device.path + ": " + std::strerror(errno);
            return nullptr;
        }
        return std::make_unique<V4l2Device>(it->device, it->info, fd);
    }

private:
    struct Found {
        DeviceInfo info;
        GstDevice* device;
    };
    void forget()
    {
        for (Found& f : found_)
            gst_object_unref(f.device);
        found_.clear();
    }
    std::vector<Found> found_;
};

// The real devices, then the test device when asked for.
class SystemProvider : public DeviceProvider {
public:
    // Any value but empty or "0" enables the test device, so "1" and "false" both turn it on.
    SystemProvider()
        : v4l2_(makeV4l2Provider())
    {
        const char* value = std::getenv(kTestCameraVariable);
        if (value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0)
            test_ = std::make_unique<TestDeviceProvider>(std::vector<TestDeviceConfig>{defaultTestDevice()});
    }

    bool enumerate(std::vector<DeviceInfo>& devices) override
    {
        // A failed V4L2 listing returns false without the test device. Otherwise test entries
        // follow the real ones, and a failure of the test provider makes the result false even
        // though its entries are still appended.
        bool ok = v4l2_->enumerate(devices);
        if (ok && test_ != nullptr) {
            std::vector<DeviceInfo> more;
            ok = test_->enumerate(more);
            devices.insert(devices.end(), more.begin(), more.end());
        }
        return ok;
    }

    std::unique_ptr<CaptureDevice> open(const DeviceInfo& device, std::string& detail) override
    {
        // Paths starting with "test:" go to the test provider only when it exists; otherwise they
        // reach the V4L2 provider, which reports no device unless enumerate listed that path.
        if (test_ != nullptr && device.path.rfind("test:", 0) == 0)
            return test_->open(device, detail);
        return v4l2_->open(device, detail);
    }

private:
    std::unique_ptr<DeviceProvider> v4l2_;
    std::unique_ptr<TestDeviceProvider> test_;
};

}  // namespace

std::unique_ptr<DeviceProvider> makeV4l2Provider()
{
    return std::make_unique<V4l2Provider>();
}

std::unique_ptr<DeviceProvider> makeSystemProvider()
{
    return std::make_unique<SystemProvider>();
}

}  // namespace platform::capture
