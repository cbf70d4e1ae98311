// Asking a window of the program to close as a window manager does, for the tests that run the
// built program on an X server of their own. Include it after every other header: Xlib's macros
// (Status, None, ...) would meet their names.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace programrun {

// Sends the window WM_DELETE_WINDOW; false when the display or the message could not be had.
inline bool CloseWindow(const std::string& display, unsigned long id) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = id;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(d, id, False, NoEventMask, &ev);
    XFlush(d);
    XCloseDisplay(d);
    return sent != 0;
}

}  // namespace programrun
