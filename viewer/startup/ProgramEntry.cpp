#include "viewer/startup/ProgramEntry.h"

#include "viewer/TFAfficheur.h"
#include "viewer/TFMain.h"
#include "platform/mutex/named_mutex.h"
#include "platform/qt/application.h"
#include "platform/qt/message_box.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/startup/TFSplash.h"

#include <QLabel>
#include <QStatusBar>
#include <QThread>

#include <exception>

TFMain* FMain = nullptr;
TFAfficheur* FAfficheur = nullptr;

ProgramOptions& programOptions() {
    static ProgramOptions options;
    return options;
}

namespace {

// Places of parts still to come; each does nothing yet.
void creerClientReseau() {}        // network client TClient, its player and the shared memory "UMBufMap"
void supprimerClientReseau() {}    // network client deleted with its player control
void creerFenetreStatistiques() {} // statistics window TFStats
void creerNavigateur() {}          // navigator TFNavigateur

}  // namespace

int TerminerProgramme(std::unique_ptr<TFMain>& main, std::unique_ptr<TOvSettings>& settings,
                      platform::NamedMutex& mutex) {
    supprimerClientReseau();
    int exitCode = 0;
    if (main) {
        main->FormDestroy();
        exitCode = main->exitCode;
        FAfficheur = nullptr;
        FMain = nullptr;
        main.reset();
    }
    settings.reset();
    // Released only now: a new instance cannot start while this one still writes "Ovelio.ini".
    mutex.Release();
    return exitCode;
}

int OvelioMain(int argc, char** argv) {
    ProgramOptions& options = programOptions();
    try {
        if (ReadCommandLine(JoinArguments(argc, argv), options, FileExists) == CommandLineOutcome::Help) return 0;
    } catch (...) {
        return -1;
    }

    platform::NamedMutex mutex("Ovelio");
    if (mutex.Create() == platform::NamedMutex::Result::AlreadyExisted && !options.secondInstance) return 0;

    platform::Application app(argc, argv);
    // The application title; not a display name, which the toolkit would append to captions.
    QCoreApplication::setApplicationName(QStringLiteral("Ovelio"));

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

        creerClientReseau();
        settings = std::make_unique<TOvSettings>();
        main = std::make_unique<TFMain>(*settings);
        FMain = main.get();
        creerFenetreStatistiques();
        creerNavigateur();
        // A child of the main window: it goes with it.
        FAfficheur = new TFAfficheur(main.get(), main->StatusBar1);
        splash.reset();

        QApplication::exec();
    } catch (const std::exception& error) {
        splash.reset();
        platform::ShowException(QString::fromLocal8Bit(error.what()));
        platform::ShowMessage(QStringLiteral("Error at the program launch"));
    }
    return TerminerProgramme(main, settings, mutex);
}
