// The main window's local camera: the capture object and its device entries in the "Camera"
// menu, starting and stopping it, choosing a device, "Detect camera", the device dialogs and the
// diagnosis.
#include "viewer/mainwindow/TFMain.h"

#include "platform/qt/message_box.h"
#include "viewer/settings/OvSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <algorithm>
#include <vector>

namespace {

const QString kSourceActive = QStringLiteral("Ovelio, video source active");
const QString kSourceStopped = QStringLiteral("Ovelio, video source stopped");
const QString kActivate = QStringLiteral("Activate the camera");
const QString kDeactivate = QStringLiteral("Deactivate the camera");

// The media framework stands where the original platform's video layer stood.
const QString kMediaFrameworkMissing =
    QStringLiteral("GStreamer initialisation impossible \n verify that GStreamer 1.22 or above \n"
                   " and its base and good plug-ins \n are installed on this computer");

const QString kNoCamera = QStringLiteral("You have no camera\n installed or available");
const QString kNoCameraActive = QStringLiteral(
    "You have no camera active\n Verify that your camera is connected\n or select a camera\n (Source menu) ");
const QString kCameraNotSettled =
    QStringLiteral("Your camera is not settled optimally \n You should select a higher image resolution\n"
                   " (Adjustments menu, Camera or Image Format sub-menu)\n Select if possible 640x480 or more");
const QString kInstallationCorrect = QStringLiteral("Your installation is correct");

// Entries of the "Camera" menu whose Tag is below 30: "Play", the network cameras and their
// separators (the form's), and every local device entry whatever its Tag.
bool belowRooms(const QAction* item) {
    return menuItemOwner(item) == MenuItemOwner::CaptureDevices ||
           (menuItemOwner(item) == MenuItemOwner::Form && menuItemTag(item) < 30);
}

}  // namespace

void TFMain::fAfficherMessage(const QString& text) { platform::ShowMessage(text); }

// ---------------------------------------------------------------- Device list

void TFMain::fListerCameras() {
    CaptureDevice& capture = *collaborators_.capture;
    capture.create(frame.cameraBuffer, settings.expert, settings.held.captureDevice, this);
    if (capture.checkDirectShow() != 0) {
        fAfficherMessage(kMediaFrameworkMissing);
        // The program ends once the message loop has the word; the listing still runs.
        QCoreApplication::quit();
    }

    // The entries are removed by who made them: with more than ten devices their Tags reach
    // those of the network entries, which must stay.
    std::vector<QAction*> old;
    for (QAction* item : menus.mSource->actions())
        if (menuItemOwner(item) == MenuItemOwner::CaptureDevices) old.push_back(item);
    for (auto it = old.rbegin(); it != old.rend(); ++it) delete *it;

    QStringList names;
    capture.listDevices(names);
    if (!names.isEmpty()) {
        source.cameraAvailable = 1;
        QAction* separator = menus.mSource->addSeparator();
        setMenuItemTag(separator, 0);
        setMenuItemOwner(separator, MenuItemOwner::CaptureDevices);
        for (int i = 0; i < names.size(); ++i) {
            QAction* item = menus.mSource->addAction(QString::number(i) + QStringLiteral(". ") + names.at(i));
            setMenuItemTag(item, i);
            setMenuItemOwner(item, MenuItemOwner::CaptureDevices);
            item->setCheckable(true);
            // The click itself changes no check mark (the toolkit toggles a checkable entry): the
            // handler sets them once it knows which device runs.
            connect(item, &QAction::triggered, this, [this, item](bool checked) {
                item->setChecked(!checked);
                fSourceMenuItemsClick(item);
            });
        }
        if (capture.deviceIndex() == -1) capture.selectDevice(0);
        source.modeSource = 2;
        for (QAction* item : menus.mSource->actions())
            if (menuItemOwner(item) == MenuItemOwner::CaptureDevices && !item->isSeparator())
                item->setChecked(menuItemTag(item) == capture.deviceIndex());
    } else {
        source.cameraAvailable = 0;
        menus.smFormatVideo->setVisible(false);
        menus.smReglagesCamera->setVisible(false);
        menus.smCrossBar->setVisible(false);
    }
    menus.smCamera->setEnabled(source.cameraAvailable != 0 || source.networkAvailable != 0);
}

void TFMain::fCocherPeripherique(int index) {
    for (QAction* item : menus.mSource->actions()) {
        if (!belowRooms(item)) continue;
        item->setChecked(menuItemOwner(item) == MenuItemOwner::CaptureDevices && !item->isSeparator() &&
                         menuItemTag(item) == index);
    }
}

// ---------------------------------------------------------------- Running and choosing

std::int32_t TFMain::fEtatCamera() { return collaborators_.capture->isRunning() ? 2 : 1; }

bool TFMain::fMarcheArretCamera(int request) {
    CaptureDevice& capture = *collaborators_.capture;
    if (request == 2) {
        const std::int32_t result = capture.deviceBound() ? capture.run() : capture.startCapture();
        if (result == 0) {
            setWindowTitle(kSourceActive);
            savedCaption = windowTitle();
            fDisplayMessage(kActivate, 1);
            menus.smCamera->setText(kDeactivate);
            source.modeSource = 2;
            return true;
        }
        // A device that went away while it ran leaves a caption that still says "active":
        // the caption then tells the truth, the source is stopped.
        if (savedCaption == kSourceActive && !capture.isRunning()) savedCaption = kSourceStopped;
        setWindowTitle(savedCaption);
        fDisplayMessage(kDeactivate, 1);
        return false;
    }
    if (capture.stop() == 0) {
        setWindowTitle(kSourceStopped);
        savedCaption = windowTitle();
        fDisplayMessage(kDeactivate, 1);
        menus.smCamera->setText(kActivate);
        return true;
    }
    fDisplayMessage(kDeactivate, 1);
    return false;
}

bool TFMain::fChoisirCamera(int index) {
    const std::uint8_t previous = source.modeSource;
    if (fEtatSource(source.modeSource) == 2) {
        source.statusSource = 1;
        fMarcheArretSource(source.modeSource, 1);
    }
    source.modeSource = 2;
    fActiverMenus();
    setCursor(Qt::WaitCursor);
    bool chosen = false;
    CaptureDevice& capture = *collaborators_.capture;
    // A device that cannot be selected leaves the kind at 2 with nothing running.
    if (capture.selectDevice(index)) {
        capture.startCapture();
        source.statusSource = 2;
        if (fMarcheArretSource(2, 2)) {
            menus.smCamera->setEnabled(true);
            fMenusCamera();
            chosen = true;
        } else {
            source.modeSource = previous;
            source.statusSource = 1;
        }
    }
    unsetCursor();
    return chosen;
}

// A device that cannot start gives way to device 0; when that fails too the check marks stay.
void TFMain::fSourceMenuItemsClick(QAction* item) {
    const int index = item != nullptr ? menuItemTag(item) : 0;
    for (const int tried : {index, 0}) {
        if (fChoisirSource(2, tried)) {
            fCocherPeripherique(tried);
            menus.smCamera->setEnabled(true);
            return;
        }
    }
}

void TFMain::fReInitSources(QAction*) {
    source.statusSource = 1;
    fMarcheArretSource(source.modeSource, 1);
    source.statusProg = 1;
    fListerCameras();
    source.statusProg = 0;
    fSmCameraClick(menus.smCamera);
    fMenusCamera();
}

// ---------------------------------------------------------------- Device dialogs

void TFMain::fSmFormatVideoClick(QAction*) {
    int flags = 0;
    if (!fFlagsCapture(flags)) return;
    if (flags & 2)
        collaborators_.capture->showDialog(2);
    else if (flags & 8)
        collaborators_.capture->showDialog(8);
}

void TFMain::fSmReglagesCameraClick(QAction*) {
    int flags = 0;
    if (!fFlagsCapture(flags)) return;
    if (flags & 1)
        collaborators_.capture->showDialog(1);
    else if (flags & 4)
        collaborators_.capture->showDialog(4);
}

void TFMain::smCrossBarClick(QAction*) { collaborators_.capture->showDialog(16); }

// ---------------------------------------------------------------- Diagnosis

void TFMain::fSmDiagnosticClick(QAction*) {
    CaptureDevice& capture = *collaborators_.capture;
    // The frame size is the current frame's, whatever its source.
    if (capture.countDevices() <= 0)
        fAfficherMessage(kNoCamera);
    else if (!capture.deviceBound())
        fAfficherMessage(kNoCameraActive);
    else if (frame.frameWidth < 640 || frame.frameHeight < 480)
        fAfficherMessage(kCameraNotSettled);
    else
        fAfficherMessage(kInstallationCorrect);
}

// ---------------------------------------------------------------- Shutdown

bool TFMain::fFlagsCapture(int& flags) const { return collaborators_.capture->capabilityFlags(flags); }

void TFMain::fArreterCapture() { collaborators_.capture->stop(); }

// The capture object goes before the camera buffer that it writes.
void TFMain::fLibererCapture() { collaborators_.capture->release(); }

void TFMain::fMemoriserPeripherique() {
    settings.held.captureDevice = std::max(0, collaborators_.capture->deviceIndex());
}
