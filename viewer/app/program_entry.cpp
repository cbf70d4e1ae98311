#include "viewer/app/program_entry.h"

#include "platform/mutex/named_mutex.h"
#include "platform/qt/application.h"
#include "platform/qt/graphical_display.h"
#include "platform/qt/message_box.h"
#include "platform/qt/termination_signals.h"
#include "viewer/app/TFSplash.h"
#include "viewer/app/collaborators.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/settings/OvSettings.h"

#include <QLabel>
#include <QSessionManager>
#include <QStatusBar>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// The error exit code, as for a command line that cannot be read.
constexpr int kExitError = -1;

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

int TerminerProgramme(std::unique_ptr<TFMain>& main, std::unique_ptr<TOvSettings>& settings,
                      platform::NamedMutex& mutex) {
    int exitCode = 0;
    if (main) {
        // The network client goes first, with its player; a stand-in that does nothing takes its place.
        main->collaborators().network = emptyNetworkClient();
        main->FormDestroy();
        exitCode = main->exitCode;
        main.reset();
    }
    settings.reset();
    // Released only now: a new instance cannot start while this one still writes "Ovelio.ini".
    mutex.Release();
    return exitCode;
}

int OvelioMain(int argc, char** argv) {
    ProgramOptions options;
    try {
        if (ReadCommandLine(JoinArguments(argc, argv), options, FileExists) == CommandLineOutcome::Help) {
            std::fputs(kCommandLineUsage, stdout);
            return 0;
        }
    } catch (...) {
        return kExitError;
    }

    // Without a graphical display the toolkit would abort with advice that does not fit.
    platform::DisplayCheck display = platform::FindGraphicalDisplay(
        platform::ToolkitPlatformChoice(argc, argv), EnvironmentValue("DISPLAY"), EnvironmentValue("WAYLAND_DISPLAY"));
    if (!display.found) {
        std::fprintf(stderr,
                     "OvelioDurozi: no graphical display was found (%s).\n"
                     "Start it in a desktop session, or on a virtual X display: xvfb-run -a %s\n",
                     display.detail.c_str(), argc > 0 ? argv[0] : "OvelioDurozi");
        return kExitError;
    }

    platform::NamedMutex mutex("Ovelio");
    const platform::NamedMutex::Result lock = mutex.Create();
    if (lock == platform::NamedMutex::Result::AlreadyExisted && !options.secondInstance) {
        // No window comes: one who started it from a terminal learns why. The exit code stays 0.
        std::fputs("OvelioDurozi: Ovelio is running already; -m starts a second one beside it\n", stderr);
        return 0;
    }
    // The program runs all the same, but the user learns that a second one would not be stopped.
    if (lock == platform::NamedMutex::Result::Failed)
        std::fprintf(stderr, "OvelioDurozi: no single-instance lock, another instance may run beside this one: %s\n",
                     mutex.failure().c_str());

    platform::Application app(argc, argv);
    // The toolkit holds its own connection now.
    display.x11Connection.reset();
    // The application title; not a display name, which the toolkit would append to captions.
    QCoreApplication::setApplicationName(QStringLiteral("Ovelio"));
    // SIGTERM, SIGHUP and SIGINT end the message loop like Quit: the ordered shutdown below runs.
    platform::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &platform::TerminationSignals::received, &app,
                     [&app](int) { app.terminate(); });

    std::unique_ptr<TOvSettings> settings;
    std::unique_ptr<TFMain> main;
    std::unique_ptr<TFSplash> splash;
    try {
        splash = std::make_unique<TFSplash>();
        splash->lblVersion->setText(QStringLiteral("version réseau 4.6.0"));
        splash->lblVersion->adjustSize();
        splash->repaint();
        QCoreApplication::processEvents();
        QThread::msleep(1000);

        settings = std::make_unique<TOvSettings>();
        main = createMainWindow(*settings, options);
        // A termination signal caught while the window waits for a document ends that wait.
        main->endRequested = [&terminationSignals] { return terminationSignals.requested(); };
        // Closing it ends the message loop, whatever other windows are open.
        app.setMainWindow(main.get());
        // The desktop session about to end: the settings reach the file first, for the session
        // may end the process; when it asks the program to quit, the loop ends as on Quit.
        QObject::connect(
            &app, &QGuiApplication::commitDataRequest, main.get(),
            [window = main.get()](QSessionManager&) { window->fSauverReglages(); }, Qt::DirectConnection);
        splash.reset();

        app.run();
    } catch (const std::exception& error) {
        splash.reset();
        platform::ShowException(QString::fromLocal8Bit(error.what()));
        platform::ShowMessage(QStringLiteral("Error at the program launch"));
    }
    return TerminerProgramme(main, settings, mutex);
}
