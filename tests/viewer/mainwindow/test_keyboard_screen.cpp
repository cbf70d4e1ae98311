// Keys typed on a real keyboard of an X server of its own (run under xvfb-run, United States
// layout): xdotool presses them through the XTEST extension, the X server hands them to the
// main window, and the picture the server shows is read back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

#include "viewer/mainwindow/TFMain.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/windows/TZoneImage.h"

namespace {

void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

const QRgb kStripe = qRgb(0, 0, 255);
const QRgb kGrey = qRgb(128, 128, 128);

// A grey frame with a blue stripe over its 40 leftmost columns: at zoom 1 the stripe shows at
// the left edge of the client area; one zoom step up crops it away.
void PaintStripe(TBitmap24& frame) {
    for (int row = 0; row < frame.height(); ++row) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb c = x < 40 ? kStripe : kGrey;
            std::uint8_t* p = frame.row(row) + 3 * x;
            p[0] = static_cast<std::uint8_t>(qBlue(c));
            p[1] = static_cast<std::uint8_t>(qGreen(c));
            p[2] = static_cast<std::uint8_t>(qRed(c));
        }
    }
}

class KeyboardScreen : public ::testing::Test {
protected:
    void SetUp() override {
        settings = std::make_unique<TOvSettings>(std::string());
        settings->files.firstLaunch = false;
        window = std::make_unique<TFMain>(*settings);
        window->move(0, 0);
        window->show();
        Wait(300);
        window->source.statusProg = 0;
        window->source.modeSource = 0;
        window->view.modeWin = 1;  // the turn key keeps the window where it is
        for (int i = 0; i < 3; ++i) {
            const QSize zone = window->zoneImage->size();
            window->resize(window->width() + 640 - zone.width(), window->height() + 480 - zone.height());
            Wait(100);
        }
        ASSERT_EQ(window->zoneImage->size(), QSize(640, 480));
        PaintStripe(window->frame.displayBitmap);
        window->fAfficherImage();
        // No window manager: the window takes the X input focus itself.
        window->activateWindow();
        QElapsedTimer t;
        t.start();
        while (!window->isActiveWindow() && t.elapsed() < 5000) Wait(50);
        ASSERT_TRUE(window->isActiveWindow());
    }

    // Types keys as xdotool names them, one argument each, then lets the window handle them.
    void Type(const QStringList& keys) {
        QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")};
        args += keys;
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0);
        Wait(400);
    }

    // The client area's pixel at (x, y) as the X server shows it.
    QRgb ScreenPixel(int x, int y) {
        const QString file = dir.filePath(QStringLiteral("root.ppm"));
        EXPECT_EQ(
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file}), 0);
        const QImage root(file);
        const QPoint origin = window->zoneImage->mapToGlobal(QPoint(x, y));
        return root.pixel(origin) & 0xFFFFFF;
    }

    QTemporaryDir dir;
    std::unique_ptr<TOvSettings> settings;
    std::unique_ptr<TFMain> window;
};

}  // namespace

TEST_F(KeyboardScreen, ZAndTheUpArrowZoomAndRepaint) {
    EXPECT_EQ(ScreenPixel(10, 240), kStripe & 0xFFFFFF);
    // Plain Z through its menu short-cut, the arrow through the message hook.
    Type({QStringLiteral("z"), QStringLiteral("Up")});
    EXPECT_EQ(window->adjustments.modeParam, 2);
    EXPECT_NEAR(static_cast<double>(window->view.zoom), 1.18911, 1e-5);
    EXPECT_EQ(ScreenPixel(10, 240), kGrey & 0xFFFFFF);

    // Left: back to zoom 1, the stripe is back.
    Type({QStringLiteral("Left")});
    EXPECT_EQ(window->view.zoom, 1.0f);
    EXPECT_EQ(ScreenPixel(10, 240), kStripe & 0xFFFFFF);
}

TEST_F(KeyboardScreen, ShiftDigitIsMatchedOnTheKeyWhereShiftOneTypesAnExclamationMark) {
    int automatic = 0;
    int dark = 0;
    QObject::connect(window->menus.smAuto, &QAction::triggered, [&automatic] { ++automatic; });
    QObject::connect(window->menus.smSombre, &QAction::triggered, [&dark] { ++dark; });
    // On this layout Shift+1 types "!" and Shift+2 "@".
    Type({QStringLiteral("shift+1")});
    EXPECT_EQ(automatic, 1);
    Type({QStringLiteral("shift+2")});
    EXPECT_EQ(dark, 1);
    EXPECT_EQ(automatic, 1);
}

TEST_F(KeyboardScreen, ShiftDigitOnALayoutWhoseDigitRowTypesLetters) {
    int automatic = 0;
    int dark = 0;
    QObject::connect(window->menus.smAuto, &QAction::triggered, [&automatic] { ++automatic; });
    QObject::connect(window->menus.smSombre, &QAction::triggered, [&dark] { ++dark; });
    // Lithuanian: the keys of 1 and 2 type "ą" and "č", with Shift "Ą" and "Č"; no digit at all.
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("lt")}), 0);
    Wait(300);
    Type({QStringLiteral("shift+aogonek")});
    Type({QStringLiteral("shift+ccaron")});
    ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}), 0);
    Wait(300);
    EXPECT_EQ(automatic, 1);
    EXPECT_EQ(dark, 1);
}

TEST_F(KeyboardScreen, WindowKeysWithTheirModifiers) {
    // F7 by the window's own key road; Alt+C selects nothing; Alt+Up pans by sixteen steps.
    Type({QStringLiteral("F7")});
    EXPECT_EQ(window->adjustments.iScenario, 1);
    Type({QStringLiteral("n")});
    EXPECT_EQ(window->adjustments.modeParam, 1);
    Type({QStringLiteral("alt+c")});
    EXPECT_EQ(window->adjustments.modeParam, 1);
    window->view.zoom = 4.0f;
    window->fAfficherImage();
    const int centreY = window->view.roiCentreY;
    Type({QStringLiteral("alt+Up")});
    EXPECT_EQ(window->view.roiCentreY, std::min(centreY + 16 * 100 / 4, 576 - window->view.roiHalfHeight));
}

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
