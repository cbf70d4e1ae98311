// The main window on an X server of its own (the test support's Xvfb, started by main): shown at
// the desktop's corner with a 640 x 480 client area, and what the server shows of that area read
// back with ImageMagick's import. Each test program includes this once; it brings its main().
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/program_run.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/windows/TZoneImage.h"

namespace screentest {

// How long the window and the server get to reach an expected state: far more than they need.
constexpr int kPatienceMs = 20000;

// Lets the window and the X server work until done() holds, at most kPatienceMs; whether it held.
template <class Done>
bool WaitUntil(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > kPatienceMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class ScreenWindow : public ::testing::Test {
protected:
    ScreenWindow() { ovtest::Leftovers().watchFolder(dir.path().toStdString()); }

    // The window shown, its start-up done, nothing running; prepare(window) runs before the client
    // area takes its size (the window-size mode, for one).
    template <class Prepare>
    void Open(Prepare prepare) {
        settings = std::make_unique<TOvSettings>(std::string());
        settings->files.firstLaunch = false;
        window = std::make_unique<TFMain>(*settings);
        window->move(0, 0);
        window->show();
        ASSERT_TRUE(
            WaitUntil([this] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }));
        window->source.statusProg = 0;
        prepare(*window);
        SizeClientArea(640, 480);
    }

    // Sizes the window so that its client area is w x h. The frame around the client area is the
    // server's to make: each round asks for the size that the last one lacked.
    void SizeClientArea(int w, int h) {
        const QSize wanted(w, h);
        for (int round = 0; round < 5 && window->zoneImage->size() != wanted; ++round) {
            const QSize zone = window->zoneImage->size();
            window->resize(window->width() + w - zone.width(), window->height() + h - zone.height());
            WaitUntil([&] { return window->zoneImage->size() != zone; });
        }
        ASSERT_EQ(window->zoneImage->size(), wanted);
    }

    // The client area as the X server shows it once shows(image) holds; the last one read when
    // that did not happen within kPatienceMs, for the caller's checks to report.
    template <class Shows>
    QImage GrabWhen(Shows shows) {
        QImage area;
        QElapsedTimer t;
        t.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            area = GrabOnce();
            if (!area.isNull() && shows(area)) break;
        } while (t.elapsed() < kPatienceMs);
        return area;
    }

    QTemporaryDir dir;
    std::unique_ptr<TOvSettings> settings;
    std::unique_ptr<TFMain> window;

private:
    QImage GrabOnce() {
        const QString file = dir.filePath(QStringLiteral("root.ppm"));
        EXPECT_EQ(
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file}), 0);
        const QImage root(file);
        const QPoint origin = window->zoneImage->mapToGlobal(QPoint(0, 0));
        return root.copy(QRect(origin, window->zoneImage->size()));
    }
};

}  // namespace screentest

// The X server lives in main, around the application, so that both are gone before the process's
// exit handlers run; the window and the tools the tests run (import, xdotool, setxkbmap) find it
// through DISPLAY.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    programrun::XServer server;
    if (!server.start()) {
        std::fprintf(stderr, "no X server could be started (Xvfb)\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
