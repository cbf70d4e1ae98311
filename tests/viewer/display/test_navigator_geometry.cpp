/*
 * Checks the navigator's geometry through tables of cases, with one struct per function holding
 * inputs and expected results and each row named in SCOPED_TRACE. navigatorNeedless decides from
 * the zoom and the aspect ratios whether the navigator is hidden. navigatorLayout scales the frame
 * so that its longest side is 100 and places the region in it. navigatorCentre turns a dragged
 * rectangle back into a display centre. Regions are left, top, right, bottom with y counted from
 * the frame's bottom, which the navigator flips.
 */
#include <gtest/gtest.h>

#include "viewer/display/navigator_geometry.h"

#include <cstdint>
#include <limits>

using namespace ovdisplay;

namespace {

struct NeedlessCase {
    const char* what;
    float zoom;
    int frameWidth, frameHeight, clientWidth, clientHeight;
    bool needless;
};

// region is in frame pixels; the six ints after it are the expected navigator size and region
// placement in navigator pixels.
struct LayoutCase {
    const char* what;
    int frameWidth, frameHeight;
    ov::Rect region;
    int width, height, regionLeft, regionTop, regionWidth, regionHeight;
};

struct CentreCase {
    const char* what;
    int left, top, longest, halfWidth, halfHeight, frameHeight;
    std::int32_t x, y;
};

}  // namespace

// Hidden only when the zoom is exactly 1 and r lies between 0.8 and 1.25, both ends included.
TEST(NavigatorGeometry, HiddenOnlyAtZoomOneWithAspectRatiosWithinAFactor1_25) {
    const NeedlessCase cases[] = {
        // r = (576 x 1000) / (720 x 700) = 1.143
        {"720x576 in 1000x700", 1.0f, 720, 576, 1000, 700, true},
        {"the same at zoom 2", 2.0f, 720, 576, 1000, 700, false},
        {"just above zoom 1", 1.0001f, 720, 576, 1000, 700, false},
        // r = (720 x 1000) / (576 x 700) = 1.786
        {"turned by a quarter", 1.0f, 576, 720, 1000, 700, false},
        {"r exactly 1.25", 1.0f, 100, 125, 100, 100, true},
        {"r exactly 0.8", 1.0f, 100, 80, 100, 100, true},
        {"r 1.26", 1.0f, 100, 126, 100, 100, false},
        {"r 0.79", 1.0f, 100, 79, 100, 100, false},
        // No client area or frame to compare: not hidden by this rule.
        {"client of height 0", 1.0f, 720, 576, 1000, 0, false},
        {"frame of width 0", 1.0f, 0, 576, 1000, 700, false},
    };
    for (const NeedlessCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(navigatorNeedless(c.zoom, c.frameWidth, c.frameHeight, c.clientWidth, c.clientHeight), c.needless);
    }
}

TEST(NavigatorGeometry, LayoutOfTheFrameAndItsRegion) {
    // With 720 as the longest side the scale is 100 / 720: the height is 576 × 100 / 720 = 80, the
    // region top is 80 − 540 × 100 / 720 = 5, and its height is 504 × 100 / 720 = 70. Fractions
    // are truncated, so at zoom 2 a top of 80 − 57.5 = 22.5 gives 22.
    const LayoutCase cases[] = {
        {"720x576 at zoom 1 in 1000x700", 720, 576, {0, 36, 720, 540}, 100, 80, 0, 5, 100, 70},
        {"720x576 at zoom 2", 720, 576, {180, 162, 540, 414}, 100, 80, 25, 22, 50, 35},
        {"576x720 turned, zoom 1 in 1000x700", 576, 720, {0, 159, 576, 561}, 80, 100, 0, 22, 80, 55},
        {"1920x1080 at zoom 3 in 1000x700", 1920, 1080, {703, 360, 1217, 720}, 100, 56, 36, 18, 26, 18},
        // 97 x (100 / 194) is 49.99999999999999 in doubles: the navigator is 50 high all the same.
        {"194x97", 194, 97, {48, 24, 146, 72}, 100, 50, 24, 12, 50, 24},
        // A region not yet clamped (before the first paint) is drawn where it lies.
        {"region off the frame", 720, 576, {-72, 600, 648, 1104}, 100, 80, -10, -73, 100, 70},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto l = navigatorLayout(c.frameWidth, c.frameHeight, c.region);
        ASSERT_TRUE(l.has_value());
        EXPECT_EQ(l->width, c.width);
        EXPECT_EQ(l->height, c.height);
        EXPECT_EQ(l->regionLeft, c.regionLeft);
        EXPECT_EQ(l->regionTop, c.regionTop);
        EXPECT_EQ(l->regionWidth, c.regionWidth);
        EXPECT_EQ(l->regionHeight, c.regionHeight);
        const int longest = c.frameWidth > c.frameHeight ? c.frameWidth : c.frameHeight;
        EXPECT_EQ(l->longest, longest);
        EXPECT_DOUBLE_EQ(l->scale, 100.0 / longest);
        EXPECT_DOUBLE_EQ(l->inverse, longest / 100.0);
    }
    // A frame side of zero or less gives no layout.
    EXPECT_FALSE(navigatorLayout(0, 576, {}).has_value());
    EXPECT_FALSE(navigatorLayout(720, 0, {}).has_value());
    EXPECT_FALSE(navigatorLayout(-5, 576, {}).has_value());
}

TEST(NavigatorGeometry, CentreFromTheDraggedRectangle) {
    // x = left × longest / 100 + halfWidth and y = frameHeight − top × longest / 100 − halfHeight,
    // truncated. For the first row that is 25 × 7.2 + 180 = 360, and 576 − 158.4 − 126 = 291.6,
    // which gives 291.
    const CentreCase cases[] = {
        // 720x576 at zoom 2: half sizes 180 x 126.
        {"where the navigator drew it", 25, 22, 720, 180, 126, 576, 360, 291},
        {"10 right and 3 down", 35, 25, 720, 180, 126, 576, 432, 270},
        {"at the top-left corner", 0, 0, 720, 180, 126, 576, 180, 450},
        // Outside the frame: the display clamps it at the next paint.
        {"past the left edge", -10, 0, 720, 180, 126, 576, 108, 450},
        {"past the bottom edge", 0, 90, 720, 180, 126, 576, 180, -198},
        // Turned frame: 576 wide, 720 high.
        {"turned frame", 10, 20, 720, 144, 180, 720, 216, 396},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(c.what);
        const NavigatorCentre centre =
            navigatorCentre(c.left, c.top, c.longest, c.halfWidth, c.halfHeight, c.frameHeight);
        EXPECT_EQ(centre.x, c.x);
        EXPECT_EQ(centre.y, c.y);
    }
    // Dragged absurdly far: the centre stays an integer of the display, no overflow.
    const int far = std::numeric_limits<int>::max();
    // With longest 1920, far × 19.2 exceeds int32, and the negative top drives y up as well; both
    // results are held at the int32 maximum.
    const NavigatorCentre centre = navigatorCentre(far, -far, 1920, 10, 10, 1080);
    EXPECT_EQ(centre.x, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(centre.y, std::numeric_limits<std::int32_t>::max());
}
