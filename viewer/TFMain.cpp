/*
 * Constructs the main window. It builds a status bar of four fixed-width labels, hidden until
 * shown, then restores the settings, builds the rendering table, prepares the default frame and
 * its buffers, and finishes construction. Failures go to a message box.
 */
#include "viewer/TFMain.h"

#include "platform/clock/PerformanceCounter.h"
#include "platform/qt/message_box.h"

#include <QLabel>
#include <QStatusBar>

namespace {
constexpr std::int64_t cameraBufferBytes = 1'440'000;
}

// Delegates to the main constructor with the system counter as the time source.
TFMain::TFMain(TOvSettings& ovSettings, QWidget* parent)
    : TFMain(ovSettings, systemCounter(), parent)
{
}

TFMain::TFMain(TOvSettings& ovSettings, const PerformanceCounter& counter, QWidget* parent)
    : QMainWindow(parent)
    , settings(ovSettings)
    , cameraBuffer(cameraBufferBytes)
    , chrono(counter)
    , frequencemetre(counter)
{
    setWindowTitle(QStringLiteral("Ovelio"));
    savedCaption = windowTitle();

    StatusBar1 = new QStatusBar(this);
    const int panelWidths[4] = {200, 200, 100, 100};
    for (int i = 0; i < 4; ++i) {
        statusPanels[static_cast<std::size_t>(i)] = new QLabel(StatusBar1);
        statusPanels[static_cast<std::size_t>(i)]->setFixedWidth(panelWidths[i]);
        StatusBar1->addWidget(statusPanels[static_cast<std::size_t>(i)]);
    }
    setStatusBar(StatusBar1);
    // While the bar is hidden, statusBarShown is false, so frames are not timed.
    StatusBar1->setEnabled(false);
    StatusBar1->hide();

    // The held lumiere, contraste and inversion must be restored before the table is built from
    // them.
    fPreparerAffichage();
    fRestaurerReglages();
    fConstruireTable();
    fImageParDefaut();
    fTerminerConstruction();
}

TFMain::~TFMain() = default;

void TFMain::fAfficherErreur(const QString& text)
{
    platform::ShowMessage(text);
}
