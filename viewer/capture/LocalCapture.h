// The capture object as the main window's collaborator: holds the one JDSVideoCap of the viewer,
// made anew by create(), and answers for it.
#pragma once

#include "platform/capture/capture_device.h"
#include "viewer/capture/JDSVideoCap.h"
#include "viewer/mainwindow/CaptureDevice.h"

#include <functional>
#include <memory>
#include <string>

class QDialog;

class LocalCapture final : public CaptureDevice {
public:
    using ProviderFactory = std::function<std::unique_ptr<platform::capture::DeviceProvider>()>;

    // providers: the devices of each new object (the machine's, and the test device when
    // asked for, when empty).
    explicit LocalCapture(ProviderFactory providers = {});
    ~LocalCapture() override;

    void create(CameraBuffer& cameraBuffer, const OvExpertBlock& settings, std::int32_t savedDriver,
                QObject* owner) override;
    void release() override;
    std::int32_t checkDirectShow() override;
    void listDevices(QStringList& names) override;
    std::int32_t countDevices() override;
    std::int32_t deviceIndex() const override;
    bool selectDevice(std::int32_t index) override;
    std::int32_t startCapture() override;
    std::int32_t run() override;
    std::int32_t stop() override;
    bool isRunning() override;
    bool deviceBound() const override;
    bool capabilityFlags(int& flags) const override;
    bool deviceName(std::string& name) const override;
    void showDialog(int capability) override;

    // The object made last; null before create() and after release().
    JDSVideoCap* object() const { return capture_.get(); }
    // Given to every new object: how its dialogs run and where its traces go (tests).
    std::function<bool(QDialog&)> runDialog;
    std::function<void(const std::string&)> traceOutput;

private:
    ProviderFactory providers_;
    std::unique_ptr<JDSVideoCap> capture_;
};
