#include "viewer/app/collaborators.h"

#include "platform/clock/PerformanceCounter.h"
#include "viewer/capture/LocalCapture.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/pluginhost/SharedLibraryPluginHost.h"
#include "viewer/windows/TFAfficheur.h"
#include "viewer/windows/TFStats.h"

#include <QStatusBar>

MainWindowCollaborators createCollaborators(const ProgramOptions& /*options: the command server's*/) {
    MainWindowCollaborators c;
    c.network = emptyNetworkClient();
    c.capture = std::make_unique<LocalCapture>();
    c.pluginHost = std::make_unique<SharedLibraryPluginHost>(SharedLibraryPluginHost::programPluginFolder());
    c.commandServer = emptyCommandServer();
    c.statistics = std::make_unique<TFStats>();
    c.navigator = emptyNavigator();
    return c;
}

std::unique_ptr<TFMain> createMainWindow(TOvSettings& settings, const ProgramOptions& options) {
    auto main = std::make_unique<TFMain>(settings, systemCounter(), createCollaborators(options));
    main->setLabel(std::make_unique<TFAfficheur>(main.get(), main->StatusBar1));
    return main;
}
