#include "viewer/mainwindow/TFMain.h"

#include "platform/clock/PerformanceCounter.h"
#include "platform/qt/message_box.h"
#include "viewer/settings/OvSettings.h"

#include <QLabel>
#include <QStatusBar>

TFMain::TFMain(TOvSettings& ovSettings, QWidget* parent) : TFMain(ovSettings, systemCounter(), parent) {}

TFMain::TFMain(TOvSettings& ovSettings, const PerformanceCounter& counter, QWidget* parent)
    : TFMain(ovSettings, counter, emptyCollaborators(), parent) {}

TFMain::TFMain(TOvSettings& ovSettings, const PerformanceCounter& counter, MainWindowCollaborators parts,
               QWidget* parent)
    : QMainWindow(parent)
    , settings(ovSettings)
    , chrono(counter)
    , frequencemetre(counter)
    , collaborators_(std::move(parts)) {
    // A part left out takes its empty implementation.
    MainWindowCollaborators empty = emptyCollaborators();
    if (!collaborators_.network) collaborators_.network = std::move(empty.network);
    if (!collaborators_.capture) collaborators_.capture = std::move(empty.capture);
    if (!collaborators_.pluginHost) collaborators_.pluginHost = std::move(empty.pluginHost);
    if (!collaborators_.commandServer) collaborators_.commandServer = std::move(empty.commandServer);
    if (!collaborators_.statistics) collaborators_.statistics = std::move(empty.statistics);
    if (!collaborators_.navigator) collaborators_.navigator = std::move(empty.navigator);
    if (!collaborators_.label) collaborators_.label = std::move(empty.label);

    setWindowTitle(QStringLiteral("Ovelio"));
    savedCaption = windowTitle();
    menus = buildMainMenu(*this);
    fConnecterMenus();
    fInstallerDialogues();
    // The captions of held adjustments follow the menu tree wherever it is built.
    fRestaurerLibelles();

    StatusBar1 = new QStatusBar(this);
    const int panelWidths[4] = {200, 200, 100, 100};
    for (int i = 0; i < 4; ++i) {
        statusPanels[static_cast<std::size_t>(i)] = new QLabel(StatusBar1);
        statusPanels[static_cast<std::size_t>(i)]->setFixedWidth(panelWidths[i]);
        StatusBar1->addWidget(statusPanels[static_cast<std::size_t>(i)]);
    }
    setStatusBar(StatusBar1);
    // It takes no clicks, yet its panels keep the readable colours of an enabled widget: no
    // disabled state, no size grip, mouse events passed through.
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setAttribute(Qt::WA_TransparentForMouseEvents);
    StatusBar1->setFocusPolicy(Qt::NoFocus);
    StatusBar1->hide();

    fPreparerAffichage();
    fRestaurerReglages();
    fConstruireTable();
    fImageParDefaut();
    fTerminerConstruction();
}

TFMain::~TFMain() {
    // After the shutdown work the settings object may already be gone; that work let go of it.
    if (!terminated) fLacherDialogues();
}

void TFMain::fLacherDialogues() {
    // The settings object may outlive the window: its dialogs must not open on a window gone.
    settings.showExpertDialog = nullptr;
    settings.showAProposDialog = nullptr;
    settings.showColourOptionsDialog = nullptr;
    settings.showImageOptionsDialog = nullptr;
    settings.showDisplayOptionsDialog = nullptr;
    settings.showNavigatorOptionsDialog = nullptr;
}

void TFMain::setLabel(std::unique_ptr<OnScreenLabel> label) {
    collaborators_.label = label ? std::move(label) : emptyOnScreenLabel();
}

void TFMain::setNavigator(std::unique_ptr<Navigator> navigator) {
    collaborators_.navigator = navigator ? std::move(navigator) : emptyNavigator();
}

void TFMain::fAfficherErreur(const QString& text) { platform::ShowMessage(text); }
