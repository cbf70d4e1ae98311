/*
 * Decides, before the toolkit starts, whether any platform in the chosen list has a display to
 * use. The choice is split into platform names, tried in order: a Wayland name passes when
 * WAYLAND_DISPLAY is set, xcb opens a real X connection and hands it back, the default tries
 * Wayland and then X, and any other name needs no display. When every name fails, their reasons
 * are joined for the user.
 */
#include "platform/qt/graphical_display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::string Trim(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return std::string();
    const auto end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
}

// The platform names of a choice, options dropped; one empty name for the default.
std::vector<std::string> PlatformNames(const std::string& choice) {
    std::vector<std::string> names;
    std::string_view rest = choice;
    for (;;) {
        const auto semicolon = rest.find(';');
        const std::string_view entry = rest.substr(0, semicolon);
        // Options after ':' are dropped: "wayland-egl:foo;xcb" gives "wayland-egl" and "xcb", and
        // an empty choice gives one empty name.
        names.push_back(Trim(entry.substr(0, entry.find(':'))));
        if (semicolon == std::string_view::npos) break;
        rest.remove_prefix(semicolon + 1);
    }
    return names;
}

// A connection to the X display, open; empty, and the reason, when it cannot be had.
std::shared_ptr<void> ReachX11(const std::string& display, std::string& why) {
    if (display.empty()) {
        why = "DISPLAY is not set";
        return {};
    }
    // The connection is closed by xcb_disconnect once the last shared copy goes, on the failing
    // path as well.
    std::shared_ptr<xcb_connection_t> connection(xcb_connect(display.c_str(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) == 0) return connection;
    why = "the X display \"" + display + "\" cannot be opened";
    return {};
}

}  // namespace

DisplayCheck FindGraphicalDisplay(const std::string& platformChoice, const std::string& x11Display,
                                  const std::string& waylandDisplay) {
    std::vector<std::string> reasons;
    for (const std::string& name : PlatformNames(platformChoice)) {
        // rfind at position 0 tests for the prefix, so "wayland-egl" counts as Wayland.
        const bool wayland = name.rfind("wayland", 0) == 0;
        if (name.empty() || wayland) {
            if (!waylandDisplay.empty()) return {};
            if (wayland) {
                reasons.push_back("WAYLAND_DISPLAY is not set");
                continue;
            }
        }
        if (name.empty() || name == "xcb") {
            std::string why;
            if (std::shared_ptr<void> connection = ReachX11(x11Display, why)) return {true, {}, std::move(connection)};
            reasons.push_back(why);
            continue;
        }
        if (!wayland) return {};  // offscreen, minimal, vnc, eglfs, linuxfb, ...: no display needed
    }
    DisplayCheck none{false, {}, {}};
    for (const std::string& r : reasons) none.detail += (none.detail.empty() ? "" : "; ") + r;
    return none;
}

std::string ToolkitPlatformChoice(int argc, char** argv) {
    // i + 1 < argc keeps a trailing -platform that has no value from being read.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "-platform" || word == "--platform") return argv[i + 1];
    }
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    return chosen != nullptr ? chosen : "";
}

}  // namespace platform
