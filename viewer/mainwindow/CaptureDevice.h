// What the main window asks of the capture object (the local webcam or capture card), under the
// capture object's own operation names. Source selection makes a new object with create() at
// start-up and on "Detect camera", lists and selects its devices, starts and stops it and opens
// its dialogs; the shutdown stops it, reads its device index and frees it before the camera
// buffer. Before create() and after release() there is no object: questions answer "nothing
// there" and commands do nothing.
#pragma once

#include <QStringList>

#include <cstdint>
#include <string>

class CameraBuffer;
class QObject;
struct OvExpertBlock;

class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;

    // Deletes the object if there is one and makes a new one: frames go into cameraBuffer and
    // the application messages to owner; settings: [Capture] "frequence" and "resolution max";
    // savedDriver: [Demarrage] "driver". Both references outlive the object.
    virtual void create(CameraBuffer& cameraBuffer, const OvExpertBlock& settings, std::int32_t savedDriver,
                        QObject* owner) = 0;
    // Deletes the object; called before the camera buffer is freed.
    // Friendly name of the bound device; false when no device is bound or it cannot be asked.
    virtual bool deviceName(std::string& name) const {
        name.clear();
        return false;
    }
    virtual void release() = 0;

    // 0 when the media framework is usable.
    virtual std::int32_t checkDirectShow() = 0;
    virtual void listDevices(QStringList& names) = 0;
    // Negative when the listing failed.
    virtual std::int32_t countDevices() = 0;
    // Index of the device in use, -1 for none.
    virtual std::int32_t deviceIndex() const = 0;
    virtual bool selectDevice(std::int32_t index) = 0;
    // 0 running; any other value: the capture does not run.
    virtual std::int32_t startCapture() = 0;
    virtual std::int32_t run() = 0;
    virtual std::int32_t stop() = 0;
    virtual bool isRunning() = 0;
    // A device is bound and its graph has not failed since: run() alone can start it.
    virtual bool deviceBound() const = 0;
    // Capability flags of the device (1, 2, 4, 8, 16); false when there is no object.
    virtual bool capabilityFlags(int& flags) const = 0;
    // The device dialog of one capability bit: 1 driver source dialog, 2 driver format dialog,
    // 4 the device's controls, 8 its sizes and rates, 16 its inputs. Modal; results not read.
    virtual void showDialog(int capability) = 0;
};
