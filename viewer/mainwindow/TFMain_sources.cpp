// The main window's sources and the collaborators behind them: network client, capture object,
// plug-in host and remote-command server; the choice of the current source. The local camera's
// side is in TFMain_capture.cpp.
#include "viewer/mainwindow/TFMain.h"

#include "viewer/network/NetworkCameras.h"
#include "viewer/network/Rooms.h"
#include "viewer/settings/OvSettings.h"

#include <QAction>
#include <QMenu>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Tag of the first network-camera entry; entry 20 + i plays camera row i.
constexpr int kFirstNetworkTag = 20;

const QString activeCaption = QStringLiteral("Ovelio, video source active");
const QString stoppedCaption = QStringLiteral("Ovelio, video source stopped");

}  // namespace

// ---------------------------------------------------------------- Plug-ins

void TFMain::fChargerPlugins() {
    collaborators_.pluginHost->load(plugins, *menus.mTraitement, [this](QAction* item) { fTraitement(item); });
    adjustments.lastScenario = 5 + static_cast<std::int32_t>(plugins.size());
}

void TFMain::fDechargerPlugins() { collaborators_.pluginHost->unload(plugins); }

// ---------------------------------------------------------------- Network camera

void TFMain::fDemarrerCameraReseau() {
    fBrancherClientReseau();
    // The camera may run while a still picture or page is the source (the expert options start
    // it whatever the source): its frames must not replace the picture the user chose.
    collaborators_.network->SetFrameGate([this] { return source.modeSource != 1; });
    collaborators_.network->Start();
}

// The rooms are listed by the menus (TFMain_menus.cpp).
void TFMain::fListerSallesReseau() { fListerSalles(); }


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

std::int32_t TFMain::fEtatSource(int kind) {
    switch (kind) {
        case 2: return fEtatCamera();
        case 3: return fEtatReseau();
        default: return 0;  // undefined and image sources do not run
    }
}

bool TFMain::fMarcheArretSource(int kind, int request) {
    switch (kind) {
        case 2: return fMarcheArretCamera(request);
        case 3: return fMarcheArretReseau(request);
        default: return false;
    }
}

bool TFMain::fChoisirSource(int kind, int index) {
    switch (kind) {
        case 2: return fChoisirCamera(index);
        case 3: return fChoisirReseau(index);
        default: fActiverMenus(); return false;
    }
}

// "Play": from an image (or nothing) the network camera 1, else the current local device, is
// selected and asked to run; a camera source toggles.
void TFMain::fSmCameraClick(QAction*) {
    switch (source.modeSource) {
        case 0:
        case 1:
            if (source.networkAvailable)
                fChoisirSource(3, 0);
            else if (source.cameraAvailable)
                fChoisirSource(2, collaborators_.capture->deviceIndex());
            source.statusSource = 2;
            fMarcheArretSource(source.modeSource, 2);
            break;
        case 2:
        case 3:
            source.statusSource = fEtatSource(source.modeSource) == 2 ? 1 : 2;
            fMarcheArretSource(source.modeSource, source.statusSource);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- The network rows of source selection

std::int32_t TFMain::fEtatReseau() { return collaborators_.network->Playing() ? 2 : 1; }

bool TFMain::fMarcheArretReseau(int request) {
    if (request == 2) {
        fDemarrerCameraReseau();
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
}

bool TFMain::fChoisirReseau(int index) {
    const std::uint8_t previous = source.modeSource;
    if (index < 0 || index >= static_cast<int>(kNetworkCameraCount)) return false;

    if (source.modeSource == 2 || fEtatSource(source.modeSource) == 2) {
        source.statusSource = 1;
        fMarcheArretSource(source.modeSource, 1);
    }
    source.modeSource = 3;
    collaborators_.network->SetCamera(index);
    source.statusSource = 2;
    if (!fMarcheArretReseau(2)) {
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


// ---------------------------------------------------------------- Remote commands

void TFMain::fDemarrerServeurCommandes() {
    const CommandServerIdentity identity{settings.identity.productName.Str(), settings.identity.version.Str()};
    if (collaborators_.commandServer->start(*this, identity)) return;
    // The program was asked to be driven and cannot be: it ends at once, nothing saved.
    std::fprintf(stderr, "Remote commands: the thread cannot be started\n");
    std::_Exit(exitCode);
}
