// What the remote commands need of the viewer. Every function is called on the main thread,
// one at a time, through the hand-over of MainThreadCall; the remote-command thread never
// touches the viewer itself. The main window implements it.
#pragma once

class QString;
class QWidget;

// The five fields of the main window that "status" reports.
struct RemoteStatus {
    int modeSource = 0;
    int statusSource = 0;
    int statusProg = 0;
    int modeParam = 0;
    int iScenario = 0;
};

class RemoteTarget {
public:
    virtual ~RemoteTarget() = default;

    virtual RemoteStatus remoteStatus() = 0;
    // The Quit command of the File menu.
    virtual void remoteQuit() = 0;
    // The image loader with a file path; false when the picture could not be taken at all, the
    // source bitmap being in use by the network poll (a dialog opened inside it), and nothing
    // changed.
    virtual bool remoteDisplay(const QString& path) = 0;
    // The Play command of the Camera menu.
    virtual void remotePause() = 0;
    // The Save Image command; false when no snapshot was written.
    virtual bool remoteSave() = 0;
    // The Reinit command of the Adjustments menu.
    virtual void remoteReinit() = 0;
    // A message for the user on the on-screen label (kind 1).
    virtual void remoteMessage(const QString& text) = 0;
    // The key handler with an arrow's virtual key code and no modifier.
    virtual void remoteArrowKey(int virtualKey) = 0;
    // zoom already within 1 to 8: store it, have the picture painted again, update the navigator.
    virtual void remoteSetZoom(float zoom) = 0;
    // The main window: brought to the front before "sendkeys", parent of its message boxes, and
    // the receiver of its keys when no widget of the program has the focus.
    virtual QWidget* remoteKeyboardWindow() = 0;
};
