/*
 * Implements the capture object on top of a device provider. The constructor lists the devices and
 * picks the saved index, and bindDevice opens one device as captureFilter_. openSource builds a
 * fresh graph holding that source, the format steps pick a size, and completeGraph sizes the
 * camera buffer and callback, connects the graph and runs it. graph_ and captureFilter_ are shared
 * by every step and dropped together by releaseGraph, while deviceBound records whether the bound
 * filter is still usable. The dialogs stop the capture, apply the user's choice to the filter,
 * then run it again or rebuild it.
 */
#include "viewer/capture/JDSVideoCap.h"

#include "include/ov/app_messages.h"
#include "platform/capture/v4l2_provider.h"
#include "viewer/capture/DeviceControlsDialog.h"
#include "viewer/capture/InputsDialog.h"
#include "viewer/capture/VideoFormatDialog.h"
#include "viewer/capture/capture_results.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace cap = platform::capture;
using namespace capture_result;

namespace {

// The device whose video went through a mixing renderer of its own; it has none here.
const QString kMixingRendererDevice = QStringLiteral("Philips phildecn Capture");

// The V4L2 standard bits of the analog standards the capture object asks for.
std::uint64_t v4l2Standard(std::int32_t analogVideoStandard)
{
    // Only the PAL-B value maps to a standard bit; every other value gives 0, which
    // setAnalogVideoFormat treats as nothing to set.
    return analogVideoStandard == JDSVideoCap::kAnalogVideoPalB ? cap::kStandardPalB : 0;
}

}  // namespace

// ownPoster_ is declared before poster_, so it exists by the time poster_ may point to it; it is
// made only when no poster is given.
JDSVideoCap::JDSVideoCap(CameraBuffer& cameraBuffer, const OvExpertBlock& captureSettings, std::int32_t savedDriver,
                         std::unique_ptr<cap::DeviceProvider> provider, CaptureMessagePoster* poster)
    : cameraBuffer_(cameraBuffer)
    , settings_(captureSettings)
    , provider_(provider != nullptr ? std::move(provider) : cap::makeSystemProvider())
    , ownPoster_(poster == nullptr ? std::make_unique<QtCaptureMessagePoster>() : nullptr)
    , poster_(poster != nullptr ? poster : ownPoster_.get())
{
    // The callback gets the atomic owner field itself, not a copy, because std::atomic cannot be
    // copied; a later setOwnerWindow reaches it too.
    callback_ = std::make_unique<CSampleGrabberCB>(cameraBuffer_, ownerWindow_, *poster_);
    deviceCount = enumerateDevices();
    if (deviceCount <= 0) {
        deviceIndex = -1;
        traceCapture("pas de caméra installée");
    } else {
        // A negative saved index is no device of the list either: the first one serves.
        deviceIndex = savedDriver >= 0 && savedDriver < deviceCount ? savedDriver : 0;
    }
    // frameRate is this construction-time copy; the format steps ask the device for it, while
    // selectLargestFormat's rate filter reads the settings again.
    frameRate = settings_.frameFrequency;
    deviceBound = false;
}

JDSVideoCap::~JDSVideoCap()
{
    // The graph goes first: no frame reaches the callback after it.
    releaseGraph();
    // The callback is destroyed only after the graph, whose streaming thread calls it.
    callback_.reset();
    deviceList.clear();
}

void JDSVideoCap::setOwnerWindow(QObject* owner)
{
    // Atomic because the frame callback, on the graph's streaming thread, reads this same field.
    ownerWindow_.store(owner);
}

std::int32_t JDSVideoCap::checkDirectShow()
{
    // The graph built here never stays; releaseGraph also drops any bound filter.
    const std::int32_t result = initGraph();
    releaseGraph();
    return result;
}

// ---------------------------------------------------------------- Devices

std::int32_t JDSVideoCap::enumerateDevices()
{
    deviceList.clear();
    devices_.clear();
    const bool ok = provider_->enumerate(devices_);
    for (const cap::DeviceInfo& d : devices_)
        deviceList.append(QString::fromStdString(d.name));
    if (!ok) {
        traceDetail("the device listing failed after " + std::to_string(devices_.size()) + " device(s)");
        return kFail;
    }
    return static_cast<std::int32_t>(devices_.size());
}

void JDSVideoCap::listDevices(QStringList& list)
{
    list.clear();
    deviceCount = enumerateDevices();
    // Bounded by both the count and the names, so a non-positive count lists nothing.
    for (std::int32_t i = 0; i < deviceCount && i < deviceList.size(); ++i)
        list.append(deviceList.at(i));
}

std::int32_t JDSVideoCap::countDevices()
{
    deviceCount = enumerateDevices();
    return deviceCount;
}

bool JDSVideoCap::bindDevice(std::int32_t index)
{
    // deviceBound starts false on every path; only a successful open sets it.
    deviceBound = false;
    if (captureFilter_ != nullptr) {
        // The old device's graph ends with its binding: run cannot start the old device again,
        // the next startCapture builds the graph of the new one.
        if (graph_ != nullptr && graph_->hasSource())
            graph_.reset();
        captureFilter_.reset();
    }
    std::vector<cap::DeviceInfo> devices;
    // The devices are listed again here, not taken from devices_, so the index is checked against
    // the machine's current list.
    if (!provider_->enumerate(devices))
        return false;
    const auto count = static_cast<std::int32_t>(devices.size());
    // Example: index 5 with three devices binds device 0 and resets deviceIndex. A negative index
    // or an empty list fails.
    if (index >= count) {
        index = 0;
        deviceIndex = 0;
    }
    if (index < 0 || index >= count)
        return false;
    std::string detail;
    captureFilter_ = provider_->open(devices[static_cast<std::size_t>(index)], detail);
    if (captureFilter_ == nullptr) {
        // The provider explains a failed open in detail, which is traced.
        traceDetail(detail);
        return false;
    }
    // May differ from the index passed in, after the fallback to device 0.
    boundIndex_ = index;
    deviceBound = true;
    return true;
}

bool JDSVideoCap::selectDevice(std::int32_t index)
{
    // -1 only deselects; the bound filter and graph stay as they are.
    if (index == -1) {
        deviceIndex = -1;
        return true;
    }
    // The same index returns true without binding again, even when deviceBound is false.
    if (index == deviceIndex)
        return true;
    if (!bindDevice(index))
        return false;
    // The index of the device bound: one beyond the list binds the first device.
    deviceIndex = boundIndex_;
    return true;
}

QString JDSVideoCap::getDeviceName() const
{
    // Empty when no device is chosen or the index lies beyond the name list.
    if (deviceIndex < 0 || deviceIndex >= deviceList.size())
        return {};
    return deviceList.at(deviceIndex);
}

// ---------------------------------------------------------------- Graph

std::int32_t JDSVideoCap::initGraph()
{
    // The old graph is dropped first, so on any failure graph_ is null.
    graph_.reset();
    std::string detail;
    if (!cap::mediaFrameworkUsable(&detail)) {
        traceDetail(detail);
        return kFail;
    }
    graph_ = std::make_unique<cap::CaptureGraph>();
    if (!graph_->valid()) {
        graph_.reset();
        return kFail;
    }
    // vmrAvailable is always false here, so nothing is added.
    if (vmrAvailable())
        addWindowlessVmr();
    return kOk;
}

std::int32_t JDSVideoCap::releaseGraph()
{
    if (graph_ != nullptr)
        graph_->stop();
    // Destroying the graph joins its streaming threads.
    graph_.reset();
    // The filter goes with the graph, so the next start must bind again, as openSource does.
    captureFilter_.reset();
    return kOk;
}

std::int32_t JDSVideoCap::resetGraph()
{
    releaseGraph();
    return initGraph();
}

std::int32_t JDSVideoCap::openSource()
{
    const std::int32_t reset = resetGraph();
    // A failed reset returns initGraph's result unchanged.
    if (reset < 0)
        return reset;
    if (!bindDevice(deviceIndex)) {
        traceCapture("connexion de la caméra impossible");
        // 1 is distinct from kFail: startCapture and showFormatPages pass it on as "the device
        // cannot be bound".
        return 1;
    }
    std::string detail;
    if (!graph_->addSource(*captureFilter_, detail)) {
        traceCapture("connection de la caméra impossible");
        traceDetail(detail);
        return kFail;
    }
    return 0;
}

std::int32_t JDSVideoCap::startCapture()
{
    if (const std::int32_t opened = openSource(); opened != 0)
        return opened;
    if (settings_.maximumResolution) {
        // Example: a device at 1280 x 720 searches for a larger format because 720 < 786, while
        // 1280 x 1024 keeps its format.
        readCurrentFormat();
        // 786, not 768: a device at 1024 x 768 still looks for a larger format.
        if (width < 1024 || height < 786)
            selectLargestFormat();
    } else {
        ensureMinimumFormat();
    }
    // Read again because the format steps may have changed the size; each read also posts the size
    // message.
    readCurrentFormat();
    return completeGraph();
}

std::int32_t JDSVideoCap::completeGraph()
{
    // No graph runs here, so no frame can reach the buffer while it is replaced.
    if (!cameraBuffer_.reserve(width, height))
        traceDetail("no camera buffer for " + std::to_string(width) + " x " + std::to_string(height));
    // A failed reserve is only traced; the callback still gets the new size.
    callback_->setFrameSize(width, height);
    // The flags are recomputed from the bound filter each time a graph is completed.
    detectCapabilities();

    const cap::StreamFormat format = captureFilter_->format();
    const std::vector<cap::StreamCapability> caps = captureFilter_->capabilities();
    std::string detail = "the device lists no format";
    // The device's current capability must index its capability list. Otherwise complete is never
    // called and the default detail text is traced.
    const bool known = format.capability >= 0 && format.capability < static_cast<int>(caps.size());
    if (!known
        || !graph_->complete(caps[static_cast<std::size_t>(format.capability)], format, *callback_, detail)) {
        traceResult(kCannotConnect);
        traceDetail(detail);
        // After this, run fails on the incomplete graph, and a new startCapture is needed.
        deviceBound = false;
        return kCannotConnect;
    }
    // The named device takes placeVmrVideo, which does nothing; every other device reads its
    // format once more.
    if (getDeviceName() == kMixingRendererDevice)
        placeVmrVideo();
    else
        placeVideoWindow();
    const std::int32_t result = run();
    if (result < 0)
        traceCapture("lancement du graphe impossible");
    return result;
}

void JDSVideoCap::readCurrentFormat()
{
    if (captureFilter_ != nullptr) {
        const cap::StreamFormat format = captureFilter_->format();
        // A zero size from the device keeps the previous width and height.
        if (format.width > 0 && format.height > 0) {
            width = format.width;
            height = format.height;
        }
    }
    // Posted on every call, even with no filter bound.
    poster_->post(ownerWindow(), ov::kMsgCaptureSize);
}

void JDSVideoCap::placeVideoWindow()
{
    // The viewer paints the frames itself: there is no video window to place.
    readCurrentFormat();
}

std::int32_t JDSVideoCap::placeVmrVideo()
{
    // No mixing renderer exists here (vmrAvailable): nothing is done.
    return kOk;
}

std::int32_t JDSVideoCap::run()
{
    // A graph that holds a source but was never completed fails here with kFail.
    if (graph_ == nullptr || !graph_->completed())
        return kFail;
    std::string detail;
    if (graph_->run(&detail))
        return kOk;
    if (!detail.empty())
        traceDetail(detail);
    // A failed run can end the binding when the graph reports a failure.
    noteGraphFailure();
    return kFail;
}

std::int32_t JDSVideoCap::stop()
{
    // With no graph there is nothing to stop, which counts as success.
    if (graph_ == nullptr)
        return kOk;
    return graph_->stop() ? kOk : kFail;
}

bool JDSVideoCap::isRunning()
{
    if (!deviceBound || graph_ == nullptr || !graph_->completed())
        return false;
    if (graph_->isRunning())
        return true;
    // Polling isRunning is how a device that went away while running gets noticed and unbound.
    noteGraphFailure();
    return false;
}

void JDSVideoCap::noteGraphFailure()
{
    // Clearing deviceBound makes later calls return here, so the failure is traced once.
    if (graph_ == nullptr || !graph_->failed() || !deviceBound)
        return;
    // The device went away or broke while it ran: the next start binds it again.
    traceDetail("the capture stopped: " + graph_->lastError());
    deviceBound = false;
}

// ---------------------------------------------------------------- Formats

void JDSVideoCap::setAnalogVideoFormat(std::int32_t standard)
{
    if (captureFilter_ == nullptr)
        return;
    std::uint64_t available = 0;
    if (!captureFilter_->availableStandards(available))
        return;  // no analog decoder: the device is left alone
    const std::uint64_t wanted = v4l2Standard(standard);
    // The standard is set only when the device offers that bit; a device without PAL-B is left as
    // it is.
    if (wanted != 0 && (available & wanted) != 0 && !captureFilter_->setStandard(wanted))
        traceCapture("Failure setting video format for WDM video capture in setAnalogVideoFormat()");
}

void JDSVideoCap::selectLargestFormat()
{
    // The graph is stopped before the analog standard and the format change.
    stop();
    setAnalogVideoFormat(kAnalogVideoPalB);
    if (captureFilter_ == nullptr)
        return;
    const std::vector<cap::StreamCapability> caps = captureFilter_->capabilities();
    // The wanted rate is the settings' value now, not the copy taken at construction.
    const std::int32_t wanted = settings_.frameFrequency;
    int bestWidth = 0;
    int bestHeight = 0;
    int bestIndex = -1;
    for (std::size_t i = 0; i < caps.size(); ++i) {
        const cap::StreamCapability& c = caps[i];
        // Larger is judged per axis, not by area. Example: with 640 x 480 held, 800 x 400 replaces
        // it (wider), and 640 x 480 again does not.
        if (c.width <= bestWidth && c.height <= bestHeight)
            continue;  // wider or taller replaces; an equal size never does
        const std::int64_t interval = c.minFrameInterval();
        // A capability that gives no rate is not held back by one.
        const bool fastEnough = interval <= 0 || !(wanted > 10'000'000.0 / static_cast<double>(interval));
        if (fastEnough) {
            bestWidth = c.width;
            bestHeight = c.height;
            bestIndex = static_cast<int>(i);
        }
    }
    // No capability keeps the wanted rate: the format stays as it is.
    if (bestIndex < 0)
        return;
    // With no configured rate, a default FrameRate is passed to setFormat.
    const cap::FrameRate rate = frameRate > 0 ? cap::FrameRate{frameRate, 1} : cap::FrameRate{};
    if (!captureFilter_->setFormat(bestIndex, rate))
        traceCapture("erreur de programmation de format");
}

void JDSVideoCap::ensureMinimumFormat()
{
    stop();
    if (captureFilter_ == nullptr)
        return;
    const std::vector<cap::StreamCapability> caps = captureFilter_->capabilities();
    const cap::StreamFormat current = captureFilter_->format();
    // No capability list or an unknown current capability returns without updating width and
    // height.
    if (caps.empty() || current.capability < 0)
        return;
    if (current.width < 640 || current.height < 480) {
        // Each axis is raised only when below: 320 x 240 looks for 640 x 480, and 800 x 400 looks
        // for 800 x 480.
        const int wantedWidth = std::max(current.width, 640);
        const int wantedHeight = std::max(current.height, 480);
        // The device takes only a size it lists; the current media type first.
        const std::string& media = caps[static_cast<std::size_t>(current.capability)].mediaType;
        int index = -1;
        // Pass 0 accepts only the current media type; pass 1 takes any media type. The first exact
        // size match ends both loops.
        for (int pass = 0; pass < 2 && index < 0; ++pass)
            for (std::size_t i = 0; i < caps.size() && index < 0; ++i)
                if (caps[i].width == wantedWidth && caps[i].height == wantedHeight
                    && (pass == 1 || caps[i].mediaType == media))
                    index = static_cast<int>(i);
        // Without a configured rate, the device's current rate is kept.
        const cap::FrameRate rate = frameRate > 0 ? cap::FrameRate{frameRate, 1} : current.deviceRate;
        if (index < 0 || !captureFilter_->setFormat(index, rate))
            traceCapture("erreur de programmation de format");
    }
    // Taken from the device whatever happened above, including a failed setFormat.
    const cap::StreamFormat now = captureFilter_->format();
    width = now.width;
    height = now.height;
}

// ---------------------------------------------------------------- Capabilities and dialogs

void JDSVideoCap::detectCapabilities()
{
    // Rebuilt from scratch from the bound filter; without a filter every flag is clear.
    capabilities = 0;
    // No Video-for-Windows dialogs exist here: bits 1 and 2 stay clear.
    if (captureFilter_ == nullptr)
        return;
    if (!captureFilter_->controls().empty())
        capabilities |= kFilterPages;
    if (!captureFilter_->capabilities().empty())
        capabilities |= kFormatPages;
    // A single input leaves nothing to choose, so it sets no flag.
    if (captureFilter_->inputs().size() > 1)
        capabilities |= kCrossbarPages;
}

std::int32_t JDSVideoCap::showVfwSourceDialog()
{
    stop();
    traceResult(kNoInterface);  // no Video-for-Windows driver dialog exists here
    // Gives run's result; the trace is the only trace of the missing dialog.
    return run();
}

void JDSVideoCap::showVfwFormatDialog()
{
    stop();
    traceResult(kNoInterface);
    placeVideoWindow();
    run();
}

std::int32_t JDSVideoCap::showFilterPages()
{
    stop();
    // kOk with no filter, kNoInterface with no controls, kFail when any value is refused. The
    // remaining values are still tried.
    std::int32_t result = kOk;
    if (captureFilter_ != nullptr) {
        std::vector<cap::DeviceControl> controls = captureFilter_->controls();
        if (controls.empty()) {
            result = kNoInterface;
        } else {
            DeviceControlsDialog dialog(getDeviceName(), std::move(controls), dialogParent());
            if (auto* owner = qobject_cast<QWidget*>(ownerWindow()))
                dialog.move(owner->mapToGlobal(QPoint(30, 30)));
            if (execDialog(dialog))
                for (const auto& [id, value] : dialog.changedValues())
                    if (!captureFilter_->setControl(id, value)) {
                        traceDetail("the device refused the value " + std::to_string(value) + " for control " + id);
                        result = kFail;
                    }
        }
    }
    // The capture runs again whatever the dialog's outcome; run's result is dropped.
    run();
    return result;
}

std::int32_t JDSVideoCap::showFormatPages()
{
    // Unlike the other dialogs this one builds a new graph with the source first; a failed
    // openSource returns before any dialog.
    if (const std::int32_t opened = openSource(); opened != 0)
        return opened;
    const std::vector<cap::StreamCapability> caps = captureFilter_->capabilities();
    if (!caps.empty()) {
        VideoFormatDialog dialog(getDeviceName(), caps, captureFilter_->format(), dialogParent());
        // A cancelled dialog changes nothing; a refused format is only traced, and the graph is
        // still completed and run.
        if (execDialog(dialog) && !captureFilter_->setFormat(dialog.capability(), dialog.rate()))
            traceCapture("erreur de programmation de format");
    }
    readCurrentFormat();
    return completeGraph();
}

std::int32_t JDSVideoCap::showCrossbarPages()
{
    stop();
    std::int32_t result = kOk;
    if (captureFilter_ != nullptr) {
        const std::vector<cap::DeviceInput> inputs = captureFilter_->inputs();
        if (inputs.size() < 2) {
            result = kNoInterface;
        } else {
            InputsDialog dialog(getDeviceName(), inputs, captureFilter_->currentInput(), dialogParent());
            if (auto* owner = qobject_cast<QWidget*>(ownerWindow()))
                dialog.move(owner->mapToGlobal(QPoint(30, 30)));
            // selectInput is called only for a confirmed, changed input.
            if (execDialog(dialog) && dialog.input() != captureFilter_->currentInput()
                && !captureFilter_->selectInput(dialog.input())) {
                traceDetail("the device refused input " + std::to_string(dialog.input()));
                result = kFail;
            }
        }
    }
    // The capture is rebuilt from scratch, so the format is chosen again from the settings. Its
    // result is dropped: the return reports only the input step.
    startCapture();
    return result;
}

QWidget* JDSVideoCap::dialogParent() const
{
    return qobject_cast<QWidget*>(ownerWindow());
}

bool JDSVideoCap::execDialog(QDialog& dialog)
{
    // When set, runDialog replaces the modal exec; tests use this.
    if (runDialog)
        return runDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------- Trace

void JDSVideoCap::traceCapture(const std::string& text)
{
    // Without traceOutput, every text goes to the standard error with a fixed prefix.
    if (traceOutput)
        traceOutput(text);
    else
        std::fprintf(stderr, "capture: %s\n", text.c_str());
}

void JDSVideoCap::traceDetail(const std::string& detail)
{
    // Empty details are dropped; the others are indented under the trace text before them.
    if (!detail.empty())
        traceCapture("  " + detail);
}

void JDSVideoCap::traceResult(std::int32_t result)
{
    const std::string text = capture_result::text(result);
    // Results that have no text are not traced.
    if (!text.empty())
        traceCapture(text);
}
