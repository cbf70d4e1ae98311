// The main window's sources and the collaborators behind them: network client, capture object,
// plug-in host and remote-command server.
#include "viewer/mainwindow/TFMain.h"

#include "viewer/network/NetworkCameras.h"
#include "viewer/network/Rooms.h"
#include "viewer/settings/OvSettings.h"

#include <QAction>
#include <QMenu>

#include <cstdint>
#include <string>

namespace {

// Tag of the first network-camera entry; entry 20 + i plays camera row i.
constexpr int kFirstNetworkTag = 20;

const QString activeCaption = QStringLiteral("Ovelio, video source active");
const QString stoppedCaption = QStringLiteral("Ovelio, video source stopped");

}  // namespace

// ---------------------------------------------------------------- Plug-ins

void TFMain::fChargerPlugins() {
    collaborators_.pluginHost->load(plugins);
    adjustments.lastScenario = 5 + static_cast<std::int32_t>(plugins.size());
}

void TFMain::fDechargerPlugins() { collaborators_.pluginHost->unload(plugins); }

// ---------------------------------------------------------------- Network camera

void TFMain::fDemarrerCameraReseau() {
    fBrancherClientReseau();
    collaborators_.network->Start();
}

// The rooms at start-up: the current room's file fills the network camera table, whose aliases
// caption the four network-camera entries. The room entries of the menu come with the room
// listing of the menu commands.
void TFMain::fListerSallesReseau() {
    const std::string folder = programFolder.toStdString();
    rooms =
        StartRooms(folder, settings.expert.lastRoom.View(), settings.expert.lastAlias.View(), NetworkCameras()).state;
    const auto entries = NetworkCameraEntries(NetworkCameras());
    for (std::size_t i = 0; i < kNetworkCameraCount; ++i) {
        menus.smSourceDurozi[i]->setText(QString::fromStdString(entries[i].caption));
        menus.smSourceDurozi[i]->setVisible(entries[i].visible);
    }
}

// The source-menu entry captioned like the active alias (letter case and "&" marks aside) names
// the camera to start: a network entry starts its camera, any other entry none; without such an
// entry the first camera starts.
void TFMain::fChoisirCameraReseauSauvee() {
    if (!rooms.currentAlias.empty()) {
        for (QAction* item : menus.mSource->actions()) {
            if (item->isSeparator() || !CaptionEquals(item->text().toStdString(), rooms.currentAlias)) continue;
            const int tag = menuItemTag(item);
            if (tag >= kFirstNetworkTag && tag < kFirstNetworkTag + static_cast<int>(kNetworkCameraCount))
                fChoisirSource(3, tag - kFirstNetworkTag);
            return;
        }
    }
    fChoisirSource(3, 0);
}

// WM_APP+109: the network source stops; the current kind and its run request stay.
void TFMain::fArreterSourceReseau() { fMarcheArretSource(3, 1); }

void TFMain::fSmSourceDuroziClick(QAction* item) { fChoisirSource(3, menuItemTag(item) - kFirstNetworkTag); }

// ---------------------------------------------------------------- Source selection

std::uint8_t TFMain::fEtatSource(std::uint8_t kind) const {
    switch (kind) {
        case 3: return collaborators_.network->Playing() ? 2 : 1;
        // The capture object's running state comes with the local-camera selection.
        case 2: return 1;
        default: return 0;
    }
}

bool TFMain::fMarcheArretSource(std::uint8_t kind, std::uint8_t request) {
    const bool run = request == 2;
    switch (kind) {
        case 3:
            if (run) {
                fBrancherClientReseau();
                collaborators_.network->Start();
                if (!collaborators_.network->Playing()) return false;
                setWindowTitle(activeCaption);
                fDisplayMessage(QStringLiteral("Connection"), 1);
                menus.smCamera->setText(QStringLiteral("Deactivate the camera"));
                source.modeSource = 3;
                return true;
            }
            collaborators_.network->Stop();
            setWindowTitle(stoppedCaption);
            fDisplayMessage(QStringLiteral("Disconnection"), 1);
            menus.smCamera->setText(QStringLiteral("Activate the camera"));
            return true;
        case 2:
            // Starting the local camera comes with its selection; stopping it is already here.
            if (run) return false;
            fArreterCapture();
            setWindowTitle(stoppedCaption);
            savedCaption = windowTitle();
            fDisplayMessage(QStringLiteral("Deactivate the camera"), 1);
            menus.smCamera->setText(QStringLiteral("Activate the camera"));
            return true;
        default: return false;
    }
}

bool TFMain::fChoisirSource(std::uint8_t kind, int index) {
    const std::uint8_t previous = source.modeSource;
    if (kind != 3) {
        // The local camera's selection comes later.
        if (kind != 2) fActiverMenus();
        return false;
    }
    if (index < 0 || index >= static_cast<int>(kNetworkCameraCount)) return false;

    if (source.modeSource == 2 || fEtatSource(source.modeSource) == 2) {
        source.statusSource = 1;
        fMarcheArretSource(source.modeSource, 1);
    }
    source.modeSource = 3;
    collaborators_.network->SetCamera(index);
    source.statusSource = 2;
    if (!fMarcheArretSource(3, 2)) {
        source.modeSource = previous;
        source.statusSource = 1;
        return false;
    }

    for (QAction* item : menus.mSource->actions())
        if (menuItemTag(item) < kFirstRoomTag) item->setChecked(false);
    QAction* chosen = menus.smSourceDurozi[index];
    chosen->setCheckable(true);
    chosen->setChecked(true);
    // Each setting holds 19 bytes: a longer name is not stored, rather than stored cut, so that
    // it never names another room or camera; the last one that fitted stays.
    settings.expert.lastRoom.AssignWhole(rooms.currentRoom);
    settings.expert.lastAlias.AssignWhole(NetworkCameras()[static_cast<std::size_t>(index)].alias.View());
    menus.separatorCamera->setVisible(true);
    menus.smFormatVideo->setVisible(false);
    menus.smReglagesCamera->setVisible(false);
    menus.smCrossBar->setVisible(false);
    return true;
}

// ---------------------------------------------------------------- Local capture

// The source selection creates the capture object and lists its devices; not in the program yet.
void TFMain::fListerCameras() {}

bool TFMain::fFlagsCapture(int& flags) const { return collaborators_.capture->capabilityFlags(flags); }

void TFMain::fArreterCapture() { collaborators_.capture->stop(); }

void TFMain::fLibererCapture() { collaborators_.capture->release(); }

// The held "driver" (the capture device index) comes with the source selection.
void TFMain::fMemoriserPeripherique() {}

// ---------------------------------------------------------------- Remote commands

void TFMain::fDemarrerServeurCommandes() { collaborators_.commandServer->start(); }

// Source commands; their work comes with the local-camera selection.
void TFMain::fSmCameraClick(QAction*) {}
void TFMain::fSmReglagesCameraClick(QAction*) {}
void TFMain::fSmFormatVideoClick(QAction*) {}
void TFMain::smCrossBarClick(QAction*) {}
void TFMain::fReInitSources(QAction*) {}
void TFMain::fSmDiagnosticClick(QAction*) {}
