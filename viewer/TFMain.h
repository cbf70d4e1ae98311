// The viewer's main window: owner of the program state, the frame buffers and bitmaps, the
// measuring objects and the frame pipeline.
#pragma once

#include "include/ov/rect.h"
#include "platform/bitmap/Bitmap24.h"
#include "viewer/display/composition.h"
#include "viewer/measure/JChrono.h"
#include "viewer/measure/JFrequencemetre.h"
#include "viewer/measure/JHisto.h"
#include "viewer/pipeline/CameraBuffer.h"
#include "viewer/pipeline/buffers.h"
#include "viewer/plugins/PluginEntry.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class PerformanceCounter;
class QLabel;
class QStatusBar;
class TOvSettings;

class TFMain : public QMainWindow {
    Q_OBJECT

public:
    // counter: the time source of the stopwatch and the frame-rate meter.
    explicit TFMain(TOvSettings& settings, const PerformanceCounter& counter, QWidget* parent = nullptr);
    explicit TFMain(TOvSettings& settings, QWidget* parent = nullptr);
    ~TFMain() override;

    // ---------------------------------------------------------------- State fields
    // Read and written on the main thread only.
    std::int32_t dragCentreX = 0; // drag anchor: region centre and mouse position at the press
    std::int32_t dragCentreY = 0;
    std::int32_t dragMouseX = 0;
    std::int32_t dragMouseY = 0;
    QString programFolder;
    QString imagePath;
    QString pdfPath;
    QString savedCaption = QStringLiteral("Ovelio");
    QStringList imageList;
    std::int32_t imageIndex = -1;
    std::int32_t pdfPage = 0;
    std::uint8_t couleur = 1;
    std::uint8_t faussesCouleurs = 0;
    std::uint8_t inversion = 0;
    std::int32_t filtreTemporel = 0; // 0 off, 1 restart, 2 running
    std::int32_t iScenario = 0;
    std::int32_t lastScenario = 5;
    ov::Rect roi;
    ov::Rect clientRect;
    std::int32_t roiCentreX = 0;
    std::int32_t roiCentreY = 0;
    std::int32_t roiHalfWidth = 0;
    std::int32_t roiHalfHeight = 0;
    std::uint8_t modeParam = 0; // 1 N, 2 Z, 3 L, 4 C, 5 R; 0 none
    std::int32_t lumiere = 0;
    std::int32_t lumiereStep = 10;
    float contraste = 1.0f;
    float contrasteFactor = 1.1f;
    std::int32_t panStep = 100;
    std::int32_t param = 50;
    std::int32_t paramStep = 5;
    float zoom = 1.0f;
    std::int32_t frameWidth = 720;
    std::int32_t frameHeight = 576;
    std::int32_t rotation = 0;
    std::int32_t modeWin = 0;
    std::uint8_t networkAvailable = 0;
    std::uint8_t cameraAvailable = 0;
    std::uint8_t modeSource = 0;   // 0 undefined, 1 image, 2 camera, 3 network
    std::uint8_t statusSource = 0; // 2 run request, 1 stop request
    std::uint8_t statusProg = 1;   // 0 idle, 1 starting, 2 closing, 3 processing a frame

    // Source bitmap busy flag: set while one party copies the source bitmap.
    std::uint8_t sourceBitmapBusy = 0;
    // On-mains flag, from the power status.
    std::uint8_t onMains = 1;

    TOvSettings& settings;

    // ---------------------------------------------------------------- Frame pipeline
    // Buffers and bitmaps. Rows bottom-up at the row step of frameWidth.
    TBitmap24 sourceBitmap;
    TBitmap24 displayBitmap;
    TBitmap24 rotatedBitmap;
    TBitmap24 backBuffer;
    CameraBuffer cameraBuffer;
    ByteBuffer inputBuffer;  // (frameHeight + 1) rows
    ByteBuffer outputBuffer; // (frameHeight + 1) rows
    std::int64_t processingBufferSize = 0;
    std::array<std::uint8_t, 256> renderTable{};

    // Processing mode of the last processed frame; taken from iScenario at the first one.
    std::int32_t processedScenario = 0;
    bool scenarioSeen = false;
    std::uint32_t activityCounter = 0;

    JChrono chrono;
    JFrequencemetre frequencemetre;
    JHisto histo;

    // Accepted plug-ins in load order; entry i serves processing mode i + 6.
    std::vector<PluginEntry> plugins;

    // Status bar with its four panels: painting time, processing time, frame rate, source kind.
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 4> statusPanels{};
    // The statistics window, once it exists.
    QWidget* statisticsWindow = nullptr;

    // WM_APP+100: one frame through acquisition, processing, rendering and painting; dropped
    // unless the program is idle.
    void fMessageImage();
    void fAcquerirImage();
    // source: the input buffer or the camera buffer, at the row step of frameWidth.
    void fTraiterImage(const std::uint8_t* source);
    void fAppliquerRendu();
    // False when the size is refused or the buffers cannot be had (the buffers then stay absent).
    bool fChangerTaille(std::int32_t width, std::int32_t height);
    // WM_APP+105: the camera buffer announces the capture size.
    void fTailleCaptureChangee();
    void fImageParDefaut();
    bool fAllouerBuffers(std::int64_t size);
    void fLibererBuffers();
    // Rendering table from lumiere, contraste and inversion.
    void fConstruireTable();

    // ---------------------------------------------------------------- Start-up, message hook and shutdown
    // Application-wide message hook: the application messages WM_APP+100 to +109, the arrow keys
    // (wParam the virtual key) and the power broadcast (wParam its event), before dispatch.
    void fApplicationMessage(int message, int wParam, bool shift, bool ctrl, bool& handled);
    void fDemarrer();           // WM_APP+107: the start-up sequence
    void fEtatAlimentation();   // the on-mains flag from the power status
    void fAppliquerControle();  // WM_APP+106: statistics window, status bar, network camera
    void fMenusCamera();        // camera items by the capture object's capability flags
    void fActiverMenus();       // image and processing items enabled
    // Destroy event of the window: runs the shutdown work once.
    void FormDestroy();
    // Shutdown work; returns the exit code. The settings object's owner deletes it afterwards.
    int fTerminer();
    // Key handler of the main window; the hook brings it the arrows with Shift and Ctrl.
    virtual void fFormKeyDown(int key, bool shift, bool ctrl);

    std::string powerSupplyRoot = "/sys/class/power_supply";
    bool pdfAvailable = false;  // the image converter can be started
    int exitCode = 1;
    bool terminated = false;
    QObject* messageHook = nullptr;
    QObject* powerWatcher = nullptr;

private:
    void fRestaurerReglages();     // construction: initial values and held adjustments
    void fTerminerConstruction();  // construction: lists, plug-ins, hook, probe, start-up message
    void fPreparerDocuments();     // first launch: the image folder in the Documents folder
    void fPeindre();
    QAction* fMenu(const char* name) const;
    // Places of parts still to come; each does nothing yet.
    void fRemplirListeImages();
    void fChargerPlugins();
    void fDechargerPlugins();
    bool fSonderConvertisseur();
    void fListerSallesReseau();
    void fListerCameras();
    void fChoisirCameraReseauSauvee();
    void fDemarrerServeurCommandes();
    void fDemarrerCameraReseau();
    void fArreterSourceReseau();
    bool fFlagsCapture(int& flags) const;
    void fArreterCapture();
    void fLibererCapture();
    void fMemoriserPeripherique();

public:

    // ---------------------------------------------------------------- Display: zoom, rotation, panning, painting
    void fAfficherImage();
    void fAfficherImageTournee();
    // Region of interest for a displayed frame of width x height, clamped into it.
    void fCalculerRoi(std::int32_t width, std::int32_t height);
    // Events of the client area and of the window.
    void fFormPaint();
    void fFormResize();
    void fFormShow();
    void fPleinEcran();
    void fFormMouseDown(Qt::MouseButton button, int x, int y);
    void fFormMouseMove(Qt::MouseButtons buttons, int x, int y);
    void fFormMouseUp();
    void FormCloseQuery();
    // kind 1: a message for the user, four seconds on the on-screen label (or in the caption
    // when messages are hidden); any other kind: a status text for the caption.
    void fDisplayMessage(const QString& text, int kind);
    void fTimer1Timer();
    // The navigator follows the region: after a resize, on a press and on every drag move.
    virtual void fMajNavigateur();

    // The library's resize as the display calls it; a test may put an observer in its place.
    ovdisplay::FonctionResize fonctionResize = nullptr;
    class QTimer* Timer1 = nullptr;    // 4000 ms, hides the on-screen label
    class TZoneImage* zoneImage = nullptr;  // the client area, where the picture is painted

private:
    // Region, back buffer and screen pixels from the displayed frame; false when there is
    // nothing to paint (an empty client area or frame).
    bool fComposerImage(const TBitmap24& frame);
    bool fComposerImageCourante();
    // The client area in the screen's pixels, and the back buffer and screen picture of that size.
    QSize fTailleClient() const;
    bool fAjusterTampons();
    void fPanneauxAffichage();
    void fStockerGeometrie();
    // Client area, resize function and label timer; before the buffers are first sized.
    void fPreparerAffichage();

protected:
    // Message box of the pipeline's failures; tests replace it.
    virtual void fAfficherErreur(const QString& text);

private:
    // Call sites of parts that are not in the program yet.
    void fCompterImageTraitee();     // the network client counts processed frames
    void fRafraichirStatistiques();  // the statistics window shows the histogram
    void fMontrerActivite();
    bool statusBarShown() const;
};
