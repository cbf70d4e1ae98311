/*
 * Gets camera frames from the capture graph's streaming thread into the camera buffer and tells
 * the owner window of each frame. The graph calls onFrame, which passes on to BufferCB; BufferCB
 * copies with the frame size that setFrameSize last stored and posts the frame message through the
 * poster.
 */
#include "viewer/capture/CSampleGrabberCB.h"

#include "include/ov/app_messages.h"
#include "platform/qt/app_messages.h"

#include <limits>

void QtCaptureMessagePoster::post(QObject* owner, int message)
{
    platform::PostAppMessage(owner, message);
}

CSampleGrabberCB::CSampleGrabberCB(CameraBuffer& cameraBuffer, const std::atomic<QObject*>& ownerWindow,
                                   CaptureMessagePoster& poster)
    : cameraBuffer_(cameraBuffer)
    , ownerWindow_(ownerWindow)
    , poster_(poster)
{
}

// Width and height are two separate atomics, so a frame could pair a new width with an old height;
// they are set only while no graph runs.
void CSampleGrabberCB::setFrameSize(int width, int height)
{
    width_.store(width, std::memory_order_release);
    height_.store(height, std::memory_order_release);
}

long CSampleGrabberCB::BufferCB(double, const std::uint8_t* buffer, long size)
{
    // A null buffer or a size of zero or less skips the copy, but the message below is still
    // posted.
    if (buffer != nullptr && size > 0)
        cameraBuffer_.tryWrite(buffer, size, width_.load(std::memory_order_acquire),
                               height_.load(std::memory_order_acquire));
    poster_.post(ownerWindow_.load(std::memory_order_acquire), ov::kMsgFrame);
    return 0;
}

void CSampleGrabberCB::onFrame(const std::uint8_t* data, std::size_t bytes)
{
    // Clamps the byte count to what a long holds, so a frame larger than that is passed with the
    // largest long value. The sample time is passed as 0.
    constexpr auto most = static_cast<std::size_t>(std::numeric_limits<long>::max());
    BufferCB(0.0, data, static_cast<long>(bytes < most ? bytes : most));
}
