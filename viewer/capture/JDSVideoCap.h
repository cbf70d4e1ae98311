// The capture object: the viewer's road to a local video capture device (a webcam or a capture
// card). It lists the devices, binds one, builds the capture graph that delivers 24-bit
// blue-green-red frames bottom-up into the camera buffer, runs and stops it, chooses the
// capture format, tells which device dialogs exist and shows them.
//
// Calling order (the main window's): create; setOwnerWindow; checkDirectShow (non-zero: the
// media framework is unusable); listDevices; selectDevice(0) when getDeviceIndex is -1 and a
// device exists; then selectDevice and startCapture, or run when deviceBound, stop, isRunning
// and the dialogs; delete before creating another. At shutdown: stop, getDeviceIndex into
// [Demarrage] "driver", delete the object, then free the camera buffer.
//
// Everything runs on the main thread except the frame callback (CSampleGrabberCB), which runs
// on the streaming thread of the graph.
//
// What has no counterpart on Linux does nothing: the Video-for-Windows driver dialogs (flags 1
// and 2 are never set; their operations only stop and run the capture again), the DV decoder's
// display resolution, the removal of an audio renderer, the video window and the mixing
// renderer of the one capture card that used it (vmrAvailable is false). A device that goes away
// while it runs ends its graph by itself; the capture then reads as stopped and unbound.
#pragma once

#include "platform/capture/capture_device.h"
#include "platform/capture/capture_graph.h"
#include "viewer/capture/CSampleGrabberCB.h"
#include "viewer/capture/CaptureMessagePoster.h"
#include "viewer/pipeline/CameraBuffer.h"
#include "viewer/settings/OvSettingsBlocks.h"

#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QObject;
class QWidget;

class JDSVideoCap {
public:
    // Capability flags (getCapabilities).
    static constexpr std::int32_t kVfwSourceDialog = 1;  // never set here
    static constexpr std::int32_t kVfwFormatDialog = 2;  // never set here
    static constexpr std::int32_t kFilterPages = 4;      // the device has controls
    static constexpr std::int32_t kFormatPages = 8;      // the device lists sizes and rates
    static constexpr std::int32_t kCrossbarPages = 16;   // the device has more than one input
    // The analog standard asked for before the largest format is chosen.
    static constexpr std::int32_t kAnalogVideoPalB = 16;

    // captureSettings: [Capture] "frequence" is copied now and, with "resolution max", read
    // again at every start. savedDriver: [Demarrage] "driver". provider: the devices (the
    // machine's V4L2 devices, and the test device when asked for, when null). poster: where
    // the application messages go (the toolkit's queue when null).
    JDSVideoCap(CameraBuffer& cameraBuffer, const OvExpertBlock& captureSettings, std::int32_t savedDriver,
                std::unique_ptr<platform::capture::DeviceProvider> provider = nullptr,
                CaptureMessagePoster* poster = nullptr);
    ~JDSVideoCap();
    JDSVideoCap(const JDSVideoCap&) = delete;
    JDSVideoCap& operator=(const JDSVideoCap&) = delete;

    void setOwnerWindow(QObject* owner);
    // 0 when the media framework is usable.
    std::int32_t checkDirectShow();
    void listDevices(QStringList& list);
    std::int32_t countDevices();
    std::int32_t getDeviceIndex() const { return deviceIndex; }
    bool selectDevice(std::int32_t index);
    QString getDeviceName() const;
    // 0 running, 1 the device cannot be bound, another value the failing step's result.
    std::int32_t startCapture();
    std::int32_t run();
    std::int32_t stop();
    bool isRunning();
    std::int32_t getWidth() const { return width; }
    std::int32_t getHeight() const { return height; }
    std::int32_t getCapabilities() const { return capabilities; }

    // Device dialogs; the viewer ignores their results.
    std::int32_t showVfwSourceDialog();
    void showVfwFormatDialog();
    std::int32_t showFilterPages();     // the device's controls
    std::int32_t showFormatPages();     // its sizes and rates; the graph is built again
    std::int32_t showCrossbarPages();   // its inputs; the capture starts again

    // A capture filter was bound for the current device and its graph has not failed since.
    // Read directly by source selection and the system information.
    bool deviceBound = false;

    // Runs a device dialog modally; true when confirmed. Tests drive the dialogs through it.
    std::function<bool(QDialog&)> runDialog;
    // Receives every trace text (the standard error when empty).
    std::function<void(const std::string&)> traceOutput;

    // Operations used inside the capture object; public for the tests.
    std::int32_t initGraph();
    std::int32_t releaseGraph();
    std::int32_t resetGraph();
    // A new graph with the current device bound and its source in it: 0, else the failure to
    // return (the graph's own, 1 when the device cannot be bound, kFail when it cannot be added).
    std::int32_t openSource();
    std::int32_t enumerateDevices();
    bool bindDevice(std::int32_t index);
    void readCurrentFormat();
    void placeVideoWindow();
    std::int32_t placeVmrVideo();
    bool vmrAvailable() const { return false; }
    void addWindowlessVmr() {}
    void detectCapabilities();
    void selectLargestFormat();
    void ensureMinimumFormat();
    void setAnalogVideoFormat(std::int32_t standard);
    void traceCapture(const std::string& text);
    void traceResult(std::int32_t result);

private:
    std::int32_t completeGraph();
    // The developer's half of a failure, after the trace text.
    void traceDetail(const std::string& detail);
    QObject* ownerWindow() const { return ownerWindow_.load(); }
    QWidget* dialogParent() const;
    bool execDialog(QDialog& dialog);
    // A graph that failed while running (an unplugged device) ends the binding once.
    void noteGraphFailure();

    CameraBuffer& cameraBuffer_;
    const OvExpertBlock& settings_;
    std::unique_ptr<platform::capture::DeviceProvider> provider_;
    std::unique_ptr<CaptureMessagePoster> ownPoster_;
    CaptureMessagePoster* poster_;

    std::unique_ptr<platform::capture::CaptureGraph> graph_;        // absent between graphs
    std::unique_ptr<platform::capture::CaptureDevice> captureFilter_;  // absent until bound
    std::atomic<QObject*> ownerWindow_{nullptr};
    std::int32_t deviceIndex = -1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t frameRate = 0;
    std::int32_t capabilities = 0;
    QStringList deviceList;
    std::vector<platform::capture::DeviceInfo> devices_;
    std::int32_t deviceCount = 0;
    std::int32_t boundIndex_ = -1;  // list position of the device that bindDevice bound
    std::unique_ptr<CSampleGrabberCB> callback_;
};
