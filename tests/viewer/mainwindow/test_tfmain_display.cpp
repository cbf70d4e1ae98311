// The display of the main window on the offscreen platform: what the resize is asked, panning,
// the window geometry kept in the settings, the on-screen label and the status messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/client_area.h"
#include "tests/support/test_application.h"
#include "viewer/windows/TFAfficheur.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/windows/TZoneImage.h"
#include "viewer/display/fenetre.h"
#include "viewer/settings/OvSettings.h"

namespace {

using ovtest::Drain;

struct ResizeCall {
    int calls = 0;
    int srcWidth = 0, srcHeight = 0, srcStep = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int dstStep = 0, dstWidth = 0, dstHeight = 0;
    double xFactor = 0, yFactor = 0;
    int interpolation = 0;
};
ResizeCall lastCall;

int recordingResize(const unsigned char*, int srcWidth, int srcHeight, int srcStep, int x, int y, int width,
                    int height, unsigned char*, int dstStep, int dstWidth, int dstHeight, double xFactor,
                    double yFactor, int interpolation) {
    lastCall = {lastCall.calls + 1, srcWidth, srcHeight, srcStep, x, y, width, height, dstStep,
                dstWidth, dstHeight, xFactor, yFactor, interpolation};
    return 0;
}

// The main window with its navigator updates counted.
class WatchedMain : public TFMain {
public:
    using TFMain::TFMain;
    int navigatorUpdates = 0;
    void fMajNavigateur() override { ++navigatorUpdates; }
};

// Records its call and writes a checkerboard of single pixels over the whole destination: any
// scaling on the way to the screen blurs it or doubles its squares.
int checkerResize(const unsigned char* src, int srcWidth, int srcHeight, int srcStep, int x, int y, int width,
                  int height, unsigned char* dst, int dstStep, int dstWidth, int dstHeight, double xFactor,
                  double yFactor, int interpolation) {
    recordingResize(src, srcWidth, srcHeight, srcStep, x, y, width, height, dst, dstStep, dstWidth, dstHeight,
                    xFactor, yFactor, interpolation);
    for (int r = 0; r < dstHeight; ++r)
        for (int c = 0; c < dstWidth; ++c)
            std::memset(dst + r * dstStep + 3 * c, (r + c) % 2 ? 0xFF : 0x00, 3);
    return 0;
}

class MainDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        settings = std::make_unique<TOvSettings>(std::string());
        settings->files.firstLaunch = false;
        window = std::make_unique<WatchedMain>(*settings);
        window->show();
        Drain();
        window->source.statusProg = 0;
        window->source.modeSource = 0;
        window->fonctionResize = recordingResize;
        lastCall = {};
    }

    // The window's on-screen label, owned by the window.
    TFAfficheur* AttachLabel() {
        auto label = std::make_unique<TFAfficheur>(window.get(), window->StatusBar1);
        TFAfficheur* seen = label.get();
        window->setLabel(std::move(label));
        return seen;
    }

    void TearDown() override {
        FAfficheur = nullptr;
        window.reset();
        settings.reset();
    }

    // Sizes the window so that its client area is exactly w x h.
    void ClientSize(int w, int h) {
        ovtest::SizeClientArea(*window, w, h);
        lastCall = {};
    }

    std::unique_ptr<TOvSettings> settings;
    std::unique_ptr<WatchedMain> window;
    TFAfficheur* FAfficheur = nullptr;
};

void Mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(MainDisplay, ResizeIsAskedForTheRegionWithRightAndBottomAndTheChosenInterpolation) {
    ClientSize(1000, 700);
    for (int mode = 0; mode <= 2; ++mode) {
        SCOPED_TRACE(mode);
        settings->expert.interpolation = mode;
        lastCall = {};
        window->fAfficherImage();
        ASSERT_EQ(lastCall.calls, 1);
        EXPECT_EQ(lastCall.srcWidth, 720);
        EXPECT_EQ(lastCall.srcHeight, 576);
        EXPECT_EQ(lastCall.srcStep, 2160);
        EXPECT_EQ(lastCall.x, 0);
        EXPECT_EQ(lastCall.y, 36);
        EXPECT_EQ(lastCall.width, 720);
        EXPECT_EQ(lastCall.height, 540);
        EXPECT_EQ(lastCall.dstStep, 3000);
        EXPECT_EQ(lastCall.dstWidth, 1000);
        EXPECT_EQ(lastCall.dstHeight, 700);
        EXPECT_DOUBLE_EQ(lastCall.xFactor, 1000.0 / 720.0);
        EXPECT_DOUBLE_EQ(lastCall.yFactor, 1000.0 / 720.0);
        EXPECT_EQ(lastCall.interpolation, 1 << mode);
    }
    EXPECT_EQ(window->view.roi.left, 0);
    EXPECT_EQ(window->view.roi.top, 36);
    EXPECT_EQ(window->view.roi.right, 720);
    EXPECT_EQ(window->view.roi.bottom, 540);
}

TEST_F(MainDisplay, PictureIsComposedInTheScreensOwnPixelsAndDrawnOneToOne) {
    ClientSize(500, 350);
    const qreal ratio = window->zoneImage->devicePixelRatioF();
    // The second run of this test sets a scale factor of 2: it must reach the window.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2")) {
        ASSERT_EQ(ratio, 2.0);
    }
    const int cw = qRound(500 * ratio);
    const int ch = qRound(350 * ratio);
    window->fonctionResize = checkerResize;
    window->fAfficherImage();
    ASSERT_EQ(lastCall.calls, 1);
    EXPECT_EQ(lastCall.dstWidth, cw);
    EXPECT_EQ(lastCall.dstHeight, ch);
    EXPECT_EQ(lastCall.dstStep, ((cw * 24 + 31) >> 5) << 2);
    EXPECT_DOUBLE_EQ(lastCall.xFactor, cw / 720.0);
    EXPECT_EQ(window->frame.backBuffer.width(), cw);
    EXPECT_EQ(window->view.clientRect.right, cw);
    EXPECT_EQ(window->view.clientRect.bottom, ch);

    const QImage shown = window->zoneImage->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(cw, ch));
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(7, 3), QPoint(cw - 1, ch - 1),
                           QPoint(cw - 2, ch - 1), QPoint(cw / 2, ch / 2 + 1)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        // Screen row y is memory row ch - 1 - y of the back buffer.
        const bool white = (ch - 1 - p.y() + p.x()) % 2 != 0;
        EXPECT_EQ(shown.pixel(p) & 0xFFFFFFu, white ? 0xFFFFFFu : 0u);
    }
}

TEST_F(MainDisplay, DragCountsTheScreensPixelsLikeThePicture) {
    ClientSize(500, 350);
    const qreal ratio = window->zoneImage->devicePixelRatioF();
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2")) {
        ASSERT_EQ(ratio, 2.0);
    }
    QWidget* zone = window->zoneImage;
    window->view.zoom = 1.0f;
    window->view.roiCentreX = 300;
    window->view.roiCentreY = 250;
    Mouse(zone, QEvent::MouseButtonPress, 100, 100, Qt::LeftButton, Qt::LeftButton);
    Mouse(zone, QEvent::MouseMove, 150, 80, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->view.roiCentreX, 300 - qRound(50 * ratio));
    EXPECT_EQ(window->view.roiCentreY, 250 - qRound(20 * ratio));
    Mouse(zone, QEvent::MouseButtonRelease, 150, 80, Qt::LeftButton, Qt::NoButton);
}

TEST_F(MainDisplay, UnscaledWindowSizeCallsNoResize) {
    ClientSize(760, 600);
    window->fAfficherImage();
    EXPECT_EQ(lastCall.calls, 0);
}

TEST_F(MainDisplay, RotationOneWorksOnTheTurnedFrame) {
    ClientSize(1000, 700);
    window->view.rotation = 1;
    window->view.roiCentreX = 288;
    window->view.roiCentreY = 360;
    window->fAfficherImageTournee();
    EXPECT_EQ(window->frame.rotatedBitmap.width(), 576);
    EXPECT_EQ(window->frame.rotatedBitmap.height(), 720);
    ASSERT_EQ(lastCall.calls, 1);
    EXPECT_EQ(lastCall.srcWidth, 576);
    EXPECT_EQ(lastCall.srcHeight, 720);
    EXPECT_EQ(lastCall.srcStep, 1728);
    EXPECT_EQ(lastCall.x, 0);
    EXPECT_EQ(lastCall.y, 159);
    EXPECT_EQ(lastCall.width, 576);
    EXPECT_EQ(lastCall.height, 561);
    EXPECT_DOUBLE_EQ(lastCall.xFactor, 1000.0 / 576.0);
}

TEST_F(MainDisplay, EmptyClientAreaSkipsPainting) {
    ClientSize(640, 480);
    window->zoneImage->resize(0, 480);
    window->fAfficherImage();
    window->zoneImage->resize(640, 0);
    window->fAfficherImageTournee();
    EXPECT_EQ(lastCall.calls, 0);
    // Called on its own, the region computation leaves the region alone.
    window->view.roi = ov::Rect{1, 2, 3, 4};
    window->fCalculerRoi(720, 576);
    EXPECT_EQ(window->view.roi.right, 3);
}

TEST_F(MainDisplay, StatusBarPanelsOfThePainting) {
    ClientSize(640, 480);
    window->StatusBar1->show();
    window->source.modeSource = 2;
    window->fAfficherImage();
    EXPECT_TRUE(window->statusPanels[0]->text().startsWith(QStringLiteral("temps d'affichage: ")));
    EXPECT_TRUE(window->statusPanels[0]->text().endsWith(QStringLiteral(" µs")));
    EXPECT_EQ(window->statusPanels[2]->text(), QStringLiteral("0.00  im/s"));
    EXPECT_EQ(window->statusPanels[3]->text(), QStringLiteral("camera mode"));
}

// Counts the mouse presses that reach the objects it watches.
class PressCounter : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
};

TEST_F(MainDisplay, StatusBarPanelsAreDrawnInTheTextColourAndTakeNoClicks) {
    ClientSize(640, 480);
    window->StatusBar1->show();
    window->statusPanels[3]->setText(QStringLiteral("MMMM network mode"));
    Drain();
    QLabel* panel = window->statusPanels[3];
    ASSERT_TRUE(panel->isVisible());

    // The darkest pixel of the drawn text is the text colour of an enabled widget, not the
    // pale grey of a disabled one.
    const QImage drawn = panel->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
    const int text = qGray(panel->palette().color(QPalette::Active, QPalette::WindowText).rgb());
    const int disabledText = qGray(panel->palette().color(QPalette::Disabled, QPalette::WindowText).rgb());
    ASSERT_GT(disabledText - text, 60);  // the style tells the two apart
    EXPECT_LE(darkest, text + 30) << "text drawn in grey " << darkest;
    EXPECT_EQ(panel->palette().currentColorGroup(), QPalette::Active);

    // Clicks on the status bar go to the window beneath, never to the bar or its panels.
    PressCounter counter;
    window->StatusBar1->installEventFilter(&counter);
    for (QLabel* p : window->statusPanels) p->installEventFilter(&counter);
    PressCounter underneath;
    window->installEventFilter(&underneath);
    const QPoint inPanel = panel->mapTo(window.get(), panel->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inPanel);
    const QPoint inBar = window->StatusBar1->mapTo(window.get(), QPoint(window->StatusBar1->width() - 3, 3));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inBar);
    Drain();
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(underneath.presses, 2);
}

TEST_F(MainDisplay, DragMovesTheRegionAgainstTheMouseAndOnlyWithTheLeftButton) {
    ClientSize(1000, 700);
    QWidget* zone = window->zoneImage;
    struct {
        float zoom;
        int dx, dy;
        int centreDx, centreDy;
    } const cases[] = {
        {1.0f, 60, 0, -60, 0},    // drag right: parts further left
        {1.0f, 0, 60, 0, 60},     // drag down: parts higher up (rows count from the bottom)
        {2.0f, -50, -31, 25, -16},  // halved by the zoom; 250 - 15.5 truncates to 234
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " zoom " << c.zoom);
        window->view.zoom = c.zoom;
        window->view.roiCentreX = 300;
        window->view.roiCentreY = 250;
        Mouse(zone, QEvent::MouseButtonPress, 400, 300, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(zone->cursor().shape(), Qt::PointingHandCursor);
        Mouse(zone, QEvent::MouseMove, 400 + c.dx, 300 + c.dy, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(window->view.roiCentreX, 300 + c.centreDx);
        EXPECT_EQ(window->view.roiCentreY, 250 + c.centreDy);
        Mouse(zone, QEvent::MouseButtonRelease, 400 + c.dx, 300 + c.dy, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(zone->cursor().shape(), Qt::ArrowCursor);
    }
    // The right button starts no drag, and a move with it held changes nothing.
    window->view.zoom = 1.0f;
    window->view.roiCentreX = 300;
    window->view.roiCentreY = 250;
    Mouse(zone, QEvent::MouseButtonPress, 10, 10, Qt::RightButton, Qt::RightButton);
    EXPECT_NE(zone->cursor().shape(), Qt::PointingHandCursor);
    Mouse(zone, QEvent::MouseMove, 200, 200, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(window->view.roiCentreX, 300);
    EXPECT_EQ(window->view.roiCentreY, 250);
    Mouse(zone, QEvent::MouseButtonRelease, 200, 200, Qt::RightButton, Qt::NoButton);
}

TEST_F(MainDisplay, NavigatorFollowsAResizeAPressAndEveryDragMove) {
    ClientSize(1000, 700);
    window->navigatorUpdates = 0;
    window->resize(window->width() - 100, window->height() - 50);
    Drain();
    EXPECT_EQ(window->navigatorUpdates, 1);

    QWidget* zone = window->zoneImage;
    window->navigatorUpdates = 0;
    Mouse(zone, QEvent::MouseButtonPress, 400, 300, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(window->navigatorUpdates, 1);
    Mouse(zone, QEvent::MouseMove, 420, 300, Qt::NoButton, Qt::LeftButton);
    Mouse(zone, QEvent::MouseMove, 440, 310, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->navigatorUpdates, 3);
    Mouse(zone, QEvent::MouseButtonRelease, 440, 310, Qt::LeftButton, Qt::NoButton);
    // Other buttons neither start a drag nor move the region.
    Mouse(zone, QEvent::MouseButtonPress, 10, 10, Qt::RightButton, Qt::RightButton);
    Mouse(zone, QEvent::MouseMove, 50, 50, Qt::NoButton, Qt::RightButton);
    Mouse(zone, QEvent::MouseButtonRelease, 50, 50, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(window->navigatorUpdates, 3);

    // Not while closing.
    window->source.statusProg = 2;
    window->resize(window->width() + 40, window->height());
    Drain();
    EXPECT_EQ(window->navigatorUpdates, 3);
}

TEST_F(MainDisplay, DraggedPastTheEdgeTheRegionStopsThereAfterTheRepaint) {
    ClientSize(1000, 700);
    window->view.zoom = 2.0f;
    window->fAfficherImage();
    QWidget* zone = window->zoneImage;
    Mouse(zone, QEvent::MouseButtonPress, 900, 300, Qt::LeftButton, Qt::LeftButton);
    Mouse(zone, QEvent::MouseMove, 0, 300, Qt::NoButton, Qt::LeftButton);
    Mouse(zone, QEvent::MouseButtonRelease, 0, 300, Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(window->view.roiCentreX + window->view.roiHalfWidth, 720);
    lastCall = {};
    Drain();  // the posted repaint
    EXPECT_EQ(lastCall.calls, 1);
    EXPECT_EQ(window->view.roiCentreX, 720 - window->view.roiHalfWidth);
    EXPECT_EQ(window->view.roi.right, 720);
}

TEST(Geometrie, StoredUnlessNearTheDesktopSizeAStillImageOrMinimised) {
    struct {
        int w, h, modeSource;
        bool minimised;
        bool kept;
    } const cases[] = {
        {648, 534, 3, false, true},
        {1879, 1039, 3, false, true},   // more than 40 short in both
        {1880, 1040, 3, false, false},  // within 40 in both
        {1880, 1039, 3, false, true},   // more than 40 short in height
        {1920, 900, 3, false, true},    // full width but more than 40 short in height
        {1000, 1080, 2, false, true},
        {648, 534, 1, false, false},    // a still image
        {648, 534, 3, true, false},     // minimised
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " source " << c.modeSource);
        EXPECT_EQ(ovdisplay::garderGeometrie(c.w, c.h, 1920, 1080, c.modeSource, c.minimised), c.kept);
    }
}

TEST(Geometrie, AMaximisedOrFullScreenWindowStoresTheGeometryItIsRestoredTo) {
    const ovdisplay::Geometrie normale{120, 80, 800, 600};
    const ovdisplay::Geometrie actuelle{0, 0, 1216, 990};
    struct {
        const char* name;
        int frameWidth, frameHeight;  // the whole window on a 1280 x 1024 desktop
        bool agrandie, minimisee;
        int modeSource;
        std::optional<ovdisplay::Geometrie> normaleConnue;
        std::optional<ovdisplay::Geometrie> stored;
    } const cases[] = {
        // A 64-pixel dock on the left: the maximised frame is more than 40 short in width.
        {"maximised beside a dock", 1216, 1024, true, false, 3, normale, normale},
        {"maximised over the whole desktop", 1280, 1024, true, false, 3, normale, normale},
        {"full screen", 1280, 1024, true, false, 2, normale, normale},
        {"maximised, restored geometry unknown", 1216, 1024, true, false, 3, std::nullopt, std::nullopt},
        {"maximised with a still image", 1216, 1024, true, false, 1, normale, std::nullopt},
        {"maximised, then minimised", 1216, 1024, true, true, 3, normale, std::nullopt},
        // Not maximised: the 40-pixel rule on the whole window.
        {"normal, smaller", 1216, 1024, false, false, 3, std::nullopt, actuelle},
        {"normal, near the desktop size", 1250, 1000, false, false, 3, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ovdisplay::EtatFenetre e;
        e.actuelle = actuelle;
        if (c.normaleConnue) e.normale = *c.normaleConnue;
        e.largeurCadre = c.frameWidth;
        e.hauteurCadre = c.frameHeight;
        e.largeurBureau = 1280;
        e.hauteurBureau = 1024;
        e.agrandie = c.agrandie;
        e.minimisee = c.minimisee;
        e.modeSource = c.modeSource;
        const std::optional<ovdisplay::Geometrie> got = ovdisplay::geometrieAStocker(e);
        ASSERT_EQ(got.has_value(), c.stored.has_value());
        if (!got) continue;
        EXPECT_EQ(got->left, c.stored->left);
        EXPECT_EQ(got->top, c.stored->top);
        EXPECT_EQ(got->width, c.stored->width);
        EXPECT_EQ(got->height, c.stored->height);
    }
}

TEST_F(MainDisplay, MaximisingStoresTheRestoredGeometryNotTheMaximisedOne) {
    window->source.modeSource = 3;
    OvWindowBlock& w = settings->window;
    window->showNormal();
    window->resize(500, 400);
    window->move(30, 40);
    Drain();
    ASSERT_EQ(w.width, 500);
    // Moved without a resize: nothing stored yet.
    window->move(90, 80);
    Drain();

    window->showMaximized();
    Drain();
    ASSERT_TRUE(window->isMaximized());
    ASSERT_NE(window->size(), QSize(500, 400));
    EXPECT_EQ(w.width, 500);
    EXPECT_EQ(w.height, 400);
    EXPECT_EQ(w.left, 90);
    EXPECT_EQ(w.top, 80);
    EXPECT_TRUE(w.maximised);

    // Closing while maximised stores the same.
    w = OvWindowBlock{};
    window->FormCloseQuery();
    EXPECT_TRUE(w.maximised);
    EXPECT_EQ(w.width, 500);
    EXPECT_EQ(w.height, 400);
    EXPECT_EQ(w.left, 90);
    EXPECT_EQ(w.top, 80);

    // Restored, the window is where it was.
    window->showNormal();
    Drain();
    EXPECT_EQ(window->size(), QSize(500, 400));
    EXPECT_EQ(window->pos(), QPoint(90, 80));
}

TEST_F(MainDisplay, GeometryStoredOnResizeAndCloseByTheRules) {
    OvWindowBlock& w = settings->window;
    window->resize(500, 400);
    window->move(30, 40);
    Drain();
    EXPECT_EQ(w.width, 500);
    EXPECT_EQ(w.height, 400);

    // A still image: neither resizing nor closing stores the size; closing stores the flag.
    window->source.modeSource = 1;
    window->resize(520, 410);
    Drain();
    EXPECT_EQ(w.width, 500);
    w.maximised = true;
    window->FormCloseQuery();
    EXPECT_FALSE(w.maximised);
    EXPECT_EQ(w.width, 500);

    // Closing with another source stores the position and size.
    window->source.modeSource = 3;
    window->FormCloseQuery();
    EXPECT_EQ(w.width, 520);
    EXPECT_EQ(w.height, 410);
    EXPECT_EQ(w.left, window->x());
    EXPECT_EQ(w.top, window->y());

    // Minimised: the geometry stays the restored one.
    w.width = 7;
    window->setWindowState(Qt::WindowMinimized);
    window->fFormResize();
    EXPECT_EQ(w.width, 7);
}

TEST_F(MainDisplay, NearnessToTheDesktopSizeCountsTheWindowsFrame) {
    window->source.modeSource = 3;
    const QSize desktop = window->screen()->geometry().size();
    const QSize frame = window->frameGeometry().size() - window->size();
    ASSERT_GT(frame.width(), 0);
    ASSERT_GT(frame.height(), 0);
    OvWindowBlock& w = settings->window;

    // The client area is 41 short of the desktop, the whole window with its frame less: not stored.
    w.width = 1;
    window->resize(desktop.width() - 41, desktop.height() - 41);
    Drain();
    ASSERT_EQ(window->size(), QSize(desktop.width() - 41, desktop.height() - 41));
    EXPECT_EQ(w.width, 1);
    window->FormCloseQuery();
    EXPECT_EQ(w.width, 1);

    // The whole window 41 short in width: stored, with the client size as the window is restored.
    window->resize(desktop.width() - 41 - frame.width(), desktop.height() - 41);
    Drain();
    EXPECT_EQ(w.width, desktop.width() - 41 - frame.width());
    EXPECT_EQ(w.height, desktop.height() - 41);
}

TEST_F(MainDisplay, ClosingTheWindowRunsTheCloseQuery) {
    settings->window.width = 1;
    window->source.modeSource = 3;
    window->resize(530, 420);
    Drain();
    settings->window.width = 1;
    window->close();
    EXPECT_EQ(settings->window.width, 530);
}

TEST_F(MainDisplay, MaximisedFlagTakenOnResizeExceptWhileStarting) {
    settings->window.maximised = true;
    window->resize(600, 450);
    Drain();
    EXPECT_FALSE(settings->window.maximised);
    window->source.statusProg = 1;
    settings->window.maximised = true;
    window->resize(610, 450);
    Drain();
    EXPECT_TRUE(settings->window.maximised);
}

TEST_F(MainDisplay, LabelIsCreatedHiddenInItsPlace) {
    window->resize(640, 480);
    Drain();
    FAfficheur = AttachLabel();
    EXPECT_FALSE(FAfficheur->isVisible());
    EXPECT_EQ(FAfficheur->geometry(), QRect(10, window->height() - 42 - 10, 200, 42));
    EXPECT_EQ(FAfficheur->windowTitle(), QStringLiteral("FAfficheur"));
}

TEST_F(MainDisplay, LabelSitsAboveTheClientBottomOrTheStatusBar) {
    FAfficheur = AttachLabel();
    window->resize(640, 480);
    Drain();
    window->fDisplayMessage(QStringLiteral("Negative"), 1);
    Drain();
    EXPECT_TRUE(FAfficheur->isVisible());
    EXPECT_EQ(FAfficheur->x(), 10);
    EXPECT_EQ(FAfficheur->height(), 42);
    EXPECT_EQ(FAfficheur->y() + FAfficheur->height(), window->height() - 10);
    EXPECT_EQ(FAfficheur->width(), FAfficheur->stAfficheur->sizeHint().width());
    EXPECT_EQ(FAfficheur->stAfficheur->width(), FAfficheur->width());
    EXPECT_EQ(FAfficheur->stAfficheur->text(), QStringLiteral("Negative"));

    window->StatusBar1->show();
    Drain();  // the client area shrinks: the resize places the label again
    EXPECT_EQ(FAfficheur->y() + FAfficheur->height(), window->height() - 10 - window->StatusBar1->height());

    // A longer text widens the label; it stays 42 high.
    const int narrow = FAfficheur->width();
    window->fDisplayMessage(QStringLiteral("Handwritten text"), 1);
    EXPECT_GT(FAfficheur->width(), narrow);
    EXPECT_EQ(FAfficheur->height(), 42);
}

TEST_F(MainDisplay, LabelTakesTheSettingsLook) {
    FAfficheur = AttachLabel();
    settings->display.background = 0x00FF0000;  // blue, as 0x00BBGGRR
    settings->display.textColour = 0x000000FF;  // red
    settings->display.fontName.Assign("DejaVu Sans");
    window->fDisplayMessage(QStringLiteral("Colour"), 1);
    const QPalette p = FAfficheur->stAfficheur->palette();
    EXPECT_EQ(p.color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(p.color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(FAfficheur->stAfficheur->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(FAfficheur->stAfficheur->font().pixelSize(), 37);
}

TEST_F(MainDisplay, SecondMessageRestartsTheFourSeconds) {
    FAfficheur = AttachLabel();
    window->fDisplayMessage(QStringLiteral("Colour"), 1);
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    ASSERT_TRUE(window->Timer1->isActive());
    EXPECT_EQ(window->Timer1->interval(), 4000);
    // A second message one second on, well before the first one's four seconds are up.
    while (sinceFirst.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(window->Timer1->isActive());
    ASSERT_TRUE(FAfficheur->isVisible());
    const qint64 second = sinceFirst.elapsed();
    window->fDisplayMessage(QStringLiteral("Negative"), 1);
    EXPECT_EQ(FAfficheur->stAfficheur->text(), QStringLiteral("Negative"));
    // The label goes when the timer fires. Counted from the second message it stays its four
    // seconds, less the 5 % a coarse timer may fire early; kept from the first, it would go
    // after 3.2 s at most. A slow run only makes it later.
    QElapsedTimer deadline;
    deadline.start();
    while (FAfficheur->isVisible() && deadline.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(FAfficheur->isVisible());
    EXPECT_GE(sinceFirst.elapsed() - second, 3800 - 5);
    EXPECT_FALSE(window->Timer1->isActive());
}

TEST_F(MainDisplay, TimerHidesTheLabelAndRepaints) {
    FAfficheur = AttachLabel();
    ClientSize(1000, 700);
    window->fDisplayMessage(QStringLiteral("Colour"), 1);
    lastCall = {};
    window->fTimer1Timer();
    EXPECT_FALSE(FAfficheur->isVisible());
    EXPECT_FALSE(window->Timer1->isActive());
    Drain();
    EXPECT_EQ(lastCall.calls, 1);  // the picture under the label painted again
}

TEST_F(MainDisplay, HiddenMessagesHoldTheCaptionForTheirFourSeconds) {
    FAfficheur = AttachLabel();
    settings->display.showOnLabel = false;
    window->fDisplayMessage(QStringLiteral("Negative"), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ovelio, Negative"));
    EXPECT_FALSE(FAfficheur->isVisible());
    window->fDisplayMessage(QStringLiteral("camera  |  "), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ovelio, Negative"));
    window->fTimer1Timer();
    window->fDisplayMessage(QStringLiteral("camera  /  "), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ovelio, camera  /  "));
}

TEST_F(MainDisplay, StatusTextsGoToTheCaptionWhileTheLabelShows) {
    FAfficheur = AttachLabel();
    window->fDisplayMessage(QStringLiteral("Colour"), 1);
    window->fDisplayMessage(QStringLiteral("camera  -  "), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ovelio, camera  -  "));
    EXPECT_TRUE(FAfficheur->isVisible());
    EXPECT_EQ(FAfficheur->stAfficheur->text(), QStringLiteral("Colour"));
}

TEST_F(MainDisplay, MessagesAreShownAsPlainTextOnTheLabelAndInTheCaption) {
    FAfficheur = AttachLabel();
    ClientSize(640, 480);
    const QString markup = QStringLiteral("<b>Bold</b> <img src=\"/etc/hosts\"> 1 < 2");
    window->fDisplayMessage(markup, 1);
    Drain();
    QLabel* label = FAfficheur->stAfficheur;
    EXPECT_EQ(label->text(), markup);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Laid out as plain text: the label is as wide as the whole text reads, tags included.
    const int advance = label->fontMetrics().horizontalAdvance(markup);
    EXPECT_GE(label->width(), advance);
    EXPECT_LE(label->width(), advance + 4);

    // The caption, as the window system shows it: "[*]" is text, not the toolkit's modified mark.
    settings->display.showOnLabel = false;
    for (const QString& text : {QStringLiteral("Save [*] now"), QStringLiteral("[*][*]"), QStringLiteral("<i>x</i>")}) {
        SCOPED_TRACE(text.toStdString());
        window->fDisplayMessage(text, 1);
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Ovelio, ") + text);
        window->fTimer1Timer();
        window->fDisplayMessage(text, 0);
        EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Ovelio, ") + text);
    }
}

TEST_F(MainDisplay, OnlyTheFirstAmpersandIsRemoved) {
    settings->display.showOnLabel = false;
    struct {
        const char* text;
        const char* caption;
    } const cases[] = {
        {"&Negative", "Ovelio, Negative"},
        {"Black && white", "Ovelio, Black & white"},
        {"A&B&C", "Ovelio, AB&C"},
        {"Plain", "Ovelio, Plain"},
    };
    for (const auto& c : cases) {
        window->fDisplayMessage(QString::fromUtf8(c.text), 1);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.caption));
    }
}

// The application lives in main so that it is gone before the process's exit handlers run.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
