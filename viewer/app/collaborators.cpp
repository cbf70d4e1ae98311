/*
 * Builds the main window's collaborators and then the main window. The collaborators are passed
 * into the window's constructor as one object; the navigator and the on-screen label need parts of
 * the window itself, so they are made only after it exists.
 */
#include "viewer/app/collaborators.h"

#include "include/ov/app_messages.h"
#include "platform/clock/PerformanceCounter.h"
#include "platform/qt/app_messages.h"
#include "viewer/capture/LocalCapture.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/network/TClient.h"
#include "viewer/pluginhost/SharedLibraryPluginHost.h"
#include "viewer/remote/RemoteCommandServer.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/windows/TFAfficheur.h"
#include "viewer/windows/TFNavigateur.h"
#include "viewer/windows/TFStats.h"
#include "viewer/windows/TZoneImage.h"

#include <QStatusBar>

MainWindowCollaborators createCollaborators(TOvSettings& settings, const ProgramOptions& options) {
    MainWindowCollaborators c;
    TClient::Environment network;
    // Reads the setting each time it is called, so later changes count; the reference requires the
    // settings to outlive the client.
    network.logStatistics = [&settings] { return settings.expert.logStatistics; };
    c.network = std::make_unique<TClient>(std::move(network));
    c.capture = std::make_unique<LocalCapture>();
    c.pluginHost = std::make_unique<SharedLibraryPluginHost>(SharedLibraryPluginHost::programPluginFolder());
    // The server gets the parsed remote-server switch and port text as they are.
    c.commandServer = std::make_unique<RemoteCommandServer>(options.remoteServer, options.port);
    c.statistics = std::make_unique<TFStats>();
    // The navigator lies over the main window's client area: createMainWindow makes it.
    return c;
}

std::unique_ptr<TFMain> createMainWindow(TOvSettings& settings, const ProgramOptions& options) {
    auto main = std::make_unique<TFMain>(settings, systemCounter(), createCollaborators(settings, options));
    // The raw pointer stays valid for the navigator, since the window receives ownership of the
    // navigator.
    TFMain* window = main.get();
    // The navigator does not paint the window directly: it posts a repaint message that the window
    // handles from its event queue.
    main->setNavigator(std::make_unique<TFNavigateur>(main->zoneImage, settings.navigator, main->view,
                                                      [window] { platform::PostAppMessage(window, ov::kMsgRepaint); }));
    main->setLabel(std::make_unique<TFAfficheur>(main.get(), main->StatusBar1));
    return main;
}
