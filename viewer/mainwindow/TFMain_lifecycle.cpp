// The main window's start-up, its application-wide message hook and its shutdown work.
#include "viewer/mainwindow/TFMain.h"

#include "include/ov/app_messages.h"
#include "platform/paths/program_folder.h"
#include "platform/power/power_status.h"
#include "platform/qt/app_messages.h"
#include "platform/qt/message_hook.h"
#include "platform/qt/power_watcher.h"
#include "viewer/app/startup_rules.h"
#include "viewer/settings/OvSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

// ---------------------------------------------------------------- Construction

void TFMain::fRestaurerReglages() {
    setMinimumSize(250, 200);
    resize(640, 480);
    programFolder = QString::fromStdString(platform::ProgramFolder());
    // statusProg starts at 1, so camera frames are ignored until fDemarrer sets it to 0; repaints
    // still run, since only 2 (set by fTerminer) blocks them.
    source.statusProg = 1;
    source.statusSource = 0;
    view.rotation = 0;
    // Without holdAdjustments only the defaults above apply, and rotation stays 0.
    if (!settings.expert.holdAdjustments) return;
    const OvHeldAdjustments& held = settings.held;
    view.rotation = held.rotation;
    view.modeWin = held.windowSizeMode;
    adjustments.lumiere = held.brightness;
    adjustments.contraste = held.contrast;
    adjustments.param = held.level;
    // Held booleans become 1/0 flags, because the menu handlers test faussesCouleurs == 1 and
    // couleur == 1 exactly.
    adjustments.faussesCouleurs = held.falseColours ? 1 : 0;
    adjustments.couleur = held.colour ? 1 : 0;
    adjustments.inversion = held.negative ? 1 : 0;
    adjustments.iScenario = held.processingMode;
    // A held false leaves filtreTemporel as it is; only a held true switches the filter on.
    if (held.imageStability) adjustments.filtreTemporel = 1;
    // If the menu tree is not built yet, this call only warns; the later call in fDemarrer writes
    // the captions.
    fRestaurerLibelles();
}

void TFMain::fRestaurerLibelles() {
    // Precondition: the menu tree exists. Called after the adjustments are restored and after
    // the menu tree is built, whichever comes last sets the captions; an item not built yet is
    // left to that later call.
    if (menus.smFaussesCouleurs == nullptr || menus.smCouleur == nullptr || menus.smInversion == nullptr ||
        menus.smStabiliteImage == nullptr)
        qWarning("fRestaurerLibelles: menu items not built yet; their captions wait for the menu tree");
    // The captions name what each item switches to.
    if (adjustments.faussesCouleurs == 1 && menus.smFaussesCouleurs != nullptr)
        menus.smFaussesCouleurs->setText(QStringLiteral("Natural"));
    // A caption is written only for the state that differs from the one the item was built with;
    // the other state keeps its built caption.
    if (adjustments.couleur == 0 && menus.smCouleur != nullptr) menus.smCouleur->setText(QStringLiteral("Colour"));
    if (adjustments.inversion == 1 && menus.smInversion != nullptr)
        menus.smInversion->setText(QStringLiteral("Positive"));
    // The stability item shows a check mark instead of a caption, and this call can set the mark
    // but never clears it.
    if (adjustments.filtreTemporel > 0 && menus.smStabiliteImage != nullptr) menus.smStabiliteImage->setChecked(true);
}

void TFMain::fTerminerConstruction() {
    fRemplirListeImages();
    fChargerPlugins();
    fVerifierTraitement();

    // Documents are prepared only on a first launch that is not a demonstration.
    if (settings.files.firstLaunch && !settings.files.demonstration) fPreparerDocuments();

    // The hook is given the window as its owner and sends every application message through
    // fApplicationMessage, which decides whether the message was handled.
    messageHook_ = new platform::MessageHook(
        [this](const platform::HookMessage& m, bool& handled) {
            fApplicationMessage(m.message, m.wParam, m.shift, m.ctrl, handled);
        },
        this);
    // The watcher uses the same powerSupplyRoot that fEtatAlimentation reads.
    powerWatcher_ = new platform::PowerWatcher(this, powerSupplyRoot);
    // The settings object announces the closing of its expert dialog to the application window.
    settings.postApplyControls = [] { platform::PostAppMessage(nullptr, ov::kMsgControls); };

    // The probe's result is kept in pdfAvailable: it enables the PDF item here, and the image
    // options dialog reads it later.
    pdfAvailable = fSonderConvertisseur();
    menus.smOuvrirPDF->setEnabled(pdfAvailable);

    // Start-up is posted, not called, so fDemarrer runs from the event loop after construction
    // returns.
    platform::PostAppMessage(this, ov::kMsgStartUp);
}

// ---------------------------------------------------------------- Message hook

void TFMain::fApplicationMessage(int message, int wParam, bool shift, bool ctrl, bool& handled) {
    // Only the default branch and power broadcasts other than a status change clear handled, so
    // those messages go on to normal processing.
    handled = true;
    switch (message) {
        case ov::kMsgFrame:
            // Frames are drawn only while statusProg is 0, from the end of fDemarrer until
            // fTerminer.
            if (source.statusProg == 0) fMessageImage();
            break;
        case ov::kMsgPower: fEtatAlimentation(); break;
        case ov::kMsgMaximise: showMaximized(); break;
        case ov::kMsgRepaint:
            if (source.statusProg != 2) fPeindre();
            break;
        case ov::kMsgRecolour:
            if (source.statusProg != 2) {
                // The rendering is applied before painting so the painted picture already has the
                // new colours.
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
            fFormKeyDown(wParam, Modifiers{.shift = shift, .alt = false, .ctrl = ctrl});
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
    if (view.rotation != 0)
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
    // With no primary screen, placement falls back to a 1024 x 768 area at the origin.
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    const OvWindowBlock& w = settings.window;
    const QRect placed =
        PlacerFenetre(QRect(w.left, w.top, w.width, w.height), settings.files.firstLaunch, area, screens);
    resize(placed.size());
    move(placed.topLeft());

    // Pending events run between placing the window and maximising it.
    QCoreApplication::processEvents();
    // The maximised flag is added to the current window state; the other flags are kept.
    if (settings.window.maximised) setWindowState(windowState() | Qt::WindowMaximized);

    fRestaurerLibelles();

    // Network rooms are listed only when the network client is available.
    source.networkAvailable = collaborators_.network->IsAvailable() ? 1 : 0;
    if (source.networkAvailable == 1) fListerSallesReseau();

    fListerCameras();
    fEtatAlimentation();

    // With the network available, the Durozi help item is shown and the saved network camera is
    // chosen; otherwise modeSource is 0.
    if (source.networkAvailable == 1) {
        menus.smAideDurozi->setVisible(true);
        source.modeSource = 3;
        fChoisirCameraReseauSauvee();
    } else {
        source.modeSource = 0;
    }

    show();
    // From here on, frames are handled; the command server starts last.
    source.statusProg = 0;
    fDemarrerServeurCommandes();
}

void TFMain::fEtatAlimentation() {
    // Any status other than offline or online leaves onMains unchanged.
    const int status = platform::ReadAcLineStatus(powerSupplyRoot);
    if (status == platform::kAcOffline)
        source.onMains = 0;
    else if (status == platform::kAcOnline)
        source.onMains = 1;
}

void TFMain::fAppliquerControle() {
    collaborators_.statistics->setShown(settings.expert.statisticsShown);
    // The status bar may not exist; the network camera is restarted after the expert dialog
    // closes.
    if (StatusBar1 != nullptr) StatusBar1->setVisible(settings.expert.statusBarShown);
    fDemarrerCameraReseau();
}

// ---------------------------------------------------------------- Shutdown

void TFMain::fMemoriserReglages() {
    // This mirrors fRestaurerReglages: nothing is stored unless holdAdjustments is set.
    if (!settings.expert.holdAdjustments) return;
    OvHeldAdjustments& held = settings.held;
    held.rotation = view.rotation;
    held.windowSizeMode = view.modeWin;
    held.brightness = adjustments.lumiere;
    held.contrast = adjustments.contraste;
    held.level = adjustments.param;
    held.falseColours = adjustments.faussesCouleurs != 0;
    held.colour = adjustments.couleur != 0;
    held.negative = adjustments.inversion != 0;
    held.processingMode = adjustments.iScenario;
    fMemoriserPeripherique();
    held.imageStability = adjustments.filtreTemporel > 0;
}

void TFMain::fSauverReglages() {
    // After fTerminer sets terminated, this returns at once, so the settings are not saved twice.
    if (terminated) return;  // the shutdown work has written them already
    FormCloseQuery();
    fMemoriserReglages();
    settings.Save();
}

void TFMain::FormDestroy() {
    // Runs the shutdown only if it has not run already.
    if (!terminated) fTerminer();
}

int TFMain::fTerminer() {
    // First of all, so that no remote command waits for this thread while it closes.
    collaborators_.commandServer = emptyCommandServer();
    // terminated is set early, so fSauverReglages and FormDestroy do nothing once shutdown has
    // begun.
    terminated = true;
    fLacherDialogues();
    // statusProg 2 makes the hook skip frames, repaints and recolouring while resources are
    // released.
    source.statusProg = 2;
    setCursor(Qt::WaitCursor);
    Timer1->stop();

    fArreterCapture();
    // Messages still queued are drained here, and the hook ignores them because statusProg is 2.
    QCoreApplication::processEvents();

    if (!programFolder.isEmpty()) QDir::setCurrent(programFolder);
    fLibererBuffers();

    fMemoriserReglages();
    settings.Save();

    files.imageList.clear();
    // An index of -1 matches the empty list.
    files.imageIndex = -1;
    fLibererCapture();
    fDechargerPlugins();
    // The settings object's owner deletes it next: its destruction writes the file once more.
    return exitCode;
}
