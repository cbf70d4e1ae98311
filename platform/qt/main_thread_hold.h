// A hold on the work that other threads and timers hand to the main thread, for the time the
// main thread is busy with one command that lets pending events run (a wait for a document or a
// picture that must hear a window close, the network poll that dispatches while it holds the
// source bitmap). Work that changes the program's state (a remote command, a network poll, a key
// of the remote keystrokes) must not run inside that command: while a hold is on it is kept, and
// once the last hold ends it is queued to the event loop in the order it came, as it would have
// waited had the main thread been busy. Where such a command lets events run through
// processEvents below, the user's input waits as well. Main thread only.
//
// A hold covers the event loop it was taken in, not one started under it: when a dialog opens
// under a hold anyway, its event loop runs the kept work and what comes while it is open, so
// that nothing waits for someone to close the dialog. Once it closes, the hold keeps work again.
#pragma once

#include <QObject>

#include <functional>

namespace platform {

class MainThreadHold {
public:
    MainThreadHold();
    // The last hold of its event loop queues what was kept.
    ~MainThreadHold();
    MainThreadHold(const MainThreadHold&) = delete;
    MainThreadHold& operator=(const MainThreadHold&) = delete;

    // Whether a hold covers the event loop running now.
    static bool on();

    // Lets the pending events run, as a command that waits for a frame to be painted does. While
    // a hold covers this event loop, the user's input stays queued in the window system until the
    // hold ends, as it would for a busy thread: a key or a click meeting a frame processed inside
    // the network poll runs after the poll, never inside it. (The toolkit counts a window
    // manager's close request with the input: it waits too.)
    static void processEvents();

    // Runs work at once when no hold is on. Otherwise keeps it until the hold ends, then queues
    // it to context's event loop, where it waits again if a hold is on by then. Dropped when
    // context is gone by then.
    static void runWhenReleased(QObject* context, std::function<void()> work);
};

}  // namespace platform
