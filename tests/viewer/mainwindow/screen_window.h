// The main window on an X server of its own (the screen tests run under xvfb-run): shown at the
// desktop's corner with a 640 x 480 client area, and what the server shows of that area read
// back with ImageMagick's import. Each test program includes this once; it brings its main().
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

#include "viewer/mainwindow/TFMain.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/windows/TZoneImage.h"

namespace screentest {

// Lets the window and the X server work for ms milliseconds.
inline void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class ScreenWindow : public ::testing::Test {
protected:
    // The window shown, its start-up done, nothing running; prepare(window) runs before the client
    // area takes its size (the window-size mode, for one).
    template <class Prepare>
    void Open(Prepare prepare) {
        settings = std::make_unique<TOvSettings>(std::string());
        settings->files.firstLaunch = false;
        window = std::make_unique<TFMain>(*settings);
        window->move(0, 0);
        window->show();
        Wait(300);
        window->source.statusProg = 0;
        prepare(*window);
        // The frame around the client area is the server's to make: a few rounds settle it.
        for (int i = 0; i < 3; ++i) {
            const QSize zone = window->zoneImage->size();
            window->resize(window->width() + 640 - zone.width(), window->height() + 480 - zone.height());
            Wait(100);
        }
        ASSERT_EQ(window->zoneImage->size(), QSize(640, 480));
    }

    // The client area as the X server shows it.
    QImage Grab() {
        Wait(200);
        const QString file = dir.filePath(QStringLiteral("root.ppm"));
        EXPECT_EQ(
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file}), 0);
        const QImage root(file);
        const QPoint origin = window->zoneImage->mapToGlobal(QPoint(0, 0));
        return root.copy(QRect(origin, window->zoneImage->size()));
    }

    QTemporaryDir dir;
    std::unique_ptr<TOvSettings> settings;
    std::unique_ptr<TFMain> window;
};

}  // namespace screentest

// The application lives in main so that it is gone before the process's exit handlers run.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "run under xvfb-run\n");
        return 1;
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
