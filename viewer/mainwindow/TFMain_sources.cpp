// The main window's sources and the collaborators behind them: network client, capture object,
// plug-in host and remote-command server.
#include "viewer/mainwindow/TFMain.h"

#include <cstdint>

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

// Source commands; their work comes with source selection.
void TFMain::fSmCameraClick(QAction*) {}
void TFMain::fSmSourceDuroziClick(QAction*) {}
void TFMain::fSmReglagesCameraClick(QAction*) {}
void TFMain::fSmFormatVideoClick(QAction*) {}
void TFMain::smCrossBarClick(QAction*) {}
void TFMain::fReInitSources(QAction*) {}
void TFMain::fSmDiagnosticClick(QAction*) {}
