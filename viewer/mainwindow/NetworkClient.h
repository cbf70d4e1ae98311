// What the main window asks of the network client: the room's network cameras, whose frames
// arrive through the shared frame memory. The client lives from before the main window until
// after its shutdown work; all calls are made on the main thread.
#pragma once

#include <cstdint>
#include <functional>

class TBitmap24;

class NetworkClient {
public:
    virtual ~NetworkClient() = default;

    // Whether the network source can be used.
    virtual bool IsAvailable() const = 0;
    // The row of the network camera table that the next Start plays, 0 to 3.
    virtual void SetCamera(int index) = 0;
    // Starts the camera of the stored index; failures come back as WM_APP+109.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // True from a successful Start until the next stop.
    virtual bool Playing() const = 0;
    // One frame went through the pipeline, whatever its source.
    virtual void CountProcessedFrame() = 0;
    // The bitmap that the client fills with each new frame, and the busy flag that keeps its
    // fill apart from the main window's copy. Both belong to the main window and outlive the
    // client's use of them.
    virtual void SetSourceBitmap(TBitmap24& bitmap, std::uint8_t& busy) = 0;
    // Asked at every new frame: whether it may fill the source bitmap now. A frame kept out is
    // still taken and counted, but neither fills the bitmap nor announces itself. A client that
    // fills no bitmap has nothing to ask.
    virtual void SetFrameGate(std::function<bool()> takesFrames) { (void)takesFrames; }
};
