// A capture graph: the device's source element, a caps filter holding the chosen size and rate,
// whatever decoding and conversion the device's media type needs, a vertical flip and an
// appsink that hands 24-bit blue-green-red frames, bottom-up at the DIB row step, to a frame
// handler on the streaming thread. The sink keeps at most one buffer, drops old ones and does
// not wait for the clock. Stopping takes the graph to READY: the device stays open.
#pragma once

#include "platform/capture/capture_device.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

namespace platform::capture {

// Initialises the media framework once per process. False, with the reason in `detail`, when
// it cannot be initialised or lacks an element the graph needs.
bool mediaFrameworkUsable(std::string* detail = nullptr);

// Called on the streaming thread once per frame: `bytes` bytes of frame, rows bottom-up.
class FrameHandler {
public:
    virtual void onFrame(const std::uint8_t* data, std::size_t bytes) = 0;

protected:
    ~FrameHandler() = default;
};

class CaptureGraph {
public:
    // The empty graph; valid() says whether it could be made.
    CaptureGraph();
    ~CaptureGraph();
    CaptureGraph(const CaptureGraph&) = delete;
    CaptureGraph& operator=(const CaptureGraph&) = delete;

    bool valid() const { return pipeline_ != nullptr; }

    // Adds the source element of the device. False, with the reason in `detail`.
    bool addSource(CaptureDevice& device, std::string& detail);
    bool hasSource() const { return source_ != nullptr; }

    // Completes the graph for `format` of `capability`; frames go to `handler`, which must
    // outlive the graph. False, with the reason in `detail`, when an element is missing or
    // the elements do not link.
    bool complete(const StreamCapability& capability, const StreamFormat& format, FrameHandler& handler,
                  std::string& detail);
    bool completed() const { return sink_ != nullptr; }

    // PLAYING, confirmed within 200 ms and a further 300 ms. False when not reached (the reason
    // in `detail` when the graph failed).
    bool run(std::string* detail = nullptr);
    // READY. False when the state change fails.
    bool stop();
    // PLAYING now and no error since the last run.
    bool isRunning();
    // The graph reported an error (an unplugged device, for instance) and was taken to NULL.
    bool failed() const;
    // The last error, in the developer's words; empty when none.
    std::string lastError() const;

    // What the bus hands over from the streaming threads; shared with the bus, which may call
    // its handler a last time while the graph goes away.
    struct BusState;

private:
    GstElement* pipeline_ = nullptr;
    GstElement* source_ = nullptr;
    GstElement* sink_ = nullptr;
    std::shared_ptr<BusState> bus_;
};

}  // namespace platform::capture
