// The main window of the menu-command tests: its program folder a private one, its network
// client, capture object and on-screen label recording stand-ins, the program's plug-ins when
// asked, its open dialog and message box answered by the test, and the frame messages posted to
// it counted.
#pragma once

#include "include/ov/app_messages.h"
#include "platform/clock/PerformanceCounter.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/idle_capture.h"
#include "tests/support/recording_label.h"
#include "tests/support/test_application.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/network/NetworkCameras.h"
#include "viewer/pluginhost/SharedLibraryPluginHost.h"
#include "viewer/settings/OvSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace commandstest {

using ovtest::Drain;

// What the stand-ins saw, in order.
struct Calls {
    std::vector<std::string> list;
};

class FakeNetwork final : public NetworkClient {
public:
    void SetCamera(int) override {}
    bool Playing() const override { return false; }
    void SetSourceBitmap(TBitmap24&, std::uint8_t&) override {}
    FakeNetwork(Calls& calls, bool available) : calls_(calls), available_(available) {}
    bool IsAvailable() const override { return available_; }
    void Start() override { calls_.list.push_back("Start"); }
    void Stop() override { calls_.list.push_back("Stop"); }
    void CountProcessedFrame() override {}

private:
    Calls& calls_;
    bool available_;
};

class FakeCapture final : public ovtest::IdleCapture {
public:
    explicit FakeCapture(std::string name) : name_(std::move(name)) {}
    std::int32_t deviceIndex() const override { return name_.empty() ? -1 : 0; }
    bool deviceName(std::string& name) const override {
        name = name_;
        return !name_.empty();
    }

private:
    std::string name_;
};

class Window : public TFMain {
public:
    using TFMain::TFMain;
    QString chosenProgram;  // what the text-processor choice answers; empty: cancelled
    bool realChooser = false;  // the window's own chooser answers instead
    int choices = 0;
    std::vector<QString> boxes;  // texts of the plain message boxes
    bool desktopOpens = true;    // false: the desktop has no program to show a file

protected:
    QString fChoisirProgramme() override {
        ++choices;
        return realChooser ? TFMain::fChoisirProgramme() : chosenProgram;
    }
    void fMontrerMessage(const QString& text) override { boxes.push_back(text); }
    bool fOuvrirAvecLeBureau(const QString& path) override { return desktopOpens && TFMain::fOuvrirAvecLeBureau(path); }
};

// Counts WM_APP+100 on its way to the window's hook (installed after it, so it sees it first).
class FrameCounter : public QObject {
public:
    int frames = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (static_cast<int>(e->type()) == ov::kMsgFrame) ++frames;
        return false;
    }
};

struct Options {
    bool network = false;
    std::string deviceName;
};

// One window over a private program folder, started up (WM_APP+107 handled).
class WindowFixture {
public:
    // pluginFolder: the plug-ins to load; empty for none.
    void Make(const Options& options = {}, const std::string& pluginFolder = {}) {
        ovtest::TestApplication();
        NetworkCameras() = {};
        if (!settings) settings = std::make_unique<TOvSettings>(program.path);
        MainWindowCollaborators parts;
        parts.network = std::make_unique<FakeNetwork>(calls, options.network);
        parts.capture = std::make_unique<FakeCapture>(options.deviceName);
        parts.label = std::make_unique<ovtest::LabelInto>(messages);
        if (!pluginFolder.empty()) parts.pluginHost = std::make_unique<SharedLibraryPluginHost>(pluginFolder);
        window = std::make_unique<Window>(*settings, systemCounter(), std::move(parts));
        window->programFolder = QString::fromStdString(program.path);
        Drain();
        counter = std::make_unique<FrameCounter>();
        QCoreApplication::instance()->installEventFilter(counter.get());
        messages.clear();
    }
    void Release() {
        counter.reset();
        window.reset();
        settings.reset();
        Drain();
        NetworkCameras() = {};
    }
    // The frames posted since the last call, once they have been delivered.
    int Frames() {
        Drain();
        const int n = counter->frames;
        counter->frames = 0;
        return n;
    }

    testfiles::TempDir program;
    std::unique_ptr<TOvSettings> settings;
    std::unique_ptr<Window> window;
    std::unique_ptr<FrameCounter> counter;
    std::vector<QString> messages;
    Calls calls;
};

// Triggers `item` and hands the modal dialog it opens to `act`, which must close it; the class
// name of that dialog, empty when none opened. One left open fails the test and is closed.
inline std::string OpenModal(QAction* item, const std::function<void(QDialog&)>& act) {
    std::string opened;
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&opened, &act, poll] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll->stop();
        opened = dialog->metaObject()->className();
        act(*dialog);
        poll->deleteLater();
    });
    poll->start();
    QTimer::singleShot(5000, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the dialog stayed open";
            w->close();
        }
    });
    item->trigger();
    return opened;
}

}  // namespace commandstest
