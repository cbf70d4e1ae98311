// The viewer's main window: owner of the program state, the frame buffers and bitmaps, the
// measuring objects and the frame pipeline, and of its collaborators (network client, capture
// object, plug-in host, command server, statistics window, navigator, on-screen label). Its
// handlers are split by concern over TFMain_<concern>.cpp.
#pragma once

#include "platform/bitmap/Bitmap24.h"
#include "viewer/display/composition.h"
#include "viewer/mainwindow/collaborators.h"
#include "viewer/mainwindow/main_menu.h"
#include "viewer/mainwindow/main_state.h"
#include "viewer/measure/JChrono.h"
#include "viewer/measure/JFrequencemetre.h"
#include "viewer/measure/JHisto.h"
#include "viewer/network/Rooms.h"
#include "viewer/pluginhost/PluginEntry.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class PerformanceCounter;
class QAction;
class QLabel;
class QStatusBar;
class QTimer;
class TOvSettings;
class TZoneImage;

class TFMain : public QMainWindow {
    Q_OBJECT

public:
    // counter: the time source of the stopwatch and the frame-rate meter. Without collaborators
    // the window takes the empty ones.
    TFMain(TOvSettings& settings, const PerformanceCounter& counter, MainWindowCollaborators collaborators,
           QWidget* parent = nullptr);
    TFMain(TOvSettings& settings, const PerformanceCounter& counter, QWidget* parent = nullptr);
    explicit TFMain(TOvSettings& settings, QWidget* parent = nullptr);
    ~TFMain() override;

    // ---------------------------------------------------------------- State, by concern
    Adjustments adjustments;
    ViewRegion view;
    SourceState source;
    FrameBuffers frame;
    FileBrowsing files;
    // The rooms of the "Camera" menu, the current room and the active alias.
    RoomState rooms;

    TOvSettings& settings;
    QString programFolder;
    QString savedCaption = QStringLiteral("Ovelio");
    std::string powerSupplyRoot = "/sys/class/power_supply";
    bool pdfAvailable = false;  // the image converter can be started
    int exitCode = 1;
    bool terminated = false;

    JChrono chrono;
    JFrequencemetre frequencemetre;
    JHisto histo;

    // Accepted plug-ins in load order; entry i serves processing mode i + 6.
    std::vector<PluginEntry> plugins;

    MainMenu menus;
    // Status bar with its four panels: painting time, processing time, frame rate, source kind.
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 4> statusPanels{};
    QTimer* Timer1 = nullptr;         // 4000 ms, hides the on-screen label
    TZoneImage* zoneImage = nullptr;  // the client area, where the picture is painted
    // The library's resize as the display calls it; a test may put an observer in its place.
    ovdisplay::FonctionResize fonctionResize = nullptr;

    MainWindowCollaborators& collaborators() { return collaborators_; }
    // Takes the on-screen label in place of the one it had.
    void setLabel(std::unique_ptr<OnScreenLabel> label);

    // ---------------------------------------------------------------- Frame pipeline (TFMain_pipeline.cpp)
    // WM_APP+100: one frame through acquisition, processing, rendering and painting; dropped
    // unless the program is idle.
    void fMessageImage();
    void fAcquerirImage();
    // source: the input buffer or the camera buffer, at the row step of frameWidth.
    void fTraiterImage(const std::uint8_t* sourceRows);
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
    // (TFMain_lifecycle.cpp) Application-wide message hook: the application messages WM_APP+100 to +109, the arrow keys
    // (wParam the virtual key) and the power broadcast (wParam its event), before dispatch.
    void fApplicationMessage(int message, int wParam, bool shift, bool ctrl, bool& handled);
    void fDemarrer();           // WM_APP+107: the start-up sequence
    void fEtatAlimentation();   // the on-mains flag from the power status
    void fAppliquerControle();  // WM_APP+106: statistics window, status bar, network camera
    // Destroy event of the window: runs the shutdown work once.
    void FormDestroy();
    // Shutdown work; returns the exit code. The settings object's owner deletes it afterwards.
    int fTerminer();

    // ---------------------------------------------------------------- Menus (TFMain_menus.cpp)
    void fMenusCamera();   // camera items by the capture object's capability flags
    void fActiverMenus();  // image and processing items enabled
    // Menu commands; each takes the clicked item. Those whose work has not come yet do nothing.
    void fSmQuitterClick(QAction* item);
    void fSmNotesClick(QAction* item);
    void fSmCouleurClick(QAction* item);
    void fSmInversionClick(QAction* item);
    void fSmFaussesCouleursClick(QAction* item);
    void fSmStabiliteImageClick(QAction* item);
    void fTraitement(QAction* item);
    void fSmReinitialiserClick(QAction* item);
    void fSmPrFaussesCouleursClick(QAction* item);
    void fSmPrImagesClick(QAction* item);
    void fSmPrAffichageClick(QAction* item);
    void fSmPrNavigateurClick(QAction* item);
    void fSmPrNotesClick(QAction* item);
    void fSmPrExpertClick(QAction* item);
    void fSmAideClick(QAction* item);
    void fSmAideDuroziClick(QAction* item);
    void fRaccourcisClick(QAction* item);
    void fSmLicenceClick(QAction* item);
    void fInfoSysteme(QAction* item);
    void fSmAProposClick(QAction* item);

    // ---------------------------------------------------------------- File commands (TFMain_files.cpp)
    void fEnregistrerImageClick(QAction* item);
    void fSmSauverSousClick(QAction* item);
    void fChargerImage(QAction* item);
    void fSmSupprimerImageClick(QAction* item);
    void fSmOuvrirPDF(QAction* item);

    // ---------------------------------------------------------------- Source commands (TFMain_sources.cpp)
    // Whether a source kind runs: 2 running, 1 stopped, 0 for a kind that cannot run (0 and 1).
    std::uint8_t fEtatSource(std::uint8_t kind) const;
    // Runs (request 2) or stops (1 or 0) the source of `kind`, with its caption, label and "Play"
    // texts; false when nothing was done or the start failed.
    bool fMarcheArretSource(std::uint8_t kind, std::uint8_t request);
    // Selects and starts the source of `kind` (3 network: camera row `index`, 0 to 3); on
    // failure the previous kind stays current, stopped.
    bool fChoisirSource(std::uint8_t kind, int index);
    void fSmCameraClick(QAction* item);
    void fSmSourceDuroziClick(QAction* item);
    void fSmReglagesCameraClick(QAction* item);
    void fSmFormatVideoClick(QAction* item);
    void smCrossBarClick(QAction* item);
    void fReInitSources(QAction* item);
    void fSmDiagnosticClick(QAction* item);

    // ---------------------------------------------------------------- Keyboard (TFMain_keyboard.cpp)
    // Key handler of the main window; the hook brings it the arrows with Shift and Ctrl.
    virtual void fFormKeyDown(int key, bool shift, bool ctrl);
    // Adjustment and window-size items of the menus.
    void smWindowSizeClick(QAction* item);
    void smZoomClick(QAction* item);
    void smLumiereClick(QAction* item);
    void smContrasteClick(QAction* item);
    void smReglageCourantClick(QAction* item);
    void smTournerClick(QAction* item);

    // ---------------------------------------------------------------- Display (TFMain_display.cpp)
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

protected:
    // Message box of the pipeline's failures; tests replace it.
    virtual void fAfficherErreur(const QString& text);

private:
    // Menus (TFMain_menus.cpp): every item of the tree to its handler.
    void fConnecterMenus();

    // Construction (TFMain_lifecycle.cpp).
    void fRestaurerReglages();     // initial values and held adjustments
    void fTerminerConstruction();  // lists, plug-ins, hook, probe, start-up message
    void fPeindre();

    // Files (TFMain_files.cpp).
    void fPreparerDocuments();    // first launch: the image folder in the Documents folder
    void fRemplirListeImages();   // image list of the reading folder
    bool fSonderConvertisseur();  // image converter probe

    // Sources (TFMain_sources.cpp).
    void fChargerPlugins();
    void fDechargerPlugins();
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

    // Display (TFMain_display.cpp).
    // Region, back buffer and screen pixels from the displayed frame; false when there is
    // nothing to paint (an empty client area or frame).
    bool fComposerImage(const TBitmap24& displayed);
    bool fComposerImageCourante();
    // The client area in the screen's pixels, and the back buffer and screen picture of that size.
    QSize fTailleClient() const;
    bool fAjusterTampons();
    void fPanneauxAffichage();
    void fStockerGeometrie();
    // Client area, resize function and label timer; before the buffers are first sized.
    void fPreparerAffichage();

    // Pipeline (TFMain_pipeline.cpp).
    void fBrancherClientReseau();    // the network client's poll fills the source bitmap
    void fCompterImageTraitee();     // the network client counts processed frames
    void fRafraichirStatistiques();  // the statistics window shows the histogram
    void fMontrerActivite();
    bool statusBarShown() const;

    MainWindowCollaborators collaborators_;
    QObject* messageHook_ = nullptr;
    QObject* powerWatcher_ = nullptr;
    std::uint32_t activityCounter_ = 0;
};
