// Whether the window toolkit will find a graphical display, checked before it starts: without
// one the toolkit ends the process with an abort and advice that does not fit the case.
#pragma once

#include <memory>
#include <string>

namespace platform {

struct DisplayCheck {
    bool found = true;
    std::string detail;  // when none was found: why, for the user
    // The connection that found an X display, open until reset. Keep it until the toolkit has
    // connected: an X server that resets when its last client leaves (as under `xvfb-run`)
    // would otherwise drop the toolkit's connection while it restarts.
    std::shared_ptr<void> x11Connection;
};

// platformChoice: the toolkit's platforms as chosen, ';'-separated, each maybe followed by
// ':' and options (empty: the default, an X display or a Wayland session); x11Display and
// waylandDisplay: the values of DISPLAY and WAYLAND_DISPLAY. An X display is tried for real (the
// connection is handed back open); a Wayland session is taken on its word; platforms of other
// names need no display.
DisplayCheck FindGraphicalDisplay(const std::string& platformChoice, const std::string& x11Display,
                                  const std::string& waylandDisplay);

// The toolkit's platform choice of this run: the "-platform" (or "--platform") argument, else
// QT_QPA_PLATFORM.
std::string ToolkitPlatformChoice(int argc, char** argv);

}  // namespace platform
