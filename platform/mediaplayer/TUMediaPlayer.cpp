#include "platform/mediaplayer/TUMediaPlayer.h"

#include "include/ov/frame.h"
#include "include/ov/shared_frame.h"
#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "platform/mediaplayer/custom_video_transform.h"
#include "platform/mediaplayer/frame_converter.h"
#include "platform/mediaplayer/stream_url.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr guint64 kTcpTimeoutMicroseconds = 10'000'000;  // no answer within 10 s: give up

// rtspsrc (GStreamer 1.22) stamps the events it sends with the number of its last seek, which it
// clears on going from PAUSED to READY while its own threads still run: a connection stopped as
// its first packets arrive (a restart soon after Play) has it stamp an invalid number. GStreamer
// refuses that with this critical and the event keeps a number of its own, so nothing goes wrong
// but a line on the error output. That line is dropped; every other message is printed as usual.
constexpr const char* kInvalidSeqnumCritical = "gst_event_set_seqnum: assertion 'seqnum != GST_SEQNUM_INVALID' failed";

void printGStreamerMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (message != nullptr && std::strcmp(message, kInvalidSeqnumCritical) == 0) return;
    g_log_default_handler(domain, level, message, nullptr);
}

bool initGStreamer() {
    static const bool ok = [] {
        if (gst_init_check(nullptr, nullptr, nullptr) != TRUE) return false;
        g_log_set_handler("GStreamer", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL),
                          printGStreamerMessage, nullptr);
        return true;
    }();
    return ok;
}

// The largest frame played: four times the frame memory's 3840 x 2160, so that an 8K camera
// (7680 x 4320) still plays, cut there as every frame above 3840 x 2160 is. A larger frame costs
// the decoding gigabytes before anything is shown; its stream is refused from its caps.
constexpr std::int64_t kMaxFramePixels = 4 * (ov::kSharedFramePixelCapacity / 3);

// A side of the frame that caps announce: a number, or the text of one as a raw-video
// description carries it; 0 when absent or not a number.
std::int64_t capsSide(const GstStructure* s, const char* field) {
    const GValue* value = gst_structure_get_value(s, field);
    if (value == nullptr) return 0;
    if (G_VALUE_HOLDS_INT(value)) return g_value_get_int(value);
    if (!G_VALUE_HOLDS_STRING(value) || g_value_get_string(value) == nullptr) return 0;
    // Read as 64 bits: "50000" squared must not wrap.
    return std::strtoll(g_value_get_string(value), nullptr, 10);
}

// The frame size of caps whose frame is larger than the player takes; nothing when none is.
std::optional<std::pair<std::int64_t, std::int64_t>> giantFrame(const GstCaps* caps) {
    for (guint i = 0; caps != nullptr && i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        const std::int64_t width = capsSide(s, "width");
        const std::int64_t height = capsSide(s, "height");
        // Each side clamped first, so that their product cannot overflow.
        const std::int64_t w = std::clamp<std::int64_t>(width, 0, kMaxFramePixels + 1);
        const std::int64_t h = std::clamp<std::int64_t>(height, 0, kMaxFramePixels + 1);
        if (w * h > kMaxFramePixels) return std::make_pair(width, height);
    }
    return std::nullopt;
}

std::int32_t errorIdFor(const GError* error, bool framesFlowed) {
    if (error != nullptr && g_error_matches(error, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND))
        return TUMediaPlayer::kErrorNoSourceName;
    return framesFlowed ? TUMediaPlayer::kErrorConnectionDropped : TUMediaPlayer::kErrorNoAnswer;
}

}  // namespace

// One connection, from Play to Stop: the pipeline, its event thread and the transform.
struct TUMediaPlayer::Connection {
    GstElement* pipeline = nullptr;
    std::thread events;
    std::atomic<bool> stopping{false};
    std::atomic<bool> framesFlowed{false};
    std::atomic<bool> reported{false};
    std::atomic<bool> refused{false};
    bool customErrors = false;
    std::shared_ptr<ErrorHandler> onError;
    std::string url;

    // Streaming thread only.
    ICustomVideoTransform* transform = nullptr;
    bool transformTried = false;
    GstVideoInfo info{};
    FrameConverter toRows;

    ~Connection() { Close(); }

    void Report(std::int32_t id, const std::string& detail) {
        // One event per connection, and none for what a requested stop tears down.
        if (stopping.load() || reported.exchange(true)) return;
        if (customErrors) {
            if (onError && *onError) (*onError)(kErrorTypeConnection, id);
        } else {
            std::fprintf(stderr, "UMediaPlayer: error %d on %s: %s\n", id, url.c_str(), detail.c_str());
        }
    }

    // Any thread: a stream whose caps announce a frame too large to take. Refused once, as a
    // failed connection, with one line on the error output.
    void Refuse(std::int64_t width, std::int64_t height) {
        if (stopping.load() || refused.exchange(true)) return;
        const std::string detail = "frames of " + std::to_string(width) + " x " + std::to_string(height) +
                                   " pixels announced, at most " + std::to_string(kMaxFramePixels) +
                                   " pixels are taken: the stream is refused";
        // Without custom errors the event's own line says it.
        if (customErrors) std::fprintf(stderr, "UMediaPlayer: %s: %s\n", url.c_str(), detail.c_str());
        Report(errorIdFor(nullptr, framesFlowed.load()), detail);
    }

    void WatchBus() {
        GstBus* bus = gst_element_get_bus(pipeline);
        while (!stopping.load()) {
            GstMessage* message = gst_bus_timed_pop_filtered(
                bus, 100 * GST_MSECOND, static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
            if (message == nullptr) continue;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
                Report(kErrorConnectionDropped, "end of stream");
            } else {
                GError* error = nullptr;
                gchar* debug = nullptr;
                gst_message_parse_error(message, &error, &debug);
                std::string detail = error != nullptr ? error->message : "error";
                if (debug != nullptr) detail += std::string(" (") + debug + ")";
                Report(errorIdFor(error, framesFlowed.load()), detail);
                g_clear_error(&error);
                g_free(debug);
            }
            gst_message_unref(message);
        }
        gst_object_unref(bus);
    }

    void Close() {
        stopping = true;
        if (pipeline != nullptr) gst_element_set_state(pipeline, GST_STATE_NULL);  // waits for the streaming threads
        if (events.joinable()) events.join();
        if (pipeline != nullptr) gst_object_unref(pipeline);
        pipeline = nullptr;
        if (transform != nullptr) transform->Release();
        transform = nullptr;
    }

    // Streaming thread: one decoded frame, bottom-up BGR.
    GstFlowReturn OnSample(GstAppSink* sink) {
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (sample == nullptr) return GST_FLOW_EOS;
        framesFlowed = true;
        if (!transformTried) {
            // The kit binds its transform at the first frame of a connection.
            transformTried = true;
            com::Registry registry(com::Registry::DefaultPath());
            std::string detail;
            void* object = nullptr;
            if (!registry.Load() || com::Failed(com::CreateVideoFilter(registry, IID_ICustomVideoTransform, &object,
                                                                       &detail))) {
                // No registry path at all: DefaultPath found neither OV_REGISTRY_FILE nor an
                // absolute XDG_CONFIG_HOME or HOME.
                if (detail.empty())
                    detail = registry.path().empty() ? "no home folder, so no component registry: neither HOME nor "
                                                       "XDG_CONFIG_HOME is set to an absolute path"
                                                     : registry.path();
                // Nothing reaches the viewer: a failed connection to the user.
                std::fprintf(stderr, "UMediaPlayer: no video transform, so the network camera stops: %s\n",
                             detail.c_str());
                Report(kErrorConnectionDropped, "no video transform");
            }
            transform = static_cast<ICustomVideoTransform*>(object);
        }
        if (transform != nullptr) Hand(sample);
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    void Hand(GstSample* sample) {
        GstCaps* caps = gst_sample_get_caps(sample);
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (caps == nullptr || buffer == nullptr || !gst_video_info_from_caps(&info, caps)) return;
        GstVideoFrame frame;
        if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return;
        const int width = GST_VIDEO_FRAME_WIDTH(&frame);
        const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
        std::uint8_t* rows = toRows.Convert(frame);
        gst_video_frame_unmap(&frame);
        if (rows == nullptr) return;
        const std::int64_t length = ov::frameRowStep(width) * height;
        CustomFrameRecord record{};
        record.subtype = MEDIASUBTYPE_RGB24;
        record.width = width;
        record.height = height;
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        const GstClockTime duration = GST_BUFFER_DURATION(buffer);
        record.startTime = GST_CLOCK_TIME_IS_VALID(pts) ? static_cast<std::int64_t>(pts / 100) : 0;
        record.stopTime = record.startTime + (GST_CLOCK_TIME_IS_VALID(duration) ? static_cast<std::int64_t>(duration / 100) : 0);
        record.dataLength = static_cast<std::int32_t>(length);
        record.data = rows;
        CustomFrameResult* result = nullptr;
        transform->TransformFrame(u"None", &record, &result);
        // Nothing downstream shows the picture, so the result's bytes are not copied back;
        // the blocks are freed as the kit frees them: data first, then the record.
        if (result != nullptr) {
            com::TaskMemFree(result->data);
            com::TaskMemFree(result);
        }
    }
};

namespace {

using Connection = TUMediaPlayer::Connection;

gboolean selectStream(GstElement*, guint, GstCaps* caps, gpointer) {
    // Only the video stream of a source is set up; audio stays on the server.
    const GstStructure* s = caps != nullptr ? gst_caps_get_structure(caps, 0) : nullptr;
    const gchar* media = s != nullptr ? gst_structure_get_string(s, "media") : nullptr;
    return media != nullptr && std::strcmp(media, "video") == 0;
}

void linkToSink(GstElement*, GstPad* pad, gpointer sinkElement) {
    GstPad* sink = gst_element_get_static_pad(static_cast<GstElement*>(sinkElement), "sink");
    if (!gst_pad_is_linked(sink)) gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

GstFlowReturn newSample(GstAppSink* sink, gpointer data) { return static_cast<Connection*>(data)->OnSample(sink); }

// Every pad where caps enter a decoding element or the sink answers their acceptance itself:
// caps of a frame too large are refused there, before the element configures and allocates
// for them (a refused caps event never reaches it), so the stream fails instead.
GstPadProbeReturn refuseGiantCaps(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (query == nullptr || GST_QUERY_TYPE(query) != GST_QUERY_ACCEPT_CAPS) return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_query_parse_accept_caps(query, &caps);
    const auto giant = giantFrame(caps);
    if (!giant) return GST_PAD_PROBE_OK;
    static_cast<Connection*>(data)->Refuse(giant->first, giant->second);
    gst_query_set_accept_caps_result(query, FALSE);
    return GST_PAD_PROBE_HANDLED;
}

gboolean watchSinkPad(GstElement*, GstPad* pad, gpointer connection) {
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, refuseGiantCaps, connection, nullptr);
    return TRUE;
}

// Each element that the decoding plugs (depayloader, parser, decoder) is watched as it is added.
void watchElement(GstBin*, GstBin*, GstElement* element, gpointer connection) {
    gst_element_foreach_sink_pad(element, watchSinkPad, connection);
}

}  // namespace

TUMediaPlayer::TUMediaPlayer() : onError_(std::make_shared<ErrorHandler>()) {}

TUMediaPlayer::~TUMediaPlayer() { Stop(); }

void TUMediaPlayer::UseCustomErrorHandler(bool on) { customErrors_ = on; }

void TUMediaPlayer::Stop() {
    if (connection_ && connection_->events.get_id() == std::this_thread::get_id()) {
        // Called from within OnError, on the connection's own event thread: that thread cannot
        // wait for itself, so another one ends the connection once the handler has returned.
        std::thread([c = std::move(connection_)]() mutable { c.reset(); }).detach();
        return;
    }
    connection_.reset();
}

void TUMediaPlayer::UseRTPMulticast() { multicast_ = true; }

void TUMediaPlayer::UseTCP() { multicast_ = false; }

void TUMediaPlayer::UseMediaServer(std::u16string_view address) { address_ = Utf8FromUtf16(address); }

void TUMediaPlayer::UseLiveAlias(std::u16string_view alias) { alias_ = Utf8FromUtf16(alias); }

void TUMediaPlayer::SetOnError(ErrorHandler handler) { *onError_ = std::move(handler); }

com::HRESULT TUMediaPlayer::Play() {
    Stop();
    if (!initGStreamer()) return com::E_FAIL;
    auto c = std::make_unique<Connection>();
    c->customErrors = customErrors_;
    c->onError = onError_;
    const auto url = MediaServerUrl(address_, alias_);
    url_ = url.value_or(std::string());
    c->url = url_.empty() ? address_ + "/" + alias_ : url_;
    if (!url) {
        // Refused before any connection; the event still comes from the player's own thread.
        const std::int32_t id = IsValidMediaServerAddress(address_) ? kErrorNoSourceName : kErrorNoServerAddress;
        Connection* raw = c.get();
        c->events = std::thread([raw, id] { raw->Report(id, "refused before connecting"); });
        connection_ = std::move(c);
        return com::S_OK;
    }

    GstElement* pipeline = gst_pipeline_new("umediaplayer");
    GstElement* source = gst_element_factory_make("rtspsrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (pipeline == nullptr || source == nullptr || decode == nullptr || sink == nullptr) {
        for (GstElement* e : {pipeline, source, decode, sink})
            if (e != nullptr) gst_object_unref(gst_object_ref_sink(e));
        std::fprintf(stderr, "UMediaPlayer: a GStreamer element is missing (rtspsrc, decodebin or appsink)\n");
        return com::E_FAIL;
    }
    gst_bin_add_many(GST_BIN(pipeline), source, decode, sink, nullptr);
    g_object_set(source, "location", url->c_str(), "latency", 200u, "tcp-timeout", kTcpTimeoutMicroseconds,
                 nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "protocols", multicast_ ? "udp-mcast" : "tcp");
    // Decoded frames in their own format; the streaming thread converts them (Hand).
    GstCaps* caps = gst_caps_from_string("video/x-raw");
    g_object_set(sink, "caps", caps, "sync", FALSE, "max-buffers", 2u, nullptr);
    gst_caps_unref(caps);

    c->pipeline = pipeline;
    g_signal_connect(source, "select-stream", G_CALLBACK(selectStream), nullptr);
    g_signal_connect(source, "pad-added", G_CALLBACK(linkToSink), decode);
    g_signal_connect(decode, "pad-added", G_CALLBACK(linkToSink), sink);
    g_signal_connect(decode, "deep-element-added", G_CALLBACK(watchElement), c.get());
    gst_element_foreach_sink_pad(sink, watchSinkPad, c.get());
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = newSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, c.get(), nullptr);

    Connection* raw = c.get();
    c->events = std::thread([raw] { raw->WatchBus(); });
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    connection_ = std::move(c);
    return com::S_OK;
}

}  // namespace platform
