#include "viewer/app/collaborators.h"

#include "platform/clock/PerformanceCounter.h"
#include "viewer/capture/LocalCapture.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/pluginhost/SharedLibraryPluginHost.h"
#include "viewer/remote/RemoteCommandServer.h"
#include "viewer/windows/TFAfficheur.h"

#include <QStatusBar>

MainWindowCollaborators createCollaborators(const ProgramOptions& options) {
    MainWindowCollaborators c;
    c.network = emptyNetworkClient();
    c.capture = std::make_unique<LocalCapture>();
    c.pluginHost = std::make_unique<SharedLibraryPluginHost>(SharedLibraryPluginHost::programPluginFolder());
    c.commandServer = std::make_unique<RemoteCommandServer>(options.remoteServer, options.port);
    c.statistics = emptyStatisticsWindow();
    c.navigator = emptyNavigator();
    return c;
}

std::unique_ptr<TFMain> createMainWindow(TOvSettings& settings, const ProgramOptions& options) {
    auto main = std::make_unique<TFMain>(settings, systemCounter(), createCollaborators(options));
    main->setLabel(std::make_unique<TFAfficheur>(main.get(), main->StatusBar1));
    return main;
}
