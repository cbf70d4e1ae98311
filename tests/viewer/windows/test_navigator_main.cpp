// The navigator over the main window's client area: the keyboard's zoom shows and hides it, a
// drag on it moves the picture's region, and Reinit, a picture or a page hides it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>

#include <memory>
#include <string>

#include "include/ov/app_messages.h"
#include "platform/qt/app_messages.h"
#include "platform/qt/virtual_keys.h"
#include "tests/support/client_area.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/test_application.h"
#include "viewer/files/pictures.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/windows/TFNavigateur.h"
#include "viewer/windows/TShape.h"
#include "viewer/windows/TZoneImage.h"

namespace {

using ovtest::Drain;

void Mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

int NoResize(const unsigned char*, int, int, int, int, int, int, int, unsigned char*, int, int, int, double, double,
             int) {
    return 0;
}

constexpr int kZ = platform::kVkA + ('Z' - 'A');

class NavigatorInMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ovtest::TestApplication();
        settings = std::make_unique<TOvSettings>(std::string());
        settings->files.firstLaunch = false;
        window = std::make_unique<TFMain>(*settings);
        TFMain* w = window.get();
        auto made = std::make_unique<TFNavigateur>(w->zoneImage, settings->navigator, w->view,
                                                   [w] { platform::PostAppMessage(w, ov::kMsgRepaint); });
        nav = made.get();
        window->setNavigator(std::move(made));
        window->show();
        Drain();
        window->source.statusProg = 0;
        window->source.modeSource = 0;
        window->fonctionResize = NoResize;
    }

    void TearDown() override {
        window.reset();
        settings.reset();
    }

    // Sizes the window so that its client area is exactly w x h.
    void ClientSize(int w, int h) {
        ovtest::SizeClientArea(*window, w, h);
    }

    void Key(int key) { window->fFormKeyDown(key, TFMain::Modifiers{}); }

    // The 720 x 576 frame at zoom 2 in a 1000 x 700 client area, painted, with the navigator.
    void ShownAtZoom2() {
        ClientSize(1000, 700);
        window->view.zoom = 2.0f;
        window->fAfficherImage();
        window->fMajNavigateur();
        ASSERT_TRUE(Shown());
        ASSERT_EQ(nav->RROI->geometry(), QRect(25, 22, 50, 35));
    }

    bool Shown() const { return !nav->isHidden(); }

    std::unique_ptr<TOvSettings> settings;
    std::unique_ptr<TFMain> window;
    TFNavigateur* nav = nullptr;  // owned by the window
};

}  // namespace

TEST_F(NavigatorInMainWindow, LiesOverTheClientAreaAndFollowsItsSize) {
    EXPECT_EQ(nav->parentWidget(), window->zoneImage);
    // r = (576 x 1000) / (720 x 300) = 2.667: the resize shows it, at zoom 1.
    ClientSize(1000, 300);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(nav->geometry(), QRect(890, 210, 100, 80));
    ClientSize(600, 200);
    EXPECT_EQ(nav->geometry(), QRect(490, 110, 100, 80));
    // r = 1: hidden by the next resize.
    ClientSize(800, 640);
    EXPECT_FALSE(Shown());
}

TEST_F(NavigatorInMainWindow, ZoomKeysShowItAboveOneAndHideItAtOne) {
    ClientSize(800, 640);
    ASSERT_FALSE(Shown());
    Key(kZ);
    EXPECT_FALSE(Shown());
    Key(platform::kVkUp);
    EXPECT_FLOAT_EQ(window->view.zoom, 1.18911f);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(nav->geometry(), QRect(690, 550, 100, 80));
    // The region after the paint that the key let run: (58, 47, 662, 529) of the frame.
    EXPECT_EQ(nav->RROI->geometry(), QRect(8, 6, 83, 66));
    Key(platform::kVkDown);
    EXPECT_EQ(window->view.zoom, 1.0f);
    EXPECT_FALSE(Shown());
    Key(platform::kVkUp);
    Key(platform::kVkUp);
    EXPECT_TRUE(Shown());
    Key(platform::kVkLeft);
    EXPECT_EQ(window->view.zoom, 1.0f);
    EXPECT_FALSE(Shown());

    // "Affichage" off: zooming in shows nothing.
    settings->navigator.show = false;
    Key(platform::kVkUp);
    EXPECT_GT(window->view.zoom, 1.0f);
    EXPECT_FALSE(Shown());
}

TEST_F(NavigatorInMainWindow, DragMovesThePicturesRegionAndThePaintClampsItAtTheEdges) {
    ShownAtZoom2();
    ViewRegion& v = window->view;
    Mouse(nav->RROI, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
    Mouse(nav->RROI, QEvent::MouseMove, 15, 8, Qt::NoButton, Qt::LeftButton);  // 10 right, 3 down
    EXPECT_EQ(v.roiCentreX, 432);
    EXPECT_EQ(v.roiCentreY, 270);
    // The repaint is posted: the region follows when it runs.
    EXPECT_EQ(v.roi.left, 180);
    Drain();
    EXPECT_EQ(v.roi.left, 252);
    EXPECT_EQ(v.roi.top, 144);
    EXPECT_EQ(v.roi.right, 612);
    EXPECT_EQ(v.roi.bottom, 396);

    // Far past the right edge: the paint stops the region there.
    Mouse(nav->RROI, QEvent::MouseMove, 205, 5, Qt::NoButton, Qt::LeftButton);
    EXPECT_GT(v.roiCentreX, 720);
    Drain();
    EXPECT_EQ(v.roiCentreX, 720 - 180);
    EXPECT_EQ(v.roi.right, 720);
    EXPECT_EQ(v.roi.left, 360);
    // Far past the top-left corner: the region's left edge and the picture's top (the frame's
    // last rows) hold it.
    Mouse(nav->RROI, QEvent::MouseMove, -395, -295, Qt::NoButton, Qt::LeftButton);
    Drain();
    EXPECT_EQ(v.roiCentreX, 180);
    EXPECT_EQ(v.roiCentreY, 576 - 126);
    EXPECT_EQ(v.roi.left, 0);
    EXPECT_EQ(v.roi.bottom, 576);
    Mouse(nav->RROI, QEvent::MouseButtonRelease, 0, 0, Qt::LeftButton, Qt::NoButton);
    // The rectangle stays where it was dragged until the next show.
    EXPECT_EQ(nav->RROI->pos(), QPoint(-165, -275));
    window->fMajNavigateur();
    EXPECT_EQ(nav->RROI->pos(), QPoint(0, 0));
}

TEST_F(NavigatorInMainWindow, ReinitHidesIt) {
    // The window already has the size of mode 0, the picture's shape: the window-size refresh of
    // Reinit resizes nothing, so no update of the navigator comes with it.
    window->smWindowSizeRefresh();
    Drain();
    window->view.zoom = 2.0f;
    window->fAfficherImage();
    window->fMajNavigateur();
    ASSERT_TRUE(Shown());
    const QSize before = window->size();

    window->menus.smReinitialiser->trigger();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(nav->Timer1->isActive());
    EXPECT_EQ(window->view.zoom, 1.0f);
    Drain();
    EXPECT_EQ(window->size(), before);
    EXPECT_FALSE(Shown());
}

TEST_F(NavigatorInMainWindow, APictureOrADocumentPageHidesIt) {
    testfiles::TempDir dir;
    TBitmap24 picture;
    ASSERT_TRUE(picture.setSize(64, 48));
    testfiles::FillPositions(picture);
    const ovfiles::SaveResult saved = ovfiles::SaveImageFile(picture, dir / "a", ovfiles::SavedFormat::Bitmap,
                                                             ovfiles::AtomicFile::Existing::Replace);
    ASSERT_TRUE(saved.ok);

    // A page that cannot be made still hides it first.
    ShownAtZoom2();
    window->files.pdfPath = dir / "missing.pdf";
    window->files.pdfPage = 0;
    EXPECT_FALSE(window->fAfficherPage());
    EXPECT_FALSE(Shown());

    ShownAtZoom2();
    EXPECT_TRUE(window->fChargerFichier(saved.path));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(window->view.zoom, 1.0f);
}
