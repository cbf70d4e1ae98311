// The frame pipeline: acquisition, processing and rendering of one frame, and the frame
// geometry with its buffers.
#include "viewer/mainwindow/TFMain.h"

#include "enhance/ovdll.h"
#include "include/ov/frame.h"
#include "platform/qt/main_thread_hold.h"
#include "viewer/pipeline/frame_copy.h"
#include "viewer/pipeline/rendu.h"
#include "viewer/pipeline/scenario.h"
#include "viewer/settings/OvSettings.h"

#include <QLabel>
#include <QStatusBar>

#include <chrono>
#include <thread>

namespace {

const QString processingBuffersMessage = QStringLiteral("impossible to create the processing buffers");

// Activity texts of a live source, shown in turn.
const QString activityTexts[4] = {
    QStringLiteral("camera  \\  "),
    QStringLiteral("camera  | "),
    QStringLiteral("camera  /  "),
    QStringLiteral("camera  -  "),
};
const QString stoppedCaption = QStringLiteral("Ovelio, video source stopped");

constexpr float temporalWeight = 0.2f;

// Settings read by the pipeline.
std::int32_t modeTraitement(const TOvSettings& settings, std::int32_t scenario);
std::uint32_t couleurFond(const TOvSettings& settings);
std::uint32_t couleurTraits(const TOvSettings& settings);
bool modeEco(const TOvSettings& settings);

// The processed frame: in the output buffer, or still in the input buffer (raw image mode).
const std::uint8_t* imageTraitee(const FrameBuffers& frame) {
    return frame.processedInInput ? frame.inputBuffer.get() : frame.outputBuffer.get();
}

// statusProg goes back to idle when the frame ends, by return or by exception, unless the
// program started closing meanwhile.
class ProcessingState {
public:
    explicit ProcessingState(std::uint8_t& status) : status_(status) { status_ = 3; }
    ~ProcessingState() {
        if (status_ != 2) status_ = 0;
    }
    ProcessingState(const ProcessingState&) = delete;
    ProcessingState& operator=(const ProcessingState&) = delete;

private:
    std::uint8_t& status_;
};

}  // namespace

void TFMain::fMessageImage() {
    if (source.statusProg != 0) return;
    ProcessingState processing(source.statusProg);
    fAcquerirImage();
    if (source.statusProg == 2) return;
    fAppliquerRendu();
    fPeindre();
    if (source.onMains == 0 && modeEco(settings)) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    fCompterImageTraitee();
}

void TFMain::fAcquerirImage() {
    // Pending messages run now; frame messages among them are dropped (statusProg is 3). Inside
    // the network poll the user's input waits for the poll to end.
    platform::MainThreadHold::processEvents();
    if (source.statusProg == 2) return;

    if ((source.modeSource == 1 || source.modeSource == 3) && !frame.sourceBitmap.empty() &&
        (frame.sourceBitmap.width() != frame.frameWidth || frame.sourceBitmap.height() != frame.frameHeight))
        fChangerTaille(frame.sourceBitmap.width(), frame.sourceBitmap.height());

    // Without buffers nothing is acquired until a size change allocates them.
    if (!frame.inputBuffer || !frame.outputBuffer) return;

    const bool timing = statusBarShown();
    if (timing) chrono.start();

    switch (source.modeSource) {
        case 1:
        case 3:
            if (!source.sourceBitmapBusy && frame.sourceBitmap.width() == frame.frameWidth &&
                frame.sourceBitmap.height() == frame.frameHeight) {
                source.sourceBitmapBusy = 1;
                copierRegion(frame.sourceBitmap.bits(), frame.inputBuffer.get(), frame.sourceBitmap.rowStep(), 0, 0,
                             frame.frameWidth, frame.frameHeight);
                source.sourceBitmapBusy = 0;
            }
            fTraiterImage(frame.inputBuffer.get());
            break;
        case 2: {
            int width = 0;
            int height = 0;
            {
                const auto look = frame.cameraBuffer.acquire();
                if (frame.cameraBuffer.data() != nullptr) {
                    width = frame.cameraBuffer.width();
                    height = frame.cameraBuffer.height();
                }
            }
            if (width <= 0 || height <= 0) break;  // no camera frame yet
            if (width != frame.frameWidth || height != frame.frameHeight) {
                // A size the capture never announced: take the buffer's, never read past it. Adopted
                // without the lock: its failure message runs a nested event loop, where a capture-size
                // message or a snapshot takes the lock again.
                if (!fChangerTaille(width, height)) break;
                if (adjustments.filtreTemporel > 0) adjustments.filtreTemporel = 1;
            }
            const auto hold = frame.cameraBuffer.acquire();
            if (frame.cameraBuffer.data() == nullptr || frame.cameraBuffer.width() != frame.frameWidth ||
                frame.cameraBuffer.height() != frame.frameHeight)
                break;  // the capture changed its size meanwhile: the next frame takes it
            if (adjustments.filtreTemporel > 0)
                FiltreTemporel(&adjustments.filtreTemporel, frame.cameraBuffer.data(), frame.frameWidth,
                               frame.frameHeight, temporalWeight);
            fTraiterImage(frame.cameraBuffer.data());
            break;
        }
        default: break;  // undefined source: the output buffer keeps its content
    }

    if (source.modeSource == 2 || source.modeSource == 3) fMontrerActivite();

    if (timing)
        statusPanels[1]->setText(QStringLiteral("temps de traitement: ") + QString::number(chrono.elapsed()) +
                                 QStringLiteral(" µs"));

    if (collaborators_.statistics->isShown() && histo.histogram() != nullptr) {
        histo.compute(imageTraitee(frame), ov::frameRowStep(frame.frameWidth), 0, 0, frame.frameWidth,
                      frame.frameHeight);
        histo.computeStatistics();
        fRafraichirStatistiques();
    }
}

void TFMain::fTraiterImage(const std::uint8_t* sourceRows) {
    if (!frame.scenarioSeen) {
        frame.processedScenario = adjustments.iScenario;
        frame.scenarioSeen = true;
    }
    // The level goes back to 50 at the first frame processed in a new mode.
    if (adjustments.iScenario != frame.processedScenario) adjustments.param = 50;
    frame.processedScenario = adjustments.iScenario;

    if (sourceRows != nullptr && frame.outputBuffer) {
        const std::uint8_t* src = sourceRows;
        const int width = frame.frameWidth;
        const int height = frame.frameHeight;
        const int step = static_cast<int>(ov::frameRowStep(width));
        const int level = adjustments.param;
        std::uint8_t* output = frame.outputBuffer.get();
        const auto option = [&] {
            return optionTraitement(adjustments.iScenario, modeTraitement(settings, adjustments.iScenario),
                                    source.modeSource);
        };
        frame.processedInInput = false;
        switch (adjustments.iScenario) {
            case 0:
                // The acquired frame is the raw image: it stays in the input buffer.
                if (src == frame.inputBuffer.get())
                    frame.processedInInput = true;
                else
                    OvCopy(src, step, output, step, width, height);
                break;
            case 1: OvScNormal(src, step, output, step, width, height, option(), level); break;
            case 2: OvScSombre(src, step, output, step, width, height, option(), level); break;
            case 3: OvScContrasteLumiere(src, step, output, step, width, height, option(), level); break;
            case 4: OvScTexteImprime(src, step, output, step, width, height, option(), level); break;
            case 5: OvScTexteManuel(src, step, output, step, width, height, option(), level); break;
            default: {
                // A plug-in mode whose library has no processing function (or no entry) shows the
                // frame unprocessed, never the output of an earlier frame.
                const auto index = static_cast<std::size_t>(adjustments.iScenario - 6);
                if (adjustments.iScenario >= 6 && index < plugins.size() && plugins[index].function != nullptr)
                    plugins[index].function(src, step, output, step, width, height, -1, level);
                else
                    OvCopy(src, step, output, step, width, height);
                break;
            }
        }
    }
    frequencemetre.tick();
}

void TFMain::fAppliquerRendu() {
    const std::uint8_t* traitee = imageTraitee(frame);
    if (traitee == nullptr || frame.displayBitmap.width() != frame.frameWidth ||
        frame.displayBitmap.height() != frame.frameHeight)
        return;
    const std::int64_t step = frame.displayBitmap.rowStep();
    if (adjustments.faussesCouleurs == 1)
        renduFaussesCouleurs(traitee, frame.displayBitmap.bits(), step, frame.frameWidth, frame.frameHeight,
                             frame.renderTable.data(), couleurFond(settings), couleurTraits(settings));
    else if (adjustments.couleur == 1)
        renduCouleur(traitee, frame.displayBitmap.bits(), step, frame.frameWidth, frame.frameHeight,
                     frame.renderTable.data());
    else
        renduNoirBlanc(traitee, frame.displayBitmap.bits(), step, frame.frameWidth, frame.frameHeight,
                       frame.renderTable.data());
}

void TFMain::fConstruireTable() {
    construireTable(frame.renderTable.data(), adjustments.lumiere, adjustments.contraste, adjustments.inversion);
}

bool TFMain::fChangerTaille(std::int32_t width, std::int32_t height) {
    const std::int64_t size = tailleBuffer(width, height);
    if (size == 0) {
        fLibererBuffers();
        fAfficherErreur(processingBuffersMessage);
        return false;
    }

    frame.frameWidth = width;
    frame.frameHeight = height;
    view.zoom = 1.0f;
    view.roiHalfWidth = static_cast<std::int32_t>(frame.frameWidth / (2.0 * static_cast<double>(view.zoom)));
    view.roiHalfHeight = static_cast<std::int32_t>(frame.frameHeight / (2.0 * static_cast<double>(view.zoom)));
    view.roiCentreX = view.roiHalfWidth;
    view.roiCentreY = view.roiHalfHeight;

    fLibererBuffers();
    bool ok = fAllouerBuffers(size);
    ok = frame.sourceBitmap.setSize(frame.frameWidth, frame.frameHeight) && ok;
    ok = frame.displayBitmap.setSize(frame.frameWidth, frame.frameHeight) && ok;
    ok = frame.rotatedBitmap.setSize(frame.frameHeight, frame.frameWidth) && ok;
    if (!ok) {
        fLibererBuffers();
        fAfficherErreur(processingBuffersMessage);
    }
    return ok;
}

void TFMain::fTailleCaptureChangee() {
    int width = 0;
    int height = 0;
    {
        const auto hold = frame.cameraBuffer.acquire();
        width = frame.cameraBuffer.width();
        height = frame.cameraBuffer.height();
    }
    // Precondition: the camera buffer holds the announced size. A message that comes before
    // (or after a refused size) has nothing to take: the processing buffers stay, no error.
    if (width <= 0 || height <= 0) return;
    fChangerTaille(width, height);
    // The next camera frame seeds the temporal filter again.
    if (adjustments.filtreTemporel > 0) adjustments.filtreTemporel = 1;
}

void TFMain::fImageParDefaut() {
    frame.frameWidth = 720;
    frame.frameHeight = 576;
    bool ok = frame.sourceBitmap.setSize(frame.frameWidth, frame.frameHeight);
    frame.sourceBitmap.fill(0);
    ok = frame.displayBitmap.assign(frame.sourceBitmap) && ok;
    const int clientWidth =
        view.clientRect.right > view.clientRect.left ? view.clientRect.right - view.clientRect.left : width();
    const int clientHeight =
        view.clientRect.bottom > view.clientRect.top ? view.clientRect.bottom - view.clientRect.top : height();
    frame.backBuffer.setSize(clientWidth, clientHeight);
    frame.backBuffer.fill(0);
    view.zoom = 1.0f;
    view.roiHalfWidth = 360;
    view.roiHalfHeight = 288;
    view.roiCentreX = 360;
    view.roiCentreY = 288;
    view.roi = ov::Rect{0, 0, 720, 576};
    fLibererBuffers();
    // 577 rows of 2160 bytes.
    ok = fAllouerBuffers(tailleBuffer(frame.frameWidth, frame.frameHeight)) && ok;
    if (!ok) {
        fLibererBuffers();
        fAfficherErreur(processingBuffersMessage);
    }
}

bool TFMain::fAllouerBuffers(std::int64_t size) {
    frame.inputBuffer = allouerBuffer(size);
    frame.outputBuffer = allouerBuffer(size);
    frame.processedInInput = false;
    if (!frame.inputBuffer || !frame.outputBuffer) {
        fLibererBuffers();
        return false;
    }
    frame.processingBufferSize = size;
    return true;
}

void TFMain::fLibererBuffers() {
    frame.inputBuffer.reset();
    frame.outputBuffer.reset();
    frame.processedInInput = false;
    frame.processingBufferSize = 0;
}

bool TFMain::statusBarShown() const { return StatusBar1 != nullptr && !StatusBar1->isHidden(); }

void TFMain::fMontrerActivite() {
    if (windowTitle() == stoppedCaption) return;
    fDisplayMessage(activityTexts[activityCounter_ % 4], 0);
    ++activityCounter_;
}

// The network client's poll writes each new frame into the source bitmap, under the busy flag
// that the acquisition copy respects, and announces it with WM_APP+100.
void TFMain::fBrancherClientReseau() {
    collaborators_.network->SetSourceBitmap(frame.sourceBitmap, source.sourceBitmapBusy);
}

void TFMain::fCompterImageTraitee() { collaborators_.network->CountProcessedFrame(); }

void TFMain::fRafraichirStatistiques() { collaborators_.statistics->refresh(histo); }

namespace {

std::int32_t modeTraitement(const TOvSettings& settings, std::int32_t scenario) {
    return scenario >= 1 && scenario <= 5 ? settings.expert.processingOptions[scenario - 1] : 0;
}

std::uint32_t couleurFond(const TOvSettings& settings) { return settings.falseColours.background; }

std::uint32_t couleurTraits(const TOvSettings& settings) { return settings.falseColours.lines; }

bool modeEco(const TOvSettings& settings) { return settings.expert.ecoMode; }

}  // namespace
