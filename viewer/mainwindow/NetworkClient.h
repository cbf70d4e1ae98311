// What the main window asks of the network client: the room's network cameras, whose frames
// arrive through the shared frame memory. The client lives from before the main window until
// after its shutdown work; all calls are made on the main thread.
#pragma once

class NetworkClient {
public:
    virtual ~NetworkClient() = default;

    // Whether the network source can be used.
    virtual bool IsAvailable() const = 0;
    // Starts the camera of the stored index; failures come back as WM_APP+109.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // One frame went through the pipeline, whatever its source.
    virtual void CountProcessedFrame() = 0;
};
