#include "viewer/app/collaborators.h"

#include "platform/clock/PerformanceCounter.h"
#include "viewer/capture/LocalCapture.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/network/TClient.h"
#include "viewer/pluginhost/SharedLibraryPluginHost.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/windows/TFAfficheur.h"
#include "viewer/windows/TFStats.h"

#include <QStatusBar>

MainWindowCollaborators createCollaborators(TOvSettings& settings,
                                            const ProgramOptions& /*options: the command server's*/) {
    MainWindowCollaborators c;
    TClient::Environment network;
    network.logStatistics = [&settings] { return settings.expert.logStatistics; };
    c.network = std::make_unique<TClient>(std::move(network));
    c.capture = std::make_unique<LocalCapture>();
    c.pluginHost = std::make_unique<SharedLibraryPluginHost>(SharedLibraryPluginHost::programPluginFolder());
    c.commandServer = emptyCommandServer();
    c.statistics = std::make_unique<TFStats>();
    c.navigator = emptyNavigator();
    return c;
}

std::unique_ptr<TFMain> createMainWindow(TOvSettings& settings, const ProgramOptions& options) {
    auto main = std::make_unique<TFMain>(settings, systemCounter(), createCollaborators(settings, options));
    main->setLabel(std::make_unique<TFAfficheur>(main.get(), main->StatusBar1));
    return main;
}
