// Keys typed on a real keyboard of an X server of its own (United States layout): xdotool presses
// them through the XTEST extension, the X server hands them to the main window, and the picture
// the server shows is read back.
#include "tests/viewer/mainwindow/screen_window.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QStringList>

#include <algorithm>

namespace {

using screentest::WaitUntil;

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
        ASSERT_TRUE(WaitUntil([this] { return window->isActiveWindow(); }));
    }

    // Types keys as xdotool names them, one argument each, then lets the window handle them until
    // handled() holds. The server hands the keys over in order: once the last one's effect shows,
    // the ones before it have been handled too.
    template <class Handled>
    void Type(const QStringList& keys, Handled handled) {
        QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")};
        args += keys;
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0);
        ASSERT_TRUE(WaitUntil(handled)) << "the keys " << keys.join(QLatin1Char(' ')).toStdString()
                                        << " were not handled";
    }

    // The client area's pixel at (x, y) as the X server shows it, once it is the colour expected
    // (else, after a generous time, the one it has then).
    QRgb ScreenPixel(int x, int y, QRgb expected) {
        const QImage shot =
            GrabWhen([&](const QImage& image) { return (image.pixel(x, y) & 0xFFFFFF) == (expected & 0xFFFFFF); });
        return shot.isNull() ? 0 : shot.pixel(x, y) & 0xFFFFFF;
    }
};

// The texts of the key presses that reach the program's widgets, as its keyboard layout made them.
class TypedTexts : public QObject {
public:
    TypedTexts() { QCoreApplication::instance()->installEventFilter(this); }
    ~TypedTexts() override { QCoreApplication::instance()->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) texts << static_cast<QKeyEvent*>(event)->text();
        return false;
    }
};

// Switches the server's keyboard to a layout; the United States layout comes back with the object,
// also when the test stops early, so the test program's other cases keep it.
class KeyboardLayout {
public:
    explicit KeyboardLayout(const QString& layout) {
        switched_ = QProcess::execute(QStringLiteral("setxkbmap"), {layout}) == 0;
    }
    ~KeyboardLayout() { EXPECT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}), 0); }
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;
    bool switched() const { return switched_; }

private:
    bool switched_ = false;
};

}  // namespace

TEST_F(KeyboardScreen, ZAndTheUpArrowZoomAndRepaint) {
    EXPECT_EQ(ScreenPixel(10, 240, kStripe), kStripe & 0xFFFFFF);
    // Plain Z through its menu short-cut, the arrow through the message hook.
    Type({QStringLiteral("z"), QStringLiteral("Up")}, [this] { return window->view.zoom != 1.0f; });
    EXPECT_EQ(window->adjustments.modeParam, 2);
    EXPECT_NEAR(static_cast<double>(window->view.zoom), 1.18911, 1e-5);
    EXPECT_EQ(ScreenPixel(10, 240, kGrey), kGrey & 0xFFFFFF);

    // Left: back to zoom 1, the stripe is back.
    Type({QStringLiteral("Left")}, [this] { return window->view.zoom == 1.0f; });
    EXPECT_EQ(ScreenPixel(10, 240, kStripe), kStripe & 0xFFFFFF);
}

TEST_F(KeyboardScreen, ShiftDigitIsMatchedOnTheKeyWhereShiftOneTypesAnExclamationMark) {
    int automatic = 0;
    int dark = 0;
    QObject::connect(window->menus.smAuto, &QAction::triggered, [&automatic] { ++automatic; });
    QObject::connect(window->menus.smSombre, &QAction::triggered, [&dark] { ++dark; });
    // On this layout Shift+1 types "!" and Shift+2 "@".
    Type({QStringLiteral("shift+1")}, [&automatic] { return automatic > 0; });
    Type({QStringLiteral("shift+2")}, [&dark] { return dark > 0; });
    EXPECT_EQ(automatic, 1);
    EXPECT_EQ(dark, 1);
}

TEST_F(KeyboardScreen, ShiftDigitOnALayoutWhoseDigitRowTypesLetters) {
    int automatic = 0;
    int dark = 0;
    QObject::connect(window->menus.smAuto, &QAction::triggered, [&automatic] { ++automatic; });
    QObject::connect(window->menus.smSombre, &QAction::triggered, [&dark] { ++dark; });
    // Lithuanian: the keys of 1 and 2 type "ą" and "č", with Shift "Ą" and "Č"; no digit at all.
    // The layout change reaches the window before the keys typed after it.
    const KeyboardLayout lithuanian(QStringLiteral("lt"));
    ASSERT_TRUE(lithuanian.switched());
    const TypedTexts typed;
    Type({QStringLiteral("shift+aogonek")}, [&automatic] { return automatic > 0; });
    Type({QStringLiteral("shift+ccaron")}, [&dark] { return dark > 0; });
    EXPECT_EQ(automatic, 1);
    EXPECT_EQ(dark, 1);
    // The window had the layout: the keys typed their letters, not the United States "!" and "@".
    EXPECT_TRUE(typed.texts.contains(QStringLiteral("Ą"))) << typed.texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(typed.texts.contains(QStringLiteral("Č"))) << typed.texts.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(typed.texts.contains(QStringLiteral("!")));
}

TEST_F(KeyboardScreen, WindowKeysWithTheirModifiers) {
    // F7 by the window's own key road; Alt+C selects nothing; Alt+Up pans by sixteen steps.
    Type({QStringLiteral("F7")}, [this] { return window->adjustments.iScenario == 1; });
    Type({QStringLiteral("n")}, [this] { return window->adjustments.modeParam == 1; });
    window->view.zoom = 4.0f;
    window->fAfficherImage();
    const int centreY = window->view.roiCentreY;
    // Alt+C comes first; the pan after it shows that it has been handled.
    Type({QStringLiteral("alt+c"), QStringLiteral("alt+Up")}, [&] { return window->view.roiCentreY != centreY; });
    EXPECT_EQ(window->adjustments.modeParam, 1);
    EXPECT_EQ(window->view.roiCentreY, std::min(centreY + 16 * 100 / 4, 576 - window->view.roiHalfHeight));
}
