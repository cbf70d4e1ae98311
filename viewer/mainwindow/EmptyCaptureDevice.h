// A capture object without devices: every operation answers "nothing there". The main window's
// stand-in until a capture object is made, and the base of the tests' capture fakes.
#pragma once

#include "viewer/mainwindow/CaptureDevice.h"

class EmptyCaptureDevice : public CaptureDevice {
public:
    void create(CameraBuffer&, const OvExpertBlock&, std::int32_t, QObject*) override {}
    void release() override {}
    std::int32_t checkDirectShow() override { return 0; }
    void listDevices(QStringList& names) override { names.clear(); }
    std::int32_t countDevices() override { return 0; }
    std::int32_t deviceIndex() const override { return -1; }
    bool selectDevice(std::int32_t) override { return false; }
    std::int32_t startCapture() override { return 1; }
    std::int32_t run() override { return 1; }
    std::int32_t stop() override { return 0; }
    bool isRunning() override { return false; }
    bool deviceBound() const override { return false; }
    bool capabilityFlags(int&) const override { return false; }
    void showDialog(int) override {}
};
