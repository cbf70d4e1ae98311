#include "viewer/app/collaborators.h"

#include "include/ov/app_messages.h"
#include "platform/clock/PerformanceCounter.h"
#include "platform/qt/app_messages.h"
#include "viewer/capture/LocalCapture.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/pluginhost/SharedLibraryPluginHost.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/windows/TFAfficheur.h"
#include "viewer/windows/TFNavigateur.h"
#include "viewer/windows/TZoneImage.h"

#include <QStatusBar>

MainWindowCollaborators createCollaborators(const ProgramOptions& /*options: the command server's*/) {
    MainWindowCollaborators c;
    c.network = emptyNetworkClient();
    c.capture = std::make_unique<LocalCapture>();
    c.pluginHost = std::make_unique<SharedLibraryPluginHost>(SharedLibraryPluginHost::programPluginFolder());
    c.commandServer = emptyCommandServer();
    c.statistics = emptyStatisticsWindow();
    // The navigator lies over the main window's client area: createMainWindow makes it.
    return c;
}

std::unique_ptr<TFMain> createMainWindow(TOvSettings& settings, const ProgramOptions& options) {
    auto main = std::make_unique<TFMain>(settings, systemCounter(), createCollaborators(options));
    TFMain* window = main.get();
    main->setNavigator(std::make_unique<TFNavigateur>(main->zoneImage, settings.navigator, main->view,
                                                      [window] { platform::PostAppMessage(window, ov::kMsgRepaint); }));
    main->setLabel(std::make_unique<TFAfficheur>(main.get(), main->StatusBar1));
    return main;
}
