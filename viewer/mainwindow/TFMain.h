// The viewer's main window: owner of the program state, the frame buffers and bitmaps, the
// measuring objects and the frame pipeline, and of its collaborators (network client, capture
// object, plug-in host, command server, statistics window, navigator, on-screen label), and the
// target of the remote commands. Its handlers are split by concern over TFMain_<concern>.cpp.
#pragma once

#include "platform/bitmap/Bitmap24.h"
#include "viewer/display/composition.h"
#include "viewer/files/atomic_file.h"
#include "viewer/mainwindow/collaborators.h"
#include "viewer/mainwindow/main_menu.h"
#include "viewer/mainwindow/main_state.h"
#include "viewer/measure/JChrono.h"
#include "viewer/measure/JFrequencemetre.h"
#include "viewer/measure/JHisto.h"
#include "viewer/network/Rooms.h"
#include "viewer/pluginhost/PluginEntry.h"
#include "viewer/remote/RemoteTarget.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PerformanceCounter;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class TOvSettings;
class TZoneImage;

class TFMain : public QMainWindow, public RemoteTarget {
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

    TOvSettings& settings;
    QString programFolder;
    QString savedCaption = QStringLiteral("Ovelio");
    std::string powerSupplyRoot = "/sys/class/power_supply";
    bool pdfAvailable = false;  // the image converter can be started
    int exitCode = 1;
    bool terminated = false;
    // True once the program has been asked to end (a termination signal): the waits of the file
    // commands for the page count and the converter then give up. The program entry sets it.
    std::function<bool()> endRequested;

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
    // Takes the navigator in place of the one it had; it lies over the client area, so it is
    // made once the window is.
    void setNavigator(std::unique_ptr<Navigator> navigator);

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
    // WM_APP+105: the camera buffer announces the capture size. Precondition: the buffer holds
    // a size; a message that comes before it does is ignored (buffers kept, no error shown).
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
    // Writes the run's settings now as a close and the shutdown would (window geometry, held
    // adjustments, the file) while the program goes on: the desktop session asks for it before
    // it ends, and may end the process without a shutdown.
    void fSauverReglages();

    // The captions and the tick of the held adjustments ("Natural", "Colour", "Positive", image
    // stability). Precondition: the menu tree exists; it is called once the adjustments are
    // restored and once the tree is built, so either order ends with the right captions, and
    // items not built yet are skipped.
    void fRestaurerLibelles();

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

    // Rooms of the "Camera" menu: listed once at start-up, then chosen by their entries.
    RoomState rooms;
    void fListerSalles();
    void fSalleClick(QAction* entry);
    // 0 when the room file was read into the network camera table, 1 when it cannot be opened.
    int fLireSalle(const std::string& path);
    void fMajCamerasDurozi();
    // The program folder as the file system spells it, with its trailing '/'.
    std::string fDossierProgramme() const;

    // ---------------------------------------------------------------- File commands (TFMain_files.cpp)
    // "Save Image" (also the remote "save"): a snapshot under the name prefix and the time.
    void fEnregistrerImageClick(QAction* item);
    // The same; a snapshot not written is told on the label. True when it was written.
    bool fEnregistrerImage();
    void fSmSauverSousClick(QAction* item);  // "Save Image under..."
    void fChargerImage(QAction* item);       // "Open Image (jpg, bmp)"
    void fSmSupprimerImageClick(QAction* item);
    void fSmOuvrirPDF(QAction* item);  // "Open (PDF, image ...)"
    // The previous and next picture of the image list, wrapping around at both ends.
    void fImagePrecedenteClick();
    void fImageSuivanteClick();
    // Backspace and Space: the previous or next page of the open document while the document
    // is paged, else the previous or next picture of the image list.
    virtual void fPagePrecedente();
    virtual void fPageSuivante();
    // The image loader: a JPEG or bitmap file by its extension, any other file as a document
    // page. False when nothing new is shown; it reports nothing itself.
    bool fChargerFichier(const std::string& path);
    // Opens a document and shows its first page; shows the page files.pdfPage of the open
    // document. False when the page could not be shown.
    bool fOuvrirDocument(const std::string& path);
    bool fAfficherPage();
    // Writes the raw or the processed picture to `base` with the extension of the chosen
    // format, then beeps and makes the PDF copy when asked. Empty when nothing was written.
    std::string fSauverImage(const std::string& base, ovfiles::AtomicFile::Existing existing);
    // The snapshot of "Save Image" in the save folder: its path, empty when nothing was written.
    std::string fPrendreCliche();
    // The names of the pictures of `folder`, sorted for browsing.
    void fListeFichiers(const std::string& folder, std::vector<std::string>& list);

    // ---------------------------------------------------------------- Source selection (TFMain_sources.cpp,
    // TFMain_capture.cpp) Kinds: 0 undefined, 1 image, 2 local camera, 3 network camera.
    // 2 running, 1 stopped, 0 for a kind that cannot run.
    std::int32_t fEtatSource(int kind);
    // request 2 runs the source, 1 or 0 stops it; true when done.
    bool fMarcheArretSource(int kind, int request);
    // index: the device index (kind 2) or the network camera 0 to 3 (kind 3); true when it runs.
    bool fChoisirSource(int kind, int index);
    void fSmCameraClick(QAction* item);
    void fSourceMenuItemsClick(QAction* item);  // a local device entry of the "Camera" menu
    void fSmSourceDuroziClick(QAction* item);
    void fSmReglagesCameraClick(QAction* item);
    void fSmFormatVideoClick(QAction* item);
    void smCrossBarClick(QAction* item);
    void fReInitSources(QAction* item);
    void fSmDiagnosticClick(QAction* item);

    // ---------------------------------------------------------------- Keyboard (TFMain_keyboard.cpp)
    // The modifier keys held with a key.
    struct Modifiers {
        bool shift = false;
        bool alt = false;
        bool ctrl = false;
    };
    // The key handler; key is a virtual key ("platform/qt/virtual_keys.h"). Four roads lead here:
    // the window's own key presses (keyPressEvent), the hook's arrows (Shift and Ctrl only), the
    // adjustment items of the menus (their letter, no modifier) and the remote commands' arrows
    // (fToucheDistante).
    virtual void fFormKeyDown(int key, Modifiers modifiers);
    // Entry of the remote commands "left", "up" and "down", on the main thread: the arrow with no
    // modifier. Any other key is refused (false) and does nothing.
    bool fToucheDistante(int key);
    // Window-size mode: F5 steps it, the refresh sets the window's bounds for it.
    void smWindowSizeClick(QAction* item);
    void smWindowSizeRefresh();
    // Adjustment items of the menus: the plain keys Z, L, C, R and T.
    void smZoomClick(QAction* item);
    void smLumiereClick(QAction* item);
    void smContrasteClick(QAction* item);
    void smReglageCourantClick(QAction* item);
    void smTournerClick(QAction* item);
    // The check functions of the menus are in "viewer/mainwindow/menu_checks.h".
    // Start-up check of the processing mode against the Processings menu.
    void fVerifierTraitement();

    // F8 in a plug-in mode: the current plug-in's dialog.
    virtual void fDialoguePlugin();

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

    // ---------------------------------------------------------------- Remote commands (TFMain_remote.cpp)
    // What the remote-command server asks of the window, always on the main thread.
    RemoteStatus remoteStatus() override;
    void remoteQuit() override;
    bool remoteDisplay(const QString& path) override;
    void remotePause() override;
    bool remoteSave() override;
    void remoteReinit() override;
    void remoteMessage(const QString& text) override;
    void remoteArrowKey(int virtualKey) override;
    void remoteSetZoom(float zoom) override;
    QWidget* remoteKeyboardWindow() override;

protected:
    // Message box of the pipeline's failures; tests replace it.
    virtual void fAfficherErreur(const QString& text);
    // Dialogs and the beep of the file commands; tests replace them. `filter` in the file
    // dialogs' form ("Fichier image (*.jpg *.bmp)"); empty for none. An empty path: no file.
    virtual QString fDemanderFichierOuvert(const QString& folder, const QString& filter);
    virtual QString fDemanderFichierSauve(const QString& folder, const QString& filter);
    virtual bool fConfirmer(const QString& question);  // Yes and No; true for Yes
    virtual void fBip();

    // Menus (TFMain_menus.cpp); tests replace these.
    // The text-processor choice: the chosen program's path, or empty when cancelled.
    virtual QString fChoisirProgramme();
    // The plain message box of the system information and of a help page that cannot be shown.
    virtual void fMontrerMessage(const QString& text);
    // Hands a file to the desktop's program for it (the browser for a help page); false when
    // the desktop has none.
    virtual bool fOuvrirAvecLeBureau(const QString& path);
    // Message box of source selection (the diagnosis, a media framework that cannot be used);
    // tests replace it.
    virtual void fAfficherMessage(const QString& text);
    // Keyboard: the window's key presses.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The settings object's dialog hooks of this window, removed (TFMain.cpp).
    void fLacherDialogues();

    // Menus (TFMain_menus.cpp): every item of the tree to its handler.
    void fConnecterMenus();
    // The settings object's dialog hooks, owned by this window.
    void fInstallerDialogues();
    // Opens a page of the program folder in the desktop's browser; tells where the page is when
    // no browser can show it.
    void fOuvrirPage(const QString& subFolder, const QString& page);

    // Construction and shutdown (TFMain_lifecycle.cpp).
    void fRestaurerReglages();     // initial values and held adjustments
    void fMemoriserReglages();     // the held adjustments into the settings, when they are held
    void fTerminerConstruction();  // lists, plug-ins, hook, probe, start-up message
    void fPeindre();

    // Files (TFMain_files.cpp).
    void fPreparerDocuments();    // first launch: the image folder in the Documents folder
    void fRemplirListeImages();   // image list of the reading folder
    bool fSonderConvertisseur();  // image converter probe
    // Stops the camera or network source before a still picture takes its place.
    void fArreterSourceCourante();
    // The picture at the image index of the list, when the index lies within it.
    void fChargerImageIndex();
    // The page display steps after a converter run: the page into the source bitmap.
    bool fMontrerPage(TBitmap24& page, bool loaded);
    // A picture of the file system in the source and display bitmaps, with its caption. The
    // picture is taken over as the source bitmap: `picture` is left empty.
    bool fMontrerImageFixe(TBitmap24& picture, const QString& caption);
    // The network poll fills the source bitmap under its busy flag while pending events run, and
    // a dialog opened then runs its own event loop under it: a picture, a page or a document asked
    // for meanwhile would be read, then lost. Each such command asks here first, before anything
    // changes (the source, the list, the paging); when the bitmap is busy the user is told on the
    // label and the command does nothing.
    bool sourceBitmapFree();


    // Sources (TFMain_sources.cpp).
    void fChargerPlugins();
    void fDechargerPlugins();
    void fListerSallesReseau();
    void fChoisirCameraReseauSauvee();
    void fDemarrerServeurCommandes();
    void fDemarrerCameraReseau();
    void fArreterSourceReseau();
    // Network camera: the network client's rows of source selection.
    std::int32_t fEtatReseau();
    bool fMarcheArretReseau(int request);
    bool fChoisirReseau(int index);

    // Local camera (TFMain_capture.cpp).
    void fListerCameras();  // a new capture object and the device entries of the "Camera" menu
    std::int32_t fEtatCamera();
    bool fMarcheArretCamera(int request);
    bool fChoisirCamera(int index);
    void fCocherPeripherique(int index);  // the device entry of that index alone is checked
    bool fFlagsCapture(int& flags) const;
    void fArreterCapture();
    void fLibererCapture();
    void fMemoriserPeripherique();

    // Keyboard (TFMain_keyboard.cpp).
    QString fTexteNiveau() const;  // the level text: built-in "réglage  " or the plug-in's label
    void fAjustement(int key, Modifiers modifiers, QString& text);  // the arrows on the adjustment
    void fChangerTraitement(std::int32_t scenario);                 // F6, F7: mode and check mark
    // Shift with a digit key of the main block, matched by the key's place: the Processings
    // entry of that short-cut. False when no entry takes it.
    bool fRaccourciTraitement(const QKeyEvent& event);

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
