// The navigator window on its own, over a plain client area: where and how it shows, when it
// hides, and dragging the region's rectangle.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>

#include "tests/support/test_application.h"
#include "viewer/mainwindow/main_state.h"
#include "viewer/settings/OvSettingsBlocks.h"
#include "viewer/windows/TFNavigateur.h"
#include "viewer/windows/TShape.h"

namespace {

using ovtest::Drain;

// Runs the event loop until the condition holds or two seconds have passed.
template <typename Condition>
bool WaitFor(Condition done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void Mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The client area: counts the presses that reach it, which would pan the picture.
class Client : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class Navigateur : public ::testing::Test {
protected:
    void SetUp() override {
        ovtest::TestApplication();
        client = std::make_unique<Client>();
        client->resize(1000, 700);
        client->show();
        Drain();
        ASSERT_EQ(client->size(), QSize(1000, 700));
        nav = new TFNavigateur(client.get(), block, view, [this] { ++repaints; });
    }

    // The 720 x 576 frame at zoom 2 in the 1000 x 700 client area, as the display leaves it.
    void Zoom2() {
        view.zoom = 2.0f;
        view.roiCentreX = 360;
        view.roiCentreY = 288;
        view.roiHalfWidth = 180;
        view.roiHalfHeight = 126;
        view.roi = {180, 162, 540, 414};
    }

    bool Shown() const { return !nav->isHidden(); }

    OvNavigatorBlock block;
    ViewRegion view;
    int repaints = 0;
    std::unique_ptr<Client> client;
    TFNavigateur* nav = nullptr;  // owned by the client area
};

struct GeometryCase {
    const char* what;
    float zoom;
    int frameWidth, frameHeight;
    ov::Rect roi;
    QRect navigator;  // in the client area
    QRect region;     // in the navigator
};

}  // namespace

TEST_F(Navigateur, CreatedHiddenInTheBottomRightCornerWithItsTwoShapes) {
    EXPECT_TRUE(nav->isHidden());
    EXPECT_EQ(nav->parentWidget(), client.get());
    EXPECT_EQ(nav->geometry(), QRect(890, 615, 100, 75));
    EXPECT_EQ(nav->RImage->geometry(), QRect(0, 0, 100, 75));
    EXPECT_EQ(nav->RROI->geometry(), QRect(0, 0, 100, 75));
    EXPECT_EQ(nav->RImage->brushColour(), 32768u);  // clGreen
    EXPECT_EQ(nav->RROI->brushColour(), 65535u);    // clYellow
    EXPECT_EQ(nav->Timer1->interval(), 4000);
    EXPECT_FALSE(nav->Timer1->isActive());
}

TEST_F(Navigateur, GeometryOfTheFrameAndTheRegionForEachSizeAndRotation) {
    const GeometryCase cases[] = {
        {"720x576 at zoom 2", 2.0f, 720, 576, {180, 162, 540, 414}, {890, 610, 100, 80}, {25, 22, 50, 35}},
        // r = 1.786: shown at zoom 1, 80 wide and 100 high.
        {"720x576 turned by a quarter, zoom 1",
         1.0f,
         576,
         720,
         {0, 159, 576, 561},
         {910, 590, 80, 100},
         {0, 22, 80, 55}},
        {"1920x1080 at zoom 3", 3.0f, 1920, 1080, {703, 360, 1217, 720}, {890, 634, 100, 56}, {36, 18, 26, 18}},
        {"194x97 at zoom 2", 2.0f, 194, 97, {48, 24, 146, 72}, {890, 640, 100, 50}, {24, 12, 50, 24}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.what);
        nav->Cacher();
        view.zoom = c.zoom;
        view.roi = c.roi;
        nav->follow(view, c.frameWidth, c.frameHeight);
        ASSERT_TRUE(Shown());
        EXPECT_EQ(nav->geometry(), c.navigator);
        EXPECT_EQ(nav->RImage->geometry(), QRect(QPoint(0, 0), c.navigator.size()));
        EXPECT_EQ(nav->RROI->geometry(), c.region);
        EXPECT_TRUE(nav->Timer1->isActive());
    }
}

TEST_F(Navigateur, HiddenAtZoomOneWhileTheAspectRatiosAreClose) {
    Zoom2();
    nav->follow(view, 720, 576);
    ASSERT_TRUE(Shown());
    // r = (576 x 1000) / (720 x 700) = 1.143
    view.zoom = 1.0f;
    nav->follow(view, 720, 576);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(nav->Timer1->isActive());
    // The same frame in a wide strip: r = 2.667, shown at zoom 1.
    client->resize(1000, 300);
    Drain();
    nav->follow(view, 720, 576);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(nav->geometry(), QRect(890, 210, 100, 80));
}

TEST_F(Navigateur, ColoursAreReadFromTheSettingsAtEveryShow) {
    Zoom2();
    nav->follow(view, 720, 576);
    EXPECT_EQ(nav->RImage->brushColour(), kOvTeal);
    EXPECT_EQ(nav->RImage->penColour(), kOvYellow);
    EXPECT_EQ(nav->RROI->brushColour(), kOvYellow);
    EXPECT_EQ(nav->RROI->penColour(), kOvYellow);
    block.background = 0x00FF0000;   // blue
    block.shapeColour = 0x000000FF;  // red
    nav->follow(view, 720, 576);
    EXPECT_EQ(nav->RImage->brushColour(), 0x00FF0000u);
    EXPECT_EQ(nav->RImage->penColour(), 0x000000FFu);
    EXPECT_EQ(nav->RROI->brushColour(), 0x000000FFu);
    EXPECT_EQ(nav->RROI->penColour(), 0x000000FFu);
    // Painted as the settings say: blue around a red rectangle (Windows colours are 0x00BBGGRR).
    const QImage picture = nav->grab().toImage();
    EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(picture.pixel(40, 35) & 0xFFFFFFu, 0xFF0000u);
}

TEST_F(Navigateur, AffichageOffNeverShowsItAndOneAlreadyShownHidesWithItsTimer) {
    block.show = false;
    Zoom2();
    nav->follow(view, 720, 576);
    EXPECT_FALSE(Shown());

    block.show = true;
    nav->follow(view, 720, 576);
    ASSERT_TRUE(Shown());
    block.show = false;
    // Off: the update does nothing, not even the hide of zoom 1.
    view.zoom = 1.0f;
    nav->follow(view, 720, 576);
    EXPECT_TRUE(Shown());
    nav->Timer1->setInterval(20);  // restarts it
    EXPECT_TRUE(WaitFor([&] { return !Shown(); }));
    EXPECT_FALSE(nav->Timer1->isActive());
}

TEST_F(Navigateur, TimerHidesItAfterTheLastShowOrDragMove) {
    Zoom2();
    nav->follow(view, 720, 576);
    ASSERT_TRUE(nav->Timer1->isActive());
    EXPECT_EQ(nav->Timer1->interval(), 4000);
    EXPECT_GT(nav->Timer1->remainingTime(), 3000);

    // A drag move starts the four seconds afresh.
    nav->Timer1->stop();
    nav->RROIMouseDown(Qt::LeftButton, 5, 5);
    nav->RROIMouseMove(Qt::LeftButton, 6, 5);
    EXPECT_TRUE(nav->Timer1->isActive());

    // The timer's own hide, without waiting four seconds.
    nav->Timer1->setInterval(20);
    nav->follow(view, 720, 576);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(WaitFor([&] { return !Shown(); }));
    EXPECT_FALSE(nav->Timer1->isActive());
    // Hidden until the next update that calls for it.
    nav->follow(view, 720, 576);
    EXPECT_TRUE(Shown());
}

TEST_F(Navigateur, DragMovesTheRectangleAndTheRegionsCentre) {
    Zoom2();
    nav->follow(view, 720, 576);
    ASSERT_EQ(nav->RROI->geometry(), QRect(25, 22, 50, 35));

    nav->RROIMouseDown(Qt::LeftButton, 5, 5);
    nav->RROIMouseMove(Qt::LeftButton, 15, 8);  // 10 right, 3 down
    EXPECT_EQ(nav->RROI->geometry(), QRect(35, 25, 50, 35));
    EXPECT_EQ(view.roiCentreX, 432);  // 35 x 7.2 + 180
    EXPECT_EQ(view.roiCentreY, 270);  // 576 - 126 - 25 x 7.2
    EXPECT_EQ(repaints, 1);
    // The mouse where it was on the moved rectangle: nothing moves.
    nav->RROIMouseMove(Qt::LeftButton, 5, 5);
    EXPECT_EQ(nav->RROI->geometry(), QRect(35, 25, 50, 35));
    EXPECT_EQ(view.roiCentreX, 432);
    EXPECT_EQ(view.roiCentreY, 270);
    // Back to where it was drawn: the centre's column comes back whole (25 x 7.2 is 180).
    nav->RROIMouseMove(Qt::LeftButton, -5, 2);
    EXPECT_EQ(nav->RROI->geometry(), QRect(25, 22, 50, 35));
    EXPECT_EQ(view.roiCentreX, 360);
    EXPECT_EQ(view.roiCentreY, 291);  // the drawn top 22 stands for row 158.4, not 162
    EXPECT_EQ(repaints, 3);
    nav->RROIMouseUp();
    EXPECT_EQ(nav->RROI->geometry(), QRect(25, 22, 50, 35));
}

TEST_F(Navigateur, OnlyTheLeftButtonDrags) {
    Zoom2();
    nav->follow(view, 720, 576);
    nav->RROIMouseDown(Qt::LeftButton, 5, 5);
    nav->RROIMouseMove(Qt::RightButton, 30, 30);
    nav->RROIMouseMove(Qt::NoButton, 30, 30);
    // A right press sets no anchor: the left drag keeps the one of the left press.
    nav->RROIMouseDown(Qt::RightButton, 40, 40);
    EXPECT_EQ(nav->RROI->geometry(), QRect(25, 22, 50, 35));
    EXPECT_EQ(view.roiCentreX, 360);
    EXPECT_EQ(view.roiCentreY, 288);
    EXPECT_EQ(repaints, 0);
    nav->RROIMouseMove(Qt::LeftButton, 6, 5);
    EXPECT_EQ(nav->RROI->geometry(), QRect(26, 22, 50, 35));
}

TEST_F(Navigateur, MouseOnTheRectangleDragsAndNoPressReachesTheClientArea) {
    Zoom2();
    nav->follow(view, 720, 576);
    Mouse(nav->RROI, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
    Mouse(nav->RROI, QEvent::MouseMove, 15, 8, Qt::NoButton, Qt::LeftButton);
    Mouse(nav->RROI, QEvent::MouseButtonRelease, 15, 8, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(nav->RROI->geometry(), QRect(35, 25, 50, 35));
    EXPECT_EQ(view.roiCentreX, 432);
    EXPECT_EQ(view.roiCentreY, 270);
    EXPECT_EQ(repaints, 1);
    // A press on the frame's rectangle beside the region is the navigator's too.
    Mouse(nav->RImage, QEvent::MouseButtonPress, 95, 75, Qt::LeftButton, Qt::LeftButton);
    Mouse(nav->RROI, QEvent::MouseButtonPress, 5, 5, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(client->presses, 0);
}

TEST_F(Navigateur, AnEmptyFrameShowsNothing) {
    Zoom2();
    nav->follow(view, 0, 576);
    EXPECT_FALSE(Shown());
    nav->Montrer(720, 0, view.roi);
    EXPECT_FALSE(Shown());
    // No frame shown yet: a drag has nothing to map the rectangle onto.
    nav->RROIMouseDown(Qt::LeftButton, 0, 0);
    nav->RROIMouseMove(Qt::LeftButton, 10, 10);
    EXPECT_EQ(view.roiCentreX, 360);
    EXPECT_EQ(repaints, 0);
}
