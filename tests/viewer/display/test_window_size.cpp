/*
 * Checks windowSizeBounds, which places the window on the desktop for a window-size mode, and the
 * F5 mode cycle. In fit mode the picture shrinks until it fits with the borders and is then
 * centred: 720 × 576 plus 16 × 58 is 736 × 634, placed at ((1366 − 736) / 2, (768 − 634) / 2) =
 * (315, 67).
 */
#include <gtest/gtest.h>

#include "viewer/display/window_size.h"

using namespace ovdisplay;

namespace {

// The mode, the picture, desktop and border sizes passed in, then the expected left, top, width
// and height.
struct BoundsCase {
    const char* what;
    int modeWin, pictureWidth, pictureHeight, desktopWidth, desktopHeight, borderWidth, borderHeight;
    int left, top, width, height;
};

}  // namespace

// A 975 × 597 window leaves 391 × 171 to spare, and the halves round down to 195 and 85. Mode 1
// takes 768 × 2 / 3 = 512 rows.
TEST(WindowSize, BoundsForEachMode) {
    const BoundsCase cases[] = {
        // 1920 x 1080 -> 1357 x 763 -> 959 x 539, centred.
        {"fit, shrunk twice", 0, 1920, 1080, 1366, 768, 16, 58, 195, 85, 975, 597},
        {"fit, no shrink", 0, 720, 576, 1366, 768, 16, 58, 315, 67, 736, 634},
        {"fit, exactly the room", 0, 1350, 710, 1366, 768, 16, 58, 0, 0, 1366, 768},
        {"full width, top two thirds", 1, 720, 576, 1366, 768, 16, 58, 0, 0, 1366, 512},
        {"whole desktop", 2, 720, 576, 1366, 768, 16, 58, 0, 0, 1366, 768},
        // A mode from an edited settings file counts as fit.
        {"mode 9", 9, 1920, 1080, 1366, 768, 16, 58, 195, 85, 975, 597},
        {"mode -1", -1, 720, 576, 1366, 768, 16, 58, 315, 67, 736, 634},
        // The shrink ends at 0 x 0 when even the borders do not fit; the bounds stay on the desktop.
        {"desktop smaller than the borders", 0, 720, 576, 10, 20, 16, 58, 0, 0, 10, 20},
        {"picture of size zero", 0, 0, 0, 1366, 768, 16, 58, 675, 355, 16, 58},
        {"zero width, tall picture", 0, 0, 5000, 1366, 768, 16, 58, 675, 42, 16, 683},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowBounds b = windowSizeBounds(c.modeWin, c.pictureWidth, c.pictureHeight, c.desktopWidth,
                                                c.desktopHeight, c.borderWidth, c.borderHeight);
        EXPECT_EQ(b.left, c.left);
        EXPECT_EQ(b.top, c.top);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.height, c.height);
    }
}

// nextWindowSizeMode cycles 0, 1, 2 and sends any unknown mode to 0; effectiveWindowSizeMode keeps
// a known mode and maps an unknown one to 0.
TEST(WindowSize, F5StepsThroughTheThreeModesAndMendsAnUnknownOne) {
    EXPECT_EQ(nextWindowSizeMode(0), 1);
    EXPECT_EQ(nextWindowSizeMode(1), 2);
    EXPECT_EQ(nextWindowSizeMode(2), 0);
    EXPECT_EQ(nextWindowSizeMode(9), 0);
    EXPECT_EQ(nextWindowSizeMode(-3), 0);
    EXPECT_EQ(effectiveWindowSizeMode(2), 2);
    EXPECT_EQ(effectiveWindowSizeMode(3), 0);
}
