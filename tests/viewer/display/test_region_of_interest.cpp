/*
 * Checks the display's region-of-interest arithmetic. calculerRegion clamps a Region's centre and
 * fills its rectangle in frame pixels for a zoom, a client size and a frame size. calculerEchelle
 * gives the frame-to-client factor and the unscaled flag, zoomBorne bounds the zoom, and
 * centreGlisse moves a centre for a drag. In the first row, half width 360 and half height 360 ×
 * 700 / 1000 = 252 around centre 288 give top 36 and bottom 540.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "viewer/display/fenetre.h"
#include "viewer/display/region_of_interest.h"

using namespace ovdisplay;

namespace {

// One row: client size cw × ch, frame size wd × hd, the zoom and the centre set before
// calculerRegion, then the rectangle and centre it must leave, the expected scale s and the
// unscaled flag.
struct RegionCase {
    const char* name;
    int cw, ch, wd, hd;
    float zoom;
    int centreX, centreY;  // before
    ov::Rect roi;              // expected
    int endCentreX, endCentreY;
    double s;
    bool unscaled;
};

}  // namespace

// At zoom 2 the half sizes halve to 180 × 126 for a 1000 × 700 client, so centre 5000 clamps to
// 720 − 180 = 540 and the rectangle runs 360..720 by 162..414. In the narrow row the half height
// 288 gives half width 288 × 300 / 700 = 123, so the rectangle spans 360 ± 123.
TEST(Region, TableOfWindowSizesZoomsAndRotations) {
    const RegionCase cases[] = {
        // The frame's aspect is wider than 1000 x 700: the frame's width limits.
        {"720x576 in 1000x700", 1000, 700, 720, 576, 1.0f, 360, 288, {0, 36, 720, 540}, 360, 288,
         1000.0 / 720.0, false},
        {"720x576 in 640x480", 640, 480, 720, 576, 1.0f, 360, 288, {0, 18, 720, 558}, 360, 288,
         640.0 / 720.0, false},
        {"720x576 in 760x600, both factors in [1, 1.1)", 760, 600, 720, 576, 1.0f, 360, 288,
         {0, 4, 720, 572}, 360, 288, 760.0 / 720.0, true},
        // Zoom 2 with the centre dragged far right: the region stops at the frame's edge.
        {"zoom 2, centre far right", 1000, 700, 720, 576, 2.0f, 5000, 288, {360, 162, 720, 414},
         540, 288, 2000.0 / 720.0, false},
        {"zoom 2, centre far left and low", 1000, 700, 720, 576, 2.0f, -40, -9, {0, 0, 360, 252}, 180,
         126, 2000.0 / 720.0, false},
        {"zoom 2, centre far up", 1000, 700, 720, 576, 2.0f, 360, 900, {180, 324, 540, 576}, 360, 450,
         2000.0 / 720.0, false},
        // Rotation 1 of a 720 x 576 frame: everything runs on 576 x 720; the height limits.
        {"rotated 576x720 in 1000x700", 1000, 700, 576, 720, 1.0f, 288, 360, {0, 159, 576, 561},
         288, 360, 1000.0 / 576.0, false},
        // A narrow client: the height limits, half width from the client's aspect.
        {"720x576 in 300x700", 300, 700, 720, 576, 1.0f, 360, 288, {237, 0, 483, 576}, 360, 288,
         700.0 / 576.0, false},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Region r;
        r.centreX = c.centreX;
        r.centreY = c.centreY;
        // calculerRegion writes back into r, moving the centre as well as setting roi, so the
        // centre is checked after the call.
        calculerRegion(r, c.zoom, c.cw, c.ch, c.wd, c.hd);
        EXPECT_EQ(r.roi.left, c.roi.left);
        EXPECT_EQ(r.roi.top, c.roi.top);
        EXPECT_EQ(r.roi.right, c.roi.right);
        EXPECT_EQ(r.roi.bottom, c.roi.bottom);
        EXPECT_EQ(r.centreX, c.endCentreX);
        EXPECT_EQ(r.centreY, c.endCentreY);
        // The scale takes no centre: s is zoom × client width / frame width where the width
        // limits, as in 2000 / 720, and client height / frame height otherwise, as in 700 / 576.
        const Echelle e = calculerEchelle(c.zoom, c.cw, c.ch, c.wd, c.hd);
        EXPECT_DOUBLE_EQ(e.s, c.s);
        EXPECT_EQ(e.nonMiseAEchelle, c.unscaled);
    }
}

// A centre already clamped stays put on a second call, and the rectangle still ends at the frame's
// right edge, 720.
TEST(Region, CentreClampedPastTheEdgeStaysAtTheEdge) {
    Region r{5000, 288, 0, 0, {}};
    calculerRegion(r, 2.0f, 1000, 700, 720, 576);
    const int clamped = r.centreX;
    // With zoom 2 on this client the half width is 180, so the clamped centre is 540.
    EXPECT_EQ(clamped, 720 - r.halfWidth);
    calculerRegion(r, 2.0f, 1000, 700, 720, 576);
    EXPECT_EQ(r.centreX, clamped);
    EXPECT_EQ(r.roi.right, 720);
}

// The flag is set only when both zoom × client / frame factors lie in [1, 1.1). Here 791 / 720 and
// 633 / 576 stay below 1.1, 792 / 720 reaches it, 570 / 576 falls below 1, and 2 × 360 / 720 is
// exactly 1.
TEST(Echelle, UnscaledOnlyWhenBothFactorsLieInOneToOnePointOne) {
    struct {
        int cw, ch;
        float zoom;
        bool unscaled;
    } const cases[] = {
        {720, 576, 1.0f, true},   // exactly 1
        {791, 633, 1.0f, true},   // 1.0986, 1.0990
        {792, 576, 1.0f, false},  // sx = 1.1: not below 1.1
        {760, 570, 1.0f, false},  // sy below 1
        {360, 288, 2.0f, true},   // zoom 2 of a half-size client
        {1000, 700, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch << " zoom " << c.zoom);
        EXPECT_EQ(calculerEchelle(c.zoom, c.cw, c.ch, 720, 576).nonMiseAEchelle, c.unscaled);
    }
}

// zoomBorne sends NaN of either sign and anything below 1 to 1, and anything above 8 to 8. Each
// computation given the raw zoom must match the one given its bound.
TEST(Zoom, OutsideOneToEightOrNotANumberEveryComputationTakesTheNearerBound) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        float zoom;
        float bound;
    } const cases[] = {
        {0.0f, 1.0f}, {-0.0f, 1.0f}, {-3.0f, 1.0f},  {0.5f, 1.0f}, {nan, 1.0f},  {-nan, 1.0f},
        {-inf, 1.0f}, {inf, 8.0f},   {100.0f, 8.0f}, {8.0f, 8.0f}, {2.5f, 2.5f}, {1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom);
        EXPECT_EQ(zoomBorne(c.zoom), c.bound);

        // The region, the scale and the drag are those of the bound, as if it had been asked.
        Region asked{5000, -40, 0, 0, {}};
        // Both copies start from the same out-of-frame centre, so any difference comes from the
        // zoom alone.
        Region bounded = asked;
        calculerRegion(asked, c.zoom, 1000, 700, 720, 576);
        calculerRegion(bounded, c.bound, 1000, 700, 720, 576);
        EXPECT_EQ(asked.halfWidth, bounded.halfWidth);
        EXPECT_EQ(asked.halfHeight, bounded.halfHeight);
        EXPECT_EQ(asked.centreX, bounded.centreX);
        EXPECT_EQ(asked.centreY, bounded.centreY);
        // Even for an infinite or NaN zoom the region is non-empty and lies inside the 720 × 576
        // frame.
        EXPECT_GT(asked.halfWidth, 0);
        EXPECT_GE(asked.roi.left, 0);
        EXPECT_LE(asked.roi.right, 720);
        EXPECT_GE(asked.roi.top, 0);
        EXPECT_LE(asked.roi.bottom, 576);

        const Echelle e = calculerEchelle(c.zoom, 1000, 700, 720, 576);
        EXPECT_DOUBLE_EQ(e.s, calculerEchelle(c.bound, 1000, 700, 720, 576).s);
        // An infinite zoom must not make the scale infinite.
        EXPECT_TRUE(std::isfinite(e.s));

        // The same drag arguments with the raw zoom and with its bound must move the centre alike.
        const Centre moved = centreGlisse({360, 288}, 500, 300, 100, 700, c.zoom);
        const Centre expected = centreGlisse({360, 288}, 500, 300, 100, 700, c.bound);
        EXPECT_EQ(moved.x, expected.x);
        EXPECT_EQ(moved.y, expected.y);
    }
}
