// The frame pipeline: acquisition, processing and rendering of one frame, and the frame
// geometry with its buffers.
#include "viewer/TFMain.h"

#include "include/ov/frame.h"

#include "enhance/ovdll.h"
#include "viewer/pipeline/frame_copy.h"
#include "viewer/pipeline/rendu.h"
#include "viewer/pipeline/scenario.h"
#include "viewer/settings/OvSettings.h"

#include <QCoreApplication>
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

// statusProg goes back to idle when the frame ends, by return or by exception, unless the
// program started closing meanwhile.
class ProcessingState {
public:
    explicit ProcessingState(std::uint8_t& status)
        : status_(status)
    {
        status_ = 3;
    }
    ~ProcessingState()
    {
        if (status_ != 2)
            status_ = 0;
    }
    ProcessingState(const ProcessingState&) = delete;
    ProcessingState& operator=(const ProcessingState&) = delete;

private:
    std::uint8_t& status_;
};

} // namespace

void TFMain::fMessageImage()
{
    if (statusProg != 0)
        return;
    ProcessingState processing(statusProg);
    fAcquerirImage();
    if (statusProg == 2)
        return;
    fAppliquerRendu();
    fPeindre();
    if (onMains == 0 && modeEco(settings))
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    fCompterImageTraitee();
}

void TFMain::fAcquerirImage()
{
    // Pending messages run now; frame messages among them are dropped (statusProg is 3).
    QCoreApplication::processEvents();
    if (statusProg == 2)
        return;

    if ((modeSource == 1 || modeSource == 3) && !sourceBitmap.empty()
        && (sourceBitmap.width() != frameWidth || sourceBitmap.height() != frameHeight))
        fChangerTaille(sourceBitmap.width(), sourceBitmap.height());

    // Without buffers nothing is acquired until a size change allocates them.
    if (!inputBuffer || !outputBuffer)
        return;

    const bool timing = statusBarShown();
    if (timing)
        chrono.start();

    switch (modeSource) {
    case 1:
    case 3:
        if (!sourceBitmapBusy && sourceBitmap.width() == frameWidth && sourceBitmap.height() == frameHeight) {
            sourceBitmapBusy = 1;
            copierRegion(sourceBitmap.bits(), inputBuffer.get(), sourceBitmap.rowStep(), 0, 0, frameWidth,
                         frameHeight);
            sourceBitmapBusy = 0;
        }
        fTraiterImage(inputBuffer.get());
        break;
    case 2: {
        int width = 0;
        int height = 0;
        {
            const auto look = cameraBuffer.acquire();
            if (cameraBuffer.data() != nullptr) {
                width = cameraBuffer.width();
                height = cameraBuffer.height();
            }
        }
        if (width <= 0 || height <= 0)
            break; // no camera frame yet
        if (width != frameWidth || height != frameHeight) {
            // A size the capture never announced: take the buffer's, never read past it. Adopted
            // without the lock: its failure message runs a nested event loop, where a capture-size
            // message or a snapshot takes the lock again.
            if (!fChangerTaille(width, height))
                break;
            if (filtreTemporel > 0)
                filtreTemporel = 1;
        }
        const auto hold = cameraBuffer.acquire();
        if (cameraBuffer.data() == nullptr || cameraBuffer.width() != frameWidth
            || cameraBuffer.height() != frameHeight)
            break; // the capture changed its size meanwhile: the next frame takes it
        if (filtreTemporel > 0)
            FiltreTemporel(&filtreTemporel, cameraBuffer.data(), frameWidth, frameHeight, temporalWeight);
        fTraiterImage(cameraBuffer.data());
        break;
    }
    default:
        break; // undefined source: the output buffer keeps its content
    }

    if (modeSource == 2 || modeSource == 3)
        fMontrerActivite();

    if (timing)
        statusPanels[1]->setText(QStringLiteral("temps de traitement: ") + QString::number(chrono.elapsed())
                                 + QStringLiteral(" µs"));

    if (statisticsWindow != nullptr && statisticsWindow->isVisible() && histo.histogram() != nullptr) {
        histo.compute(outputBuffer.get(), ov::frameRowStep(frameWidth), 0, 0, frameWidth, frameHeight);
        histo.computeStatistics();
        fRafraichirStatistiques();
    }
}

void TFMain::fTraiterImage(const std::uint8_t* source)
{
    if (!scenarioSeen) {
        processedScenario = iScenario;
        scenarioSeen = true;
    }
    // The level goes back to 50 at the first frame processed in a new mode.
    if (iScenario != processedScenario)
        param = 50;
    processedScenario = iScenario;

    if (source != nullptr && outputBuffer) {
        const int step = static_cast<int>(ov::frameRowStep(frameWidth));
        std::uint8_t* output = outputBuffer.get();
        const auto option = [&] { return optionTraitement(iScenario, modeTraitement(settings, iScenario), modeSource); };
        switch (iScenario) {
        case 0:
            OvCopy(source, step, output, step, frameWidth, frameHeight);
            break;
        case 1:
            OvScNormal(source, step, output, step, frameWidth, frameHeight, option(), param);
            break;
        case 2:
            OvScSombre(source, step, output, step, frameWidth, frameHeight, option(), param);
            break;
        case 3:
            OvScContrasteLumiere(source, step, output, step, frameWidth, frameHeight, option(), param);
            break;
        case 4:
            OvScTexteImprime(source, step, output, step, frameWidth, frameHeight, option(), param);
            break;
        case 5:
            OvScTexteManuel(source, step, output, step, frameWidth, frameHeight, option(), param);
            break;
        default:
            if (iScenario >= 6) {
                const auto index = static_cast<std::size_t>(iScenario - 6);
                // An index outside the list counts as an entry without a processing function.
                if (index < plugins.size() && plugins[index].function != nullptr)
                    plugins[index].function(source, step, output, step, frameWidth, frameHeight, -1, param);
            }
            break;
        }
    }
    frequencemetre.tick();
}

void TFMain::fAppliquerRendu()
{
    if (!outputBuffer || displayBitmap.width() != frameWidth || displayBitmap.height() != frameHeight)
        return;
    const std::int64_t step = displayBitmap.rowStep();
    if (faussesCouleurs == 1)
        renduFaussesCouleurs(outputBuffer.get(), displayBitmap.bits(), step, frameWidth, frameHeight,
                             renderTable.data(), couleurFond(settings), couleurTraits(settings));
    else if (couleur == 1)
        renduCouleur(outputBuffer.get(), displayBitmap.bits(), step, frameWidth, frameHeight, renderTable.data());
    else
        renduNoirBlanc(outputBuffer.get(), displayBitmap.bits(), step, frameWidth, frameHeight, renderTable.data());
}

void TFMain::fConstruireTable()
{
    construireTable(renderTable.data(), lumiere, contraste, inversion);
}

bool TFMain::fChangerTaille(std::int32_t width, std::int32_t height)
{
    const std::int64_t size = tailleBuffer(width, height);
    if (size == 0) {
        fLibererBuffers();
        fAfficherErreur(processingBuffersMessage);
        return false;
    }

    frameWidth = width;
    frameHeight = height;
    zoom = 1.0f;
    roiHalfWidth = static_cast<std::int32_t>(frameWidth / (2.0 * static_cast<double>(zoom)));
    roiHalfHeight = static_cast<std::int32_t>(frameHeight / (2.0 * static_cast<double>(zoom)));
    roiCentreX = roiHalfWidth;
    roiCentreY = roiHalfHeight;

    fLibererBuffers();
    bool ok = fAllouerBuffers(size);
    ok = sourceBitmap.setSize(frameWidth, frameHeight) && ok;
    ok = displayBitmap.setSize(frameWidth, frameHeight) && ok;
    ok = rotatedBitmap.setSize(frameHeight, frameWidth) && ok;
    if (!ok) {
        fLibererBuffers();
        fAfficherErreur(processingBuffersMessage);
    }
    return ok;
}

void TFMain::fTailleCaptureChangee()
{
    int width = 0;
    int height = 0;
    {
        const auto hold = cameraBuffer.acquire();
        width = cameraBuffer.width();
        height = cameraBuffer.height();
    }
    fChangerTaille(width, height);
    // The next camera frame seeds the temporal filter again.
    if (filtreTemporel > 0)
        filtreTemporel = 1;
}

void TFMain::fImageParDefaut()
{
    frameWidth = 720;
    frameHeight = 576;
    bool ok = sourceBitmap.setSize(frameWidth, frameHeight);
    sourceBitmap.fill(0);
    ok = displayBitmap.assign(sourceBitmap) && ok;
    const int clientWidth = clientRect.right > clientRect.left ? clientRect.right - clientRect.left : width();
    const int clientHeight = clientRect.bottom > clientRect.top ? clientRect.bottom - clientRect.top : height();
    backBuffer.setSize(clientWidth, clientHeight);
    backBuffer.fill(0);
    zoom = 1.0f;
    roiHalfWidth = 360;
    roiHalfHeight = 288;
    roiCentreX = 360;
    roiCentreY = 288;
    roi = ov::Rect{0, 0, 720, 576};
    fLibererBuffers();
    // 577 rows of 2160 bytes.
    ok = fAllouerBuffers(tailleBuffer(frameWidth, frameHeight)) && ok;
    if (!ok) {
        fLibererBuffers();
        fAfficherErreur(processingBuffersMessage);
    }
}

bool TFMain::fAllouerBuffers(std::int64_t size)
{
    inputBuffer = allouerBuffer(size);
    outputBuffer = allouerBuffer(size);
    if (!inputBuffer || !outputBuffer) {
        fLibererBuffers();
        return false;
    }
    processingBufferSize = size;
    return true;
}

void TFMain::fLibererBuffers()
{
    inputBuffer.reset();
    outputBuffer.reset();
    processingBufferSize = 0;
}

bool TFMain::statusBarShown() const
{
    return StatusBar1 != nullptr && !StatusBar1->isHidden();
}

void TFMain::fMontrerActivite()
{
    if (windowTitle() == stoppedCaption)
        return;
    fDisplayMessage(activityTexts[activityCounter % 4], 0);
    ++activityCounter;
}

void TFMain::fCompterImageTraitee()
{
    // The network client is not part of the program yet; it counts processed frames here.
}

void TFMain::fRafraichirStatistiques()
{
    // The statistics window is not part of the program yet; it shows the histogram from here.
}

namespace {

std::int32_t modeTraitement(const TOvSettings& settings, std::int32_t scenario)
{
    return scenario >= 1 && scenario <= 5 ? settings.expert.processingOptions[scenario - 1] : 0;
}

std::uint32_t couleurFond(const TOvSettings& settings) { return settings.falseColours.background; }

std::uint32_t couleurTraits(const TOvSettings& settings) { return settings.falseColours.lines; }

bool modeEco(const TOvSettings& settings) { return settings.expert.ecoMode; }

} // namespace
