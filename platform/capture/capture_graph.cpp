/*
 * Builds and drives a GStreamer capture pipeline. The constructor makes an empty pipeline whose
 * bus sync handler records errors into a BusState shared with the graph. addSource adds the
 * device's element, and complete appends the caps filter, an optional rate limiter and decoder,
 * conversion, flip and appsink. Calls must come in that order: complete needs a source, and run
 * needs a completed graph. Frames leave through onNewSample on the streaming thread, while
 * onBusMessage records the first error and has another thread stop the pipeline.
 */
#include "platform/capture/capture_graph.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <mutex>

namespace platform::capture {

namespace {

// The elements mediaFrameworkUsable checks up front; jpegdec is only made, and its absence
// reported, in complete when the media type is JPEG.
constexpr const char* kNeededElements[] = {"capsfilter", "videoconvert", "videoflip", "videorate", "appsink"};

// Runs gst_init_check once per process; later calls copy the stored outcome, so a failed
// initialisation is never retried, and on success detail receives the empty reason.
bool initialised(std::string& detail)
{
    static std::once_flag once;
    static bool ok = false;
    static std::string reason;
    std::call_once(once, [] {
        GError* error = nullptr;
        ok = gst_init_check(nullptr, nullptr, &error) != FALSE;
        if (!ok) {
            reason = std::string("GStreamer cannot be initialised: ") + (error != nullptr ? error->message : "unknown");
            g_clear_error(&error);
        }
    });
    detail = reason;
    return ok;
}

// Returns a new floating element, or null with the reason in detail.
GstElement* makeElement(const char* factory, std::string& detail)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (element == nullptr)
        detail = std::string("GStreamer element \"") + factory + "\" is missing";
    return element;
}

// The caps of the chosen format at the source: media type, raw format, size, device rate.
GstCaps* sourceCaps(const StreamCapability& capability, const StreamFormat& format)
{
    // Builds one fixed structure, e.g. video/x-raw, 640 x 480, format BGR, framerate 30/1; format
    // and framerate are added only when known, so an unknown device rate lets the filter accept
    // any rate.
    GstStructure* s = gst_structure_new(capability.mediaType.c_str(), "width", G_TYPE_INT, format.width, "height",
                                        G_TYPE_INT, format.height, nullptr);
    if (!capability.pixelFormat.empty())
        gst_structure_set(s, "format", G_TYPE_STRING, capability.pixelFormat.c_str(), nullptr);
    if (format.deviceRate.known())
        gst_structure_set(s, "framerate", GST_TYPE_FRACTION, format.deviceRate.num, format.deviceRate.den, nullptr);
    GstCaps* caps = gst_caps_new_empty();
    gst_caps_append_structure(caps, s);
    return caps;
}

// The mapped bytes are valid only during onFrame, since they are unmapped and the sample released
// as soon as it returns. A null pull means the sink is at end of stream or flushing, so EOS is
// returned; a buffer that cannot be mapped is skipped without failing the flow.
GstFlowReturn onNewSample(GstAppSink* sink, gpointer handler)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (sample == nullptr)
        return GST_FLOW_EOS;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        static_cast<FrameHandler*>(handler)->onFrame(map.data, map.size);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Runs through gst_element_call_async, off the streaming thread that reported, so the pipeline can
// be taken to NULL there.
void stopAfterError(GstElement* pipeline, gpointer)
{
    gst_element_set_state(pipeline, GST_STATE_NULL);
}

}  // namespace

// Stops at the first failure, initialisation first and then each factory in order, so detail names
// only the first missing element.
bool mediaFrameworkUsable(std::string* detail)
{
    std::string reason;
    bool ok = initialised(reason);
    for (const char* name : kNeededElements) {
        if (!ok)
            break;
        GstElementFactory* factory = gst_element_factory_find(name);
        if (factory == nullptr) {
            reason = std::string("GStreamer element \"") + name + "\" is missing";
            ok = false;
        } else {
            gst_object_unref(factory);
        }
    }
    if (detail != nullptr)
        *detail = reason;
    return ok;
}

// Guarded by mutex because the bus handler writes it from streaming threads while failed and
// lastError read it from the caller's thread.
struct CaptureGraph::BusState {
    std::mutex mutex;
    bool failed = false;
    std::string error;
};

namespace {

// Runs synchronously on the thread that posts the message. Only the first error since run triggers
// a stop; later ones just replace the text, so lastError returns the latest. The message source is
// an inner element, so the loop climbs its parents to the outermost bin before scheduling
// stopAfterError.
GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    // data is the heap-allocated shared_ptr handed to gst_bus_set_sync_handler, which keeps
    // BusState alive even while the graph is being destroyed.
    auto& state = **static_cast<std::shared_ptr<CaptureGraph::BusState>*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        std::string text = std::string(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) + ": "
                           + (error != nullptr ? error->message : "error");
        if (debug != nullptr)
            text += std::string(" (") + debug + ")";
        g_clear_error(&error);
        g_free(debug);
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            first = !state.failed;
            state.failed = true;
            state.error = text;
        }
        // The state cannot change on the streaming thread that reports: another thread ends it.
        if (first) {
            GstElement* pipeline = GST_ELEMENT(GST_MESSAGE_SRC(message));
            for (GstObject* parent = gst_object_get_parent(GST_OBJECT(pipeline)); parent != nullptr;) {
                pipeline = GST_ELEMENT(parent);
                gst_object_unref(parent);
                parent = gst_object_get_parent(GST_OBJECT(pipeline));
            }
            gst_element_call_async(pipeline, stopAfterError, nullptr, nullptr);
        }
    }
    // Nobody reads the bus: every message ends here.
    return GST_BUS_DROP;
}

// Destroy notify for the handler data: deleting the heap shared_ptr drops the bus's share of
// BusState.
void releaseBusState(gpointer data)
{
    delete static_cast<std::shared_ptr<CaptureGraph::BusState>*>(data);
}

}  // namespace

// On any failure pipeline_ stays null, which valid() reports and every other method checks first.
CaptureGraph::CaptureGraph()
    : bus_(std::make_shared<BusState>())
{
    std::string detail;
    if (!mediaFrameworkUsable(&detail))
        return;
    pipeline_ = gst_pipeline_new("capture");
    if (pipeline_ == nullptr)
        return;
    // Sinks the floating reference so the graph owns the pipeline and the destructor's unref
    // releases it.
    gst_object_ref_sink(pipeline_);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
    gst_bus_set_sync_handler(bus, onBusMessage, new std::shared_ptr<BusState>(bus_), releaseBusState);
    gst_object_unref(bus);
}

CaptureGraph::~CaptureGraph()
{
    if (pipeline_ == nullptr)
        return;
    // NULL joins the streaming threads: no frame reaches the handler after this.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
    // Clearing the handler after the streaming threads have stopped keeps further bus messages
    // away from onBusMessage.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline_);
}

bool CaptureGraph::addSource(CaptureDevice& device, std::string& detail)
{
    if (pipeline_ == nullptr) {
        detail = "no graph";
        return false;
    }
    // A second call keeps the first source and succeeds without asking the device again.
    if (source_ != nullptr)
        return true;
    GstElement* source = device.createSource(detail);
    if (source == nullptr)
        return false;
    if (!gst_bin_add(GST_BIN(pipeline_), source)) {
        detail = "the source cannot join the graph";
        return false;
    }
    source_ = source;
    return true;
}

bool CaptureGraph::complete(const StreamCapability& capability, const StreamFormat& format, FrameHandler& handler,
                            std::string& detail)
{
    // A graph completes once: a second call fails because sink_ is already set.
    if (pipeline_ == nullptr || source_ == nullptr || sink_ != nullptr) {
        detail = "the graph has no source or is complete already";
        return false;
    }
    const bool jpeg = capability.mediaType == "image/jpeg";
    // Rate limiting is added only when the wanted rate is slower than the device rate, or the
    // device rate is unknown: wanted 15/1 against 30/1 adds videorate, 30/1 against 30/1 does not.
    const bool limitRate = format.wantedRate.known()
                           && (!format.deviceRate.known() || format.wantedRate.value() < format.deviceRate.value());
    // Slots keep fixed indices (0 caps filter, 1 videorate, 2 jpegdec, 3 convert, 4 flip, 5 sink)
    // so the settings below can address elements[i]; null slots are skipped and each made element
    // links to the last one made.
    const char* chain[] = {"capsfilter", limitRate ? "videorate" : nullptr, jpeg ? "jpegdec" : nullptr,
                           "videoconvert", "videoflip", "appsink"};
    GstElement* elements[6] = {};
    GstElement* previous = source_;
    bool ok = true;
    for (int i = 0; i < 6 && ok; ++i) {
        if (chain[i] == nullptr)
            continue;
        elements[i] = makeElement(chain[i], detail);
        if (elements[i] == nullptr) {
            ok = false;
            break;
        }
        gst_bin_add(GST_BIN(pipeline_), elements[i]);
        if (!gst_element_link(previous, elements[i])) {
            detail = std::string("cannot link ") + GST_ELEMENT_NAME(previous) + " to " + chain[i];
            ok = false;
        }
        previous = elements[i];
    }
    if (!ok)
        return false;

    GstCaps* caps = sourceCaps(capability, format);
    g_object_set(elements[0], "caps", caps, nullptr);
    gst_caps_unref(caps);
    if (limitRate) {
        // max-rate counts whole frames per second; a fraction below one still lets one through.
        const int maxRate = format.wantedRate.num / format.wantedRate.den;
        // Integer division drops the fraction: a wanted 25/2 gives 12 frames per second.
        g_object_set(elements[1], "max-rate", maxRate > 0 ? maxRate : 1, nullptr);
    }
    gst_util_set_object_arg(G_OBJECT(elements[4]), "method", "vertical-flip");

    GstElement* sink = elements[5];
    GstCaps* bgr = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", nullptr);
    gst_app_sink_set_caps(GST_APP_SINK(sink), bgr);
    gst_caps_unref(bgr);
    // With one buffer and drop enabled the sink keeps only the newest frame when the handler falls
    // behind; sync off hands frames over as they arrive instead of at their timestamps.
    gst_app_sink_set_max_buffers(GST_APP_SINK(sink), 1);
    gst_app_sink_set_drop(GST_APP_SINK(sink), TRUE);
    g_object_set(sink, "sync", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onNewSample;
    // handler is passed as raw user data with no destroy notify, which is why it must outlive the
    // graph.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &handler, nullptr);
    sink_ = sink;
    return true;
}

bool CaptureGraph::run(std::string* detail)
{
    if (pipeline_ == nullptr || sink_ == nullptr)
        return false;
    {
        // Clears the previous run's error first; otherwise isRunning would still see failed and
        // report the new run as not running.
        std::lock_guard<std::mutex> lock(bus_->mutex);
        bus_->failed = false;
        bus_->error.clear();
    }
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    // isRunning blocks for up to 500 ms while the state change settles.
    const bool running = isRunning();
    if (!running && detail != nullptr)
        *detail = lastError();
    return running;
}

bool CaptureGraph::stop()
{
    if (pipeline_ == nullptr)
        return true;
    return gst_element_set_state(pipeline_, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
}

bool CaptureGraph::isRunning()
{
    if (pipeline_ == nullptr || failed())
        return false;
    GstState state = GST_STATE_VOID_PENDING;
    // The second 300 ms wait happens only when the change is still asynchronous. failed is checked
    // again afterwards because an error posted during the wait takes the pipeline down.
    GstStateChangeReturn result = gst_element_get_state(pipeline_, &state, nullptr, 200 * GST_MSECOND);
    if (result == GST_STATE_CHANGE_ASYNC)
        result = gst_element_get_state(pipeline_, &state, nullptr, 300 * GST_MSECOND);
    return result == GST_STATE_CHANGE_SUCCESS && state == GST_STATE_PLAYING && !failed();
}

// Set by onBusMessage and cleared only by run.
bool CaptureGraph::failed() const
{
    std::lock_guard<std::mutex> lock(bus_->mutex);
    return bus_->failed;
}

std::string CaptureGraph::lastError() const
{
    std::lock_guard<std::mutex> lock(bus_->mutex);
    return bus_->error;
}

}  // namespace platform::capture
