// The main window as the target of the remote commands. Each function runs on the main thread,
// handed over by the remote-command server, and does what the matching menu command or key
// does.
#include "viewer/mainwindow/TFMain.h"

#include "include/ov/app_messages.h"
#include "platform/qt/app_messages.h"
#include "platform/qt/main_thread_hold.h"
#include "viewer/display/region_of_interest.h"

#include <QFile>

RemoteStatus TFMain::remoteStatus() {
    return RemoteStatus{.modeSource = source.modeSource,
                        .statusSource = source.statusSource,
                        .statusProg = source.statusProg,
                        .modeParam = adjustments.modeParam,
                        .iScenario = adjustments.iScenario};
}

void TFMain::remoteQuit() { fSmQuitterClick(menus.smQuitter); }

bool TFMain::remoteDisplay(const QString& path) {
    if (!sourceBitmapFree()) return false;
    // The loader reports nothing itself: a file it cannot show leaves the picture as it was.
    fChargerFichier(QFile::encodeName(path).toStdString());
    return true;
}

void TFMain::remotePause() { fSmCameraClick(menus.smCamera); }

bool TFMain::remoteSave() { return fEnregistrerImage(); }

void TFMain::remoteReinit() { fSmReinitialiserClick(menus.smReinitialiser); }

void TFMain::remoteMessage(const QString& text) { fDisplayMessage(text, 1); }

void TFMain::remoteArrowKey(int virtualKey) { fToucheDistante(virtualKey); }

void TFMain::remoteSetZoom(float zoom) {
    // The server brings the number into 1 to 8; the display relies on that range.
    view.zoom = ovdisplay::zoomBorne(zoom);
    // Painted first, so that the navigator follows the region of the new zoom; at zoom 1 it
    // hides itself unless the frame and the window differ much in shape.
    platform::PostAppMessage(this, ov::kMsgRepaint);
    platform::MainThreadHold::processEvents();
    fMajNavigateur();
}

QWidget* TFMain::remoteKeyboardWindow() { return this; }
