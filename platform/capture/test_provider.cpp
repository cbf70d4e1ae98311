/*
 * Simulates capture devices: the provider keeps one shared State per configured device, open hands
 * out a TestDevice that reads and writes that State, and the State outlives both, so settings
 * survive closing and reopening. A device's source is a bin of a live videotestsrc and a
 * capsfilter of the device's capabilities, with a buffer probe that stamps each frame's row,
 * number and input into its pixels. unplug only sets a flag: listing and opening then skip the
 * device, and a running source's probe turns its next buffer into a read error that the capture
 * graph sees on its bus.
 */
#include "platform/capture/test_provider.h"

#include "platform/capture/capture_graph.h"

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform::capture {

// mutex guards format, input, standard and the control values; unplugged is atomic so the
// streaming thread reads it without the lock.
struct TestDeviceProvider::State {
    mutable std::mutex mutex;
    TestDeviceConfig config;
    StreamFormat format;
    int input = 0;
    // Zero until setStandard accepts a standard.
    std::uint64_t standard = 0;
    std::atomic<bool> unplugged{false};
};

namespace {

using State = TestDeviceProvider::State;

// Per source: the device and the running frame number.
struct SourceProbe {
    // Shares ownership of the device state so the probe keeps working after the TestDevice is
    // gone.
    std::shared_ptr<State> state;
    GstElement* element = nullptr;  // the test source, to report from
    // onTestFrame increments this before stamping, so the first frame is numbered 1.
    std::uint32_t frame = 0;
    // Keeps the unplug error to one message per source.
    bool reported = false;
};

// Writes nothing unless the pad's current caps are BGR, at least 3 pixels wide and of positive
// height, since each row carries three marked pixels.
void numberFrame(GstBuffer* buffer, GstPad* pad, std::uint32_t frame, int input)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (caps == nullptr)
        return;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int width = 0;
    int height = 0;
    const char* format = gst_structure_get_string(s, "format");
    const bool bgr = format != nullptr && std::strcmp(format, "BGR") == 0;
    gst_structure_get_int(s, "width", &width);
    gst_structure_get_int(s, "height", &height);
    gst_caps_unref(caps);
    if (!bgr || width < 3 || height <= 0)
        return;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
        return;
    // Rows are padded to a multiple of 4 bytes: width 320 gives 960, width 321 gives 963 rounded
    // up to 964. The size check below keeps the writes inside the mapped buffer.
    const std::size_t step = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (map.size >= step * static_cast<std::size_t>(height)) {
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = map.data + step * static_cast<std::size_t>(y);
            const std::uint8_t pixels[9] = {static_cast<std::uint8_t>(y & 255), static_cast<std::uint8_t>(y >> 8),
                                            kTestMarker, static_cast<std::uint8_t>(frame & 255),
                                            static_cast<std::uint8_t>((frame >> 8) & 255),
                                            static_cast<std::uint8_t>((frame >> 16) & 255),
                                            static_cast<std::uint8_t>(input & 255), 0, kTestMarker};
            std::memcpy(row, pixels, sizeof pixels);
        }
    }
    gst_buffer_unmap(buffer, &map);
}

// Runs on the streaming thread for each buffer leaving the device's capsfilter.
GstPadProbeReturn onTestFrame(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto& probe = *static_cast<SourceProbe*>(data);
    if (probe.state->unplugged.load()) {
        if (!probe.reported) {
            probe.reported = true;
            // The element error reaches the capture graph's bus handler, which marks the graph
            // failed and stops it; every buffer after unplugging is dropped.
            GST_ELEMENT_ERROR(probe.element, RESOURCE, READ, ("Could not read from resource."),
                              ("the test device %s was unplugged", probe.state->config.path.c_str()));
        }
        return GST_PAD_PROBE_DROP;
    }
    // The buffer may be shared, so it is made writable first; that can yield a copy, which must
    // replace the buffer in info or the stamp would be lost.
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    int input = 0;
    {
        std::lock_guard<std::mutex> lock(probe.state->mutex);
        input = probe.state->input;
    }
    numberFrame(buffer, pad, ++probe.frame, input);
    return GST_PAD_PROBE_OK;
}

// Destroy notify for the probe data, run when the probe or its pad goes away.
void releaseProbe(gpointer data)
{
    delete static_cast<SourceProbe*>(data);
}

// Every size and rate of the device, in its raw formats.
GstCaps* deviceCaps(const TestDeviceConfig& config)
{
    // One structure per capability with a list of its rates; a capability with no rates gets no
    // framerate field, leaving its rate open.
    GstCaps* caps = gst_caps_new_empty();
    for (const StreamCapability& c : config.capabilities) {
        GstStructure* s = gst_structure_new(c.mediaType.c_str(), "width", G_TYPE_INT, c.width, "height", G_TYPE_INT,
                                            c.height, nullptr);
        if (!c.pixelFormat.empty())
            gst_structure_set(s, "format", G_TYPE_STRING, c.pixelFormat.c_str(), nullptr);
        GValue list = G_VALUE_INIT;
        g_value_init(&list, GST_TYPE_LIST);
        for (const FrameRate& r : c.rates) {
            GValue rate = G_VALUE_INIT;
            g_value_init(&rate, GST_TYPE_FRACTION);
            gst_value_set_fraction(&rate, r.num, r.den);
            // The list takes each rate value and gst_structure_take_value takes the list, so only
            // an unused empty list needs unsetting.
            gst_value_list_append_and_take_value(&list, &rate);
        }
        if (gst_value_list_get_size(&list) > 0)
            gst_structure_take_value(s, "framerate", &list);
        else
            g_value_unset(&list);
        gst_caps_append_structure(caps, s);
    }
    return caps;
}

// One opened device: every setting it makes goes into the shared State, where the provider's query
// methods read it.
class TestDevice : public CaptureDevice {
public:
    explicit TestDevice(std::shared_ptr<State> state)
        : state_(std::move(state))
        , info_{state_->config.name, state_->config.path}
    {
    }

    const DeviceInfo& info() const override { return info_; }

    std::vector<StreamCapability> capabilities() const override { return state_->config.capabilities; }

    StreamFormat format() const override
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->format;
    }

    // Out-of-range indices fail and leave the format unchanged. With nothing wanted,
    // chooseDeviceRate prefers the previous rate; in the default 640 x 480 capability with rates
    // 30 and 15, wanting 20 picks 30 and wanting 15 picks 15. The wanted rate is kept so the graph
    // can slow a faster device rate down.
    bool setFormat(int capability, FrameRate wanted) override
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        const auto& caps = state_->config.capabilities;
        if (capability < 0 || capability >= static_cast<int>(caps.size()))
            return false;
        const StreamCapability& c = caps[static_cast<std::size_t>(capability)];
        StreamFormat f;
        f.capability = capability;
        f.width = c.width;
        f.height = c.height;
        f.deviceRate = chooseDeviceRate(c.rates, wanted, state_->format.deviceRate);
        f.wantedRate = wanted;
        state_->format = f;
        return true;
    }

    std::vector<DeviceControl> controls() const override
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->config.controls;
    }

    bool setControl(const std::string& id, int value) override
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        for (DeviceControl& c : state_->config.controls)
            if (c.id == id) {
                // Out-of-range values are clamped rather than refused: 300 on a 0 to 255 control
                // stores 255. An unknown id returns false.
                c.value = std::clamp(value, c.minimum, c.maximum);
                return true;
            }
        return false;
    }

    std::vector<DeviceInput> inputs() const override
    {
        std::vector<DeviceInput> result;
        // Input indices are positions in config.inputs.
        for (std::size_t i = 0; i < state_->config.inputs.size(); ++i)
            result.push_back({static_cast<int>(i), state_->config.inputs[i]});
        return result;
    }

    int currentInput() const override
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->input;
    }

    bool selectInput(int index) override
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (index < 0 || index >= static_cast<int>(state_->config.inputs.size()))
            return false;
        state_->input = index;
        return true;
    }

    bool availableStandards(std::uint64_t& standards) const override
    {
        standards = state_->config.standards;
        // A zero mask means the device has no analog decoder.
        return standards != 0;
    }

    bool setStandard(std::uint64_t standard) override
    {
        // Accepts any non-zero mask that shares a bit with the available standards.
        if ((state_->config.standards & standard) == 0 || standard == 0)
            return false;
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->standard = standard;
        return true;
    }

    GstElement* createSource(std::string& detail) override
    {
        // An unplugged device yields no source, so addSource fails with this reason.
        if (state_->unplugged.load()) {
            detail = "the test device " + info_.path + " is unplugged";
            return nullptr;
        }
        GstElement* bin = gst_bin_new(nullptr);
        GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
        GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
        if (source == nullptr || filter == nullptr) {
            detail = "GStreamer element \"videotestsrc\" or \"capsfilter\" is missing";
            // The new elements are floating; sinking and then unreffing frees them.
            if (source != nullptr)
                gst_object_unref(gst_object_ref_sink(source));
            if (filter != nullptr)
                gst_object_unref(gst_object_ref_sink(filter));
            gst_object_unref(gst_object_ref_sink(bin));
            return nullptr;
        }
        // Live, so frames come at the clock's pace; horizontal-speed moves the picture between
        // frames.
        g_object_set(source, "is-live", TRUE, "horizontal-speed", 4, nullptr);
        // Narrows the test picture to the device's own capabilities; the graph's caps filter then
        // picks one of them.
        GstCaps* caps = deviceCaps(state_->config);
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
        gst_bin_add_many(GST_BIN(bin), source, filter, nullptr);
        gst_element_link(source, filter);
        // The probe sits on the filter's source pad so it sees buffers with fixed caps; the ghost
        // pad exposes that pad as the bin's src, so the bin links like one element.
        GstPad* pad = gst_element_get_static_pad(filter, "src");
        // The pad owns the probe data, and releaseProbe frees it.
        auto* probe = new SourceProbe{state_, source, 0, false};
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onTestFrame, probe, releaseProbe);
        gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
        gst_object_unref(pad);
        return bin;
    }

private:
    std::shared_ptr<State> state_;
    DeviceInfo info_;
};

}  // namespace

// Each whole rate r becomes the fraction r/1.
StreamCapability testCapability(int width, int height, std::vector<int> rates)
{
    StreamCapability c;
    c.mediaType = "video/x-raw";
    c.pixelFormat = "BGR";
    c.width = width;
    c.height = height;
    for (int r : rates)
        c.rates.push_back({r, 1});
    return c;
}

TestDeviceConfig defaultTestDevice()
{
    TestDeviceConfig config;
    config.capabilities = {testCapability(320, 240, {30, 15}), testCapability(640, 480, {30, 15}),
                           testCapability(1280, 720, {30, 15}), testCapability(1920, 1080, {15})};
    // Index 1, the 640 x 480 capability.
    config.initialCapability = 1;
    config.controls = {{"brightness", "Brightness", 0, 255, 1, 128, 128},
                       {"contrast", "Contrast", 0, 255, 1, 128, 128},
                       {"saturation", "Saturation", 0, 255, 1, 128, 128}};
    config.inputs = {"Camera", "Composite"};
    return config;
}

// An initial capability out of range leaves the default format; otherwise the format takes that
// capability's size and maxRate with no wanted rate.
TestDeviceProvider::TestDeviceProvider(std::vector<TestDeviceConfig> devices)
{
    for (TestDeviceConfig& config : devices) {
        auto state = std::make_shared<State>();
        state->config = std::move(config);
        const auto& caps = state->config.capabilities;
        const int initial = state->config.initialCapability;
        if (initial >= 0 && initial < static_cast<int>(caps.size())) {
            const StreamCapability& c = caps[static_cast<std::size_t>(initial)];
            state->format = {initial, c.width, c.height, c.maxRate(), {}};
        }
        devices_.push_back(std::move(state));
    }
}

TestDeviceProvider::~TestDeviceProvider() = default;

// Unplugged devices are left out and the rest sorted by path with numbers compared by value, so
// test:2 precedes test:10. With failListingAfter(1) and two devices, one is listed and false
// returned; the default -1 never fails.
bool TestDeviceProvider::enumerate(std::vector<DeviceInfo>& devices)
{
    devices.clear();
    std::vector<DeviceInfo> listed;
    for (const auto& state : devices_)
        if (!state->unplugged.load())
            listed.push_back({state->config.name, state->config.path});
    std::sort(listed.begin(), listed.end(),
              [](const DeviceInfo& a, const DeviceInfo& b) { return devicePathLess(a.path, b.path); });
    for (DeviceInfo& d : listed) {
        if (failAfter_ >= 0 && static_cast<int>(devices.size()) >= failAfter_)
            return false;
        devices.push_back(std::move(d));
    }
    return true;
}

// Checks in order: a plugged device at that path, then openable, then a usable media framework;
// the first failure sets detail.
std::unique_ptr<CaptureDevice> TestDeviceProvider::open(const DeviceInfo& device, std::string& detail)
{
    std::shared_ptr<State> state = find(device.path);
    if (state == nullptr || state->unplugged.load()) {
        detail = "no test device at " + device.path;
        return nullptr;
    }
    if (!state->config.openable) {
        detail = "the test device " + device.path + " refuses to open";
        return nullptr;
    }
    std::string framework;
    if (!mediaFrameworkUsable(&framework)) {
        detail = framework;
        return nullptr;
    }
    return std::make_unique<TestDevice>(state);
}

// Unknown paths are ignored; a running source notices at its next buffer.
void TestDeviceProvider::unplug(const std::string& path)
{
    if (auto state = find(path))
        state->unplugged = true;
}

// An unknown path gives a default format here, and -1 or 0 in the queries below.
StreamFormat TestDeviceProvider::currentFormat(const std::string& path) const
{
    auto state = find(path);
    if (state == nullptr)
        return {};
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->format;
}

int TestDeviceProvider::controlValue(const std::string& path, const std::string& id) const
{
    auto state = find(path);
    if (state == nullptr)
        return -1;
    std::lock_guard<std::mutex> lock(state->mutex);
    for (const DeviceControl& c : state->config.controls)
        if (c.id == id)
            return c.value;
    return -1;
}

int TestDeviceProvider::currentInput(const std::string& path) const
{
    auto state = find(path);
    if (state == nullptr)
        return -1;
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->input;
}

std::uint64_t TestDeviceProvider::currentStandard(const std::string& path) const
{
    auto state = find(path);
    if (state == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->standard;
}

// Linear search returning the first device with that path.
std::shared_ptr<TestDeviceProvider::State> TestDeviceProvider::find(const std::string& path) const
{
    for (const auto& state : devices_)
        if (state->config.path == path)
            return state;
    return nullptr;
}

}  // namespace platform::capture
