/*
 * Forwards every CaptureDevice call to the one JDSVideoCap it holds, which create makes and
 * release drops. With no object, each call returns a fixed fallback: 0 for checkDirectShow,
 * countDevices and stop, 1 for startCapture and run, -1 for deviceIndex, and false for the
 * yes-or-no queries.
 */
#include "viewer/capture/LocalCapture.h"

LocalCapture::LocalCapture(ProviderFactory providers) : providers_(std::move(providers)) {}

LocalCapture::~LocalCapture() = default;

void LocalCapture::create(CameraBuffer& cameraBuffer, const OvExpertBlock& settings, std::int32_t savedDriver,
                          QObject* owner) {
    // The old object goes first: its graph stops before the new one lists the devices.
    capture_.reset();
    // The factory is called once per object; an empty factory passes null, so the object uses its
    // own default provider. No poster is passed, so the object makes its own.
    capture_ = std::make_unique<JDSVideoCap>(cameraBuffer, settings, savedDriver, providers_ ? providers_() : nullptr);
    // Hooks are copied only when set, so an object keeps its own defaults otherwise.
    if (runDialog) capture_->runDialog = runDialog;
    if (traceOutput) capture_->traceOutput = traceOutput;
    capture_->setOwnerWindow(owner);
}

void LocalCapture::release() { capture_.reset(); }

// With no object, the framework reads as usable.
std::int32_t LocalCapture::checkDirectShow() { return capture_ ? capture_->checkDirectShow() : 0; }

void LocalCapture::listDevices(QStringList& names) {
    names.clear();
    if (capture_) capture_->listDevices(names);
}

std::int32_t LocalCapture::countDevices() { return capture_ ? capture_->countDevices() : 0; }

std::int32_t LocalCapture::deviceIndex() const { return capture_ ? capture_->getDeviceIndex() : -1; }

bool LocalCapture::selectDevice(std::int32_t index) { return capture_ && capture_->selectDevice(index); }

std::int32_t LocalCapture::startCapture() { return capture_ ? capture_->startCapture() : 1; }

std::int32_t LocalCapture::run() { return capture_ ? capture_->run() : 1; }

std::int32_t LocalCapture::stop() { return capture_ ? capture_->stop() : 0; }

bool LocalCapture::isRunning() { return capture_ && capture_->isRunning(); }

bool LocalCapture::deviceBound() const { return capture_ && capture_->deviceBound; }

bool LocalCapture::capabilityFlags(int& flags) const {
    if (!capture_) return false;
    flags = capture_->getCapabilities();
    return true;
}

bool LocalCapture::deviceName(std::string& name) const {
    name.clear();
    // A name is given only for a bound device; an empty name also returns false.
    if (!capture_ || !capture_->deviceBound) return false;
    name = capture_->getDeviceName().toStdString();
    return !name.empty();
}

void LocalCapture::showDialog(int capability) {
    if (!capture_) return;
    // capability must be exactly one flag. A combination such as 12 (4 and 8) matches no case and
    // does nothing.
    switch (capability) {
        case JDSVideoCap::kVfwSourceDialog: capture_->showVfwSourceDialog(); break;
        case JDSVideoCap::kVfwFormatDialog: capture_->showVfwFormatDialog(); break;
        case JDSVideoCap::kFilterPages: capture_->showFilterPages(); break;
        case JDSVideoCap::kFormatPages: capture_->showFormatPages(); break;
        case JDSVideoCap::kCrossbarPages: capture_->showCrossbarPages(); break;
        default: break;
    }
}
