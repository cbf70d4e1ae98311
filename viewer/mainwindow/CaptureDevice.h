// What the main window asks of the capture object (the local webcam or capture card). The
// source selection creates and drives it; the main window reads its capability flags for the
// camera menu items and stops and frees it at shutdown.
#pragma once

#include <string>

class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;

    // Capability flags of the bound device (1, 2, 4, 8, 16); false when there is no device.
    virtual bool capabilityFlags(int& flags) const = 0;
    // Index of the device in use, -1 for none: stored as the held "driver" at shutdown.
    virtual int deviceIndex() const = 0;
    // Friendly name of the bound device; false when no device is bound or it cannot be asked.
    virtual bool deviceName(std::string& name) const {
        name.clear();
        return false;
    }
    virtual void stop() = 0;
    // Frees the capture graph and the device; the object stays and can be bound again.
    virtual void release() = 0;
};
