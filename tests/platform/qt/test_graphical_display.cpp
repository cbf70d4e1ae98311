// The check for a graphical display before the window toolkit starts.
#include "platform/qt/graphical_display.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Each case passes a platform choice and both display names and checks the found flag and the
// exact reason. Several choices joined with ";" report every failure joined with "; ". One choice
// that needs no display, such as offscreen after xcb, makes the whole choice found.
TEST(GraphicalDisplay, FoundOnlyWhereTheChosenPlatformHasADisplay) {
    const std::string nobody = programrun::DisplayNobodyServes();
    // Makes sure the unserved display has no X socket, so that the case expecting "cannot be
    // opened" does not depend on the machine. substr(1) drops the name's first character, so ":N"
    // maps to the socket "XN".
    ASSERT_FALSE(std::filesystem::exists(std::string("/tmp/.X11-unix/X").append(nobody.substr(1))));
    struct {
        const char* choice;
        std::string x11;
        const char* wayland;
        bool found;
        std::string detail;
    } const cases[] = {
        {"", "", "", false, "DISPLAY is not set"},
        {"", nobody, "", false, std::string("the X display \"").append(nobody).append("\" cannot be opened")},
        {"xcb", "", "wayland-0", false, "DISPLAY is not set"},
        {"", "", "wayland-0", true, ""},  // a Wayland session
        {"wayland", "", "", false, "WAYLAND_DISPLAY is not set"},
        {"wayland-egl", "", "wayland-1", true, ""},
        {"wayland;xcb", "", "", false, "WAYLAND_DISPLAY is not set; DISPLAY is not set"},
        {"offscreen", "", "", true, ""},
        {"minimal:enable_fonts", "", "", true, ""},
        {" vnc:size=800x600 ", "", "", true, ""},
        {"xcb;offscreen", nobody, "", true, ""},  // the fallback needs none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "choice \"" << c.choice << "\", DISPLAY \"" << c.x11 << "\"");
        // The choice and both display names go in as arguments, so the table sets no environment
        // variable.
        const platform::DisplayCheck got = platform::FindGraphicalDisplay(c.choice, c.x11, c.wayland);
        EXPECT_EQ(got.found, c.found);
        EXPECT_EQ(got.detail, c.detail);
    }
}

// A "-platform" or "--platform" argument followed by a value wins. Otherwise QT_QPA_PLATFORM is
// used, and an empty string comes back when it is unset.
TEST(GraphicalDisplay, ThePlatformArgumentWinsOverTheEnvironment) {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // argv takes writable char arrays, and each list ends with nullptr as argv does.
    char program[] = "OvelioDurozi";
    char flag[] = "-platform";
    char doubleFlag[] = "--platform";
    char offscreen[] = "offscreen";
    char minimal[] = "minimal";
    char* withArgument[] = {program, flag, offscreen, nullptr};
    char* withDouble[] = {program, doubleFlag, minimal, nullptr};
    char* flagLast[] = {program, flag, nullptr};
    char* none[] = {program, nullptr};
    EXPECT_EQ(platform::ToolkitPlatformChoice(3, withArgument), "offscreen");
    EXPECT_EQ(platform::ToolkitPlatformChoice(3, withDouble), "minimal");
    // "-platform" with no value after it counts as no argument, so the environment's "xcb" comes
    // back.
    EXPECT_EQ(platform::ToolkitPlatformChoice(2, flagLast), "xcb");
    EXPECT_EQ(platform::ToolkitPlatformChoice(1, none), "xcb");
    ::unsetenv("QT_QPA_PLATFORM");
    // With no argument and the variable unset, the choice is empty.
    EXPECT_EQ(platform::ToolkitPlatformChoice(1, none), "");
}

}  // namespace
