// What reaches the screen: a frame of four coloured quadrants painted by the main window on an
// X server of its own, read back from the server's root window.
#include "tests/viewer/mainwindow/screen_window.h"

namespace {

// Picture quadrants as seen on the screen: top-left red, top-right green, bottom-left blue,
// bottom-right yellow.
const QRgb kTopLeft = qRgb(255, 0, 0);
const QRgb kTopRight = qRgb(0, 255, 0);
const QRgb kBottomLeft = qRgb(0, 0, 255);
const QRgb kBottomRight = qRgb(255, 255, 0);

void PaintQuadrants(TBitmap24& frame) {
    const int w = frame.width();
    const int h = frame.height();
    for (int row = 0; row < h; ++row) {
        // Memory row 0 is the bottom of the picture.
        const bool top = row >= h / 2;
        for (int x = 0; x < w; ++x) {
            const bool left = x < w / 2;
            const QRgb c = top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
            std::uint8_t* p = frame.row(row) + 3 * x;
            p[0] = static_cast<std::uint8_t>(qBlue(c));
            p[1] = static_cast<std::uint8_t>(qGreen(c));
            p[2] = static_cast<std::uint8_t>(qRed(c));
        }
    }
}

struct Sample {
    int x, y;
    QRgb colour;
};

bool Shows(const QImage& shot, const std::initializer_list<Sample>& samples) {
    for (const Sample& s : samples)
        if ((shot.pixel(s.x, s.y) & 0xFFFFFF) != (s.colour & 0xFFFFFF)) return false;
    return true;
}

class Screen : public screentest::ScreenWindow {
protected:
    void SetUp() override {
        Open([](TFMain&) {});
        if (HasFatalFailure()) return;
        PaintQuadrants(window->frame.displayBitmap);
    }

    // What the server shows, once it shows the samples (or, after a generous time, whatever it
    // shows then: the checks name what differs).
    void ExpectColours(const std::initializer_list<Sample>& samples) {
        const QImage shot = GrabWhen([&samples](const QImage& image) { return Shows(image, samples); });
        ASSERT_FALSE(shot.isNull());
        for (const Sample& s : samples) {
            SCOPED_TRACE(testing::Message() << "at " << s.x << "," << s.y);
            EXPECT_EQ(shot.pixel(s.x, s.y) & 0xFFFFFF, s.colour & 0xFFFFFF);
        }
    }
};

}  // namespace

TEST_F(Screen, QuadrantsAtZoomOneAreTheRightWayUpInTheirColours) {
    window->fAfficherImage();
    ExpectColours({{20, 20, kTopLeft},
                   {620, 20, kTopRight},
                   {20, 460, kBottomLeft},
                   {620, 460, kBottomRight},
                   {300, 220, kTopLeft},
                   {340, 260, kBottomRight}});
}

TEST_F(Screen, ZoomTwoShowsTheMiddleAndFollowsTheCentre) {
    window->view.zoom = 2.0f;
    window->fAfficherImage();
    // The middle of the frame: the four quadrants meet at the client's centre.
    ExpectColours({{20, 20, kTopLeft},
                   {620, 20, kTopRight},
                   {20, 460, kBottomLeft},
                   {620, 460, kBottomRight},
                   {300, 220, kTopLeft},
                   {340, 260, kBottomRight}});
    // Centred in the top-left quadrant (rows count from the bottom, so high y is the top).
    window->view.roiCentreX = 180;
    window->view.roiCentreY = 432;
    window->fAfficherImage();
    ExpectColours({{5, 5, kTopLeft}, {635, 5, kTopLeft}, {5, 475, kTopLeft}, {635, 475, kTopLeft}});
}

TEST_F(Screen, UnscaledCopyPutsTheFrameTopLeftOverBlackStrips) {
    SizeClientArea(760, 600);
    if (HasFatalFailure()) return;
    window->fAfficherImage();
    ExpectColours({{0, 0, kTopLeft},
                   {719, 0, kTopRight},
                   {0, 575, kBottomLeft},
                   {719, 575, kBottomRight},
                   {720, 10, qRgb(0, 0, 0)},
                   {10, 576, qRgb(0, 0, 0)},
                   {759, 599, qRgb(0, 0, 0)}});
}

TEST_F(Screen, QuarterTurnClockwiseBringsTheBottomLeftToTheTopLeft) {
    window->view.rotation = 1;
    window->fAfficherImageTournee();
    ExpectColours({{200, 20, kBottomLeft}, {440, 20, kTopLeft}, {200, 460, kBottomRight}, {440, 460, kTopRight}});
}
