// The main window's start-up, its application-wide message hook and its shutdown work.
#include "viewer/TFMain.h"

#include "include/ov/app_messages.h"
#include "platform/paths/documents_folder.h"
#include "platform/paths/program_folder.h"
#include "platform/power/power_status.h"
#include "platform/qt/app_messages.h"
#include "platform/qt/message_hook.h"
#include "platform/qt/power_watcher.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/startup/StartupRules.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <system_error>

// ---------------------------------------------------------------- Construction

void TFMain::fRestaurerReglages() {
    setMinimumSize(250, 200);
    resize(640, 480);
    programFolder = QString::fromStdString(platform::ProgramFolder());
    statusProg = 1;
    statusSource = 0;
    rotation = 0;
    if (!settings.expert.holdAdjustments) return;
    const OvHeldAdjustments& held = settings.held;
    rotation = held.rotation;
    modeWin = held.windowSizeMode;
    lumiere = held.brightness;
    contraste = held.contrast;
    param = held.level;
    faussesCouleurs = held.falseColours ? 1 : 0;
    couleur = held.colour ? 1 : 0;
    inversion = held.negative ? 1 : 0;
    iScenario = held.processingMode;
    // The captions name what each item switches to.
    if (faussesCouleurs == 1)
        if (QAction* item = fMenu("smFaussesCouleurs")) item->setText(QStringLiteral("Natural"));
    if (couleur == 0)
        if (QAction* item = fMenu("smCouleur")) item->setText(QStringLiteral("Colour"));
    if (inversion == 1)
        if (QAction* item = fMenu("smInversion")) item->setText(QStringLiteral("Positive"));
    if (held.imageStability) {
        filtreTemporel = 1;
        if (QAction* item = fMenu("smStabiliteImage")) item->setChecked(true);
    }
}

void TFMain::fTerminerConstruction() {
    fRemplirListeImages();
    fChargerPlugins();
    if (iScenario < 0 || iScenario > lastScenario) iScenario = 0;

    if (settings.files.firstLaunch && !settings.files.demonstration) fPreparerDocuments();

    messageHook = new platform::MessageHook(
        [this](const platform::HookMessage& m, bool& handled) {
            fApplicationMessage(m.message, m.wParam, m.shift, m.ctrl, handled);
        },
        this);
    powerWatcher = new platform::PowerWatcher(this, powerSupplyRoot);
    // The settings object announces the closing of its expert dialog to the application window.
    settings.postApplyControls = [] { platform::PostAppMessage(nullptr, ov::kMsgControls); };

    pdfAvailable = fSonderConvertisseur();
    if (QAction* item = fMenu("smOuvrirPDF")) item->setEnabled(pdfAvailable);

    platform::PostAppMessage(this, ov::kMsgStartUp);
}

void TFMain::fPreparerDocuments() {
    const std::string documents = platform::DocumentsFolder();
    if (documents.empty()) return;
    const std::string folder = documents + "/Ovelio/";
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return;
    // A folder path cut to its field would name another folder: a path that does not fit
    // leaves that setting as it was.
    settings.images.saveFolder.AssignWhole(folder);
    settings.files.readFolder.AssignWhole(folder);
    settings.files.writeFolder.AssignWhole(folder);
    fRemplirListeImages();
}

// ---------------------------------------------------------------- Message hook

void TFMain::fApplicationMessage(int message, int wParam, bool shift, bool ctrl, bool& handled) {
    handled = true;
    switch (message) {
        case ov::kMsgFrame:
            if (statusProg == 0) fMessageImage();
            break;
        case ov::kMsgPower: fEtatAlimentation(); break;
        case ov::kMsgMaximise: showMaximized(); break;
        case ov::kMsgRepaint:
            if (statusProg != 2) fPeindre();
            break;
        case ov::kMsgRecolour:
            if (statusProg != 2) {
                fAppliquerRendu();
                fPeindre();
            }
            break;
        case ov::kMsgCaptureSize: fTailleCaptureChangee(); break;
        case ov::kMsgControls: fAppliquerControle(); break;
        case ov::kMsgStartUp: fDemarrer(); break;
        case ov::kMsgNothing: break;
        case ov::kMsgStopNetwork: fArreterSourceReseau(); break;
        case platform::kWmKeyDown:
            // Only the arrows reach the hook; other keys take the normal road.
            fFormKeyDown(wParam, shift, ctrl);
            break;
        case platform::kWmPowerBroadcast:
            if (wParam == platform::kPbtPowerStatusChange)
                fEtatAlimentation();
            else
                handled = false;
            break;
        default: handled = false; break;
    }
}

void TFMain::fPeindre() {
    if (rotation != 0)
        fAfficherImageTournee();
    else
        fAfficherImage();
}

// ---------------------------------------------------------------- Start-up

void TFMain::fDemarrer() {
    // Painting goes through the window's own painter: no device context is taken.
    const QScreen* screen = QGuiApplication::primaryScreen();
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) screens.append(s->geometry());
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    const OvWindowBlock& w = settings.window;
    const QRect placed = PlacerFenetre(QRect(w.left, w.top, w.width, w.height), settings.files.firstLaunch, area, screens);
    resize(placed.size());
    move(placed.topLeft());

    QCoreApplication::processEvents();
    if (settings.window.maximised) setWindowState(windowState() | Qt::WindowMaximized);

    if (filtreTemporel > 0)
        if (QAction* item = fMenu("smStabiliteImage")) item->setChecked(true);

    // The network client is always available.
    networkAvailable = 1;
    if (networkAvailable == 1) fListerSallesReseau();

    fListerCameras();
    fEtatAlimentation();

    if (networkAvailable == 1) {
        if (QAction* item = fMenu("smAideDurozi")) item->setVisible(true);
        modeSource = 3;
        fChoisirCameraReseauSauvee();
    } else {
        modeSource = 0;
    }

    show();
    statusProg = 0;
    fDemarrerServeurCommandes();
}

void TFMain::fEtatAlimentation() {
    const int status = platform::ReadAcLineStatus(powerSupplyRoot);
    if (status == platform::kAcOffline) onMains = 0;
    else if (status == platform::kAcOnline) onMains = 1;
}

void TFMain::fAppliquerControle() {
    if (statisticsWindow != nullptr) statisticsWindow->setVisible(settings.expert.statisticsShown);
    if (StatusBar1 != nullptr) StatusBar1->setVisible(settings.expert.statusBarShown);
    fDemarrerCameraReseau();
}

void TFMain::fMenusCamera() {
    int flags = 0;
    if (!fFlagsCapture(flags)) return;
    const CameraMenuVisibility visible = VisibiliteMenusCamera(flags);
    if (QAction* item = fMenu("smReglagesCamera")) item->setVisible(visible.reglagesCamera);
    if (QAction* item = fMenu("smFormatVideo")) item->setVisible(visible.formatVideo);
    if (QAction* item = fMenu("smCrossBar")) item->setVisible(visible.crossBar);
}

void TFMain::fActiverMenus() {
    static const char* const kItems[] = {
        "smSauverSous", "smCouleur",      "smInversion",        "smFaussesCouleurs",
        "smPrFaussesCouleurs", "smPrImages", "smSupprimerImage", "smPrAffichage",
        "smPrNavigation", "smPrNotes",    "smEnregistrerImage", "smStabiliteImage"};
    for (const char* name : kItems)
        if (QAction* item = fMenu(name)) item->setEnabled(true);
    if (auto* traitement = findChild<QMenu*>(QStringLiteral("mTraitement")))
        for (QAction* item : traitement->actions()) item->setEnabled(true);
}

QAction* TFMain::fMenu(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

// ---------------------------------------------------------------- Shutdown

void TFMain::FormDestroy() {
    if (!terminated) fTerminer();
}

int TFMain::fTerminer() {
    terminated = true;
    statusProg = 2;
    setCursor(Qt::WaitCursor);
    if (auto* timer = findChild<QTimer*>(QStringLiteral("Timer1"))) timer->stop();

    fArreterCapture();
    QCoreApplication::processEvents();

    if (!programFolder.isEmpty()) QDir::setCurrent(programFolder);
    fLibererBuffers();

    if (settings.expert.holdAdjustments) {
        OvHeldAdjustments& held = settings.held;
        held.rotation = rotation;
        held.windowSizeMode = modeWin;
        held.brightness = lumiere;
        held.contrast = contraste;
        held.level = param;
        held.falseColours = faussesCouleurs != 0;
        held.colour = couleur != 0;
        held.negative = inversion != 0;
        held.processingMode = iScenario;
        fMemoriserPeripherique();
        held.imageStability = filtreTemporel > 0;
    }
    settings.Save();

    imageList.clear();
    imageIndex = -1;
    fLibererCapture();
    fDechargerPlugins();
    // The settings object's owner deletes it next: its destruction writes the file once more.
    return exitCode;
}

// ---------------------------------------------------------------- Places of parts still to come
// Each is called where the start-up or the shutdown needs it and does nothing yet.

void TFMain::fFormKeyDown(int, bool, bool) {}           // keyboard commands
void TFMain::fRemplirListeImages() {}                   // image list of the reading folder
void TFMain::fChargerPlugins() {}                       // plug-ins of the plug-in folder
void TFMain::fDechargerPlugins() {}                     // plug-ins unloaded, their sections written
bool TFMain::fSonderConvertisseur() { return false; }   // image converter probe: PDF not offered
void TFMain::fListerSallesReseau() {}                   // rooms of the network configuration
void TFMain::fListerCameras() {}                        // capture object and local cameras
void TFMain::fChoisirCameraReseauSauvee() {}            // network camera of the saved alias
void TFMain::fDemarrerServeurCommandes() {}             // remote-command thread
void TFMain::fDemarrerCameraReseau() {}                 // network client: start the camera
void TFMain::fArreterSourceReseau() {}                  // network source stopped
bool TFMain::fFlagsCapture(int&) const { return false; }  // capture object's capability flags
void TFMain::fArreterCapture() {}                       // capture stopped
void TFMain::fLibererCapture() {}                       // capture object freed
void TFMain::fMemoriserPeripherique() {}                // "driver": the capture device index
