// Keys typed on a real keyboard of an X server of its own (run under xvfb-run, United States
// layout): xdotool presses them through the XTEST extension, the X server hands them to the
// main window, and the picture the server shows is read back.
#include "tests/viewer/mainwindow/screen_window.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

using screentest::Wait;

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

class KeyboardScreen : public screentest::ScreenWindow {
protected:
    void SetUp() override {
        Open([](TFMain& w) {
            w.source.modeSource = 0;
            w.view.modeWin = 1;  // the turn key keeps the window where it is
        });
        if (HasFatalFailure()) return;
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
    QRgb ScreenPixel(int x, int y) { return Grab().pixel(x, y) & 0xFFFFFF; }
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
