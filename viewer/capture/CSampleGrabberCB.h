// The frame callback of the capture graph. On the streaming thread it copies each frame into
// the camera buffer under the buffer's hand-over lock (a frame that finds the lock held is
// dropped, so this thread never waits) and posts WM_APP+100 to the owner window, whose handle
// it reads at every frame. No allocation and no call into the window toolkit besides the post.
#pragma once

#include "platform/capture/capture_graph.h"
#include "viewer/capture/CaptureMessagePoster.h"
#include "viewer/pipeline/CameraBuffer.h"

#include <atomic>
#include <cstdint>

class CSampleGrabberCB : public platform::capture::FrameHandler {
public:
    CSampleGrabberCB(CameraBuffer& cameraBuffer, const std::atomic<QObject*>& ownerWindow,
                     CaptureMessagePoster& poster);

    // The size the graph delivers; set while no graph runs.
    void setFrameSize(int width, int height);

    // One frame of `size` bytes; a longer one is cut at the frame size, a shorter one is not
    // copied. WM_APP+100 is posted whether or not the frame was copied. Returns 0.
    long BufferCB(double sampleTime, const std::uint8_t* buffer, long size);
    // Unused: the graph hands whole buffers to BufferCB only.
    long SampleCB(double, void*) { return 0; }

    void onFrame(const std::uint8_t* data, std::size_t bytes) override;

private:
    CameraBuffer& cameraBuffer_;
    const std::atomic<QObject*>& ownerWindow_;
    CaptureMessagePoster& poster_;
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};
};
