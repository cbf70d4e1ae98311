/*
 * Checks two startup rules, each as a table of cases run in a loop: which camera menu items a
 * capability bit mask turns on, and where the main window goes from its stored rectangle. Every
 * failed check is labelled with the flags or the case text.
 */
#include "viewer/app/startup_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StartupRules, CameraMenuItemsFollowTheCapabilityFlags) {
    struct Case {
        int flags;
        bool reglages, format, crossBar;
    };
    // Going by these cases, bits 1 and 4 each turn on the camera settings item, bits 2 and 8 the
    // video format item, and bit 16 the crossbar item. Bit 32 turns on nothing. For example, 1 |
    // 16 gives settings and crossbar but not format.
    const std::vector<Case> cases = {
        {0, false, false, false}, {1, true, false, false},  {4, true, false, false},
        {2, false, true, false},  {8, false, true, false},  {16, false, false, true},
        {31, true, true, true},   {32, false, false, false}, {1 | 16, true, false, true},
    };
    for (const Case& c : cases) {
        const CameraMenuVisibility v = VisibiliteMenusCamera(c.flags);
        EXPECT_EQ(v.reglagesCamera, c.reglages) << c.flags;
        EXPECT_EQ(v.formatVideo, c.format) << c.flags;
        EXPECT_EQ(v.crossBar, c.crossBar) << c.flags;
    }
}

TEST(StartupRules, WindowPlacement) {
    // `screen` is the rectangle used for centring and clamping. `screens` adds a second screen to
    // its right, so a rectangle on either one counts as visible.
    const QRect screen(0, 0, 1280, 1024);
    const QList<QRect> screens = {screen, QRect(1280, 0, 1920, 1080)};
    struct Case {
        const char* what;
        QRect stored;
        bool firstLaunch;
        QRect expected;
    };
    // On first launch the window is centred on `screen` and the halves are truncated: (1280 - 648)
    // / 2 = 316, (1024 - 534) / 2 = 245, and (1280 - 1301) / 2 = -10.5 becomes -10. A stored
    // rectangle that touches any screen is kept. One that touches none is clamped into `screen`: x
    // 5000 becomes 1280 - 648 = 632, y -900 becomes 0, and y 3000 becomes 1024 - 534 = 490.
    const std::vector<Case> cases = {
        {"first launch: centred", QRect(50, 50, 648, 534), true, QRect(316, 245, 648, 534)},
        {"first launch, odd sizes truncate", QRect(0, 0, 647, 533), true, QRect(316, 245, 647, 533)},
        {"first launch, larger than the screen", QRect(0, 0, 1301, 1100), true, QRect(-10, -38, 1301, 1100)},
        {"stored position kept", QRect(50, 60, 648, 534), false, QRect(50, 60, 648, 534)},
        {"on the second screen", QRect(1500, 100, 648, 534), false, QRect(1500, 100, 648, 534)},
        {"partly off screen is kept", QRect(-100, -20, 648, 534), false, QRect(-100, -20, 648, 534)},
        {"off every screen, right", QRect(5000, 100, 648, 534), false, QRect(632, 100, 648, 534)},
        {"off every screen, above", QRect(100, -900, 648, 534), false, QRect(100, 0, 648, 534)},
        {"off every screen, below left", QRect(-3000, 3000, 648, 534), false, QRect(0, 490, 648, 534)},
    };
    for (const Case& c : cases) EXPECT_EQ(PlacerFenetre(c.stored, c.firstLaunch, screen, screens), c.expected) << c.what;
}

}  // namespace
