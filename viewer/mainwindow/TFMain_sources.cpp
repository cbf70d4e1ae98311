// The main window's sources and the collaborators behind them: network client, capture object,
// plug-in host and remote-command server; the choice of the current source. The local camera's
// side is in TFMain_capture.cpp.
#include "viewer/mainwindow/TFMain.h"

#include "viewer/settings/OvSettings.h"

#include <QAction>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// ---------------------------------------------------------------- Plug-ins

void TFMain::fChargerPlugins() {
    collaborators_.pluginHost->load(plugins, *menus.mTraitement, [this](QAction* item) { fTraitement(item); });
    adjustments.lastScenario = 5 + static_cast<std::int32_t>(plugins.size());
}

void TFMain::fDechargerPlugins() { collaborators_.pluginHost->unload(plugins); }

// ---------------------------------------------------------------- Network camera

void TFMain::fDemarrerCameraReseau() { collaborators_.network->Start(); }

// The rooms are listed by the menus (TFMain_menus.cpp).
void TFMain::fListerSallesReseau() { fListerSalles(); }

// The source selection is not in the program yet: the saved camera and the stop of the network
// source come with it.
void TFMain::fChoisirCameraReseauSauvee() {}
void TFMain::fArreterSourceReseau() {}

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

// The network rows of source selection come with the network client's playing flag.
std::int32_t TFMain::fEtatReseau() { return 1; }
bool TFMain::fMarcheArretReseau(int) { return false; }
bool TFMain::fChoisirReseau(int) { return false; }
void TFMain::fSmSourceDuroziClick(QAction*) {}

// ---------------------------------------------------------------- Remote commands

void TFMain::fDemarrerServeurCommandes() {
    const CommandServerIdentity identity{settings.identity.productName.Str(), settings.identity.version.Str()};
    if (collaborators_.commandServer->start(*this, identity)) return;
    // The program was asked to be driven and cannot be: it ends at once, nothing saved.
    std::fprintf(stderr, "Remote commands: the thread cannot be started\n");
    std::_Exit(exitCode);
}
