// Application-wide message hook: an event filter on the application that hands the program's
// application messages, the arrow keys and the power broadcast to one handler before they are
// dispatched, whichever object of the main thread they were sent to.
#pragma once

#include <QObject>
#include <functional>

namespace platform {

// One message as the hook sees it.
struct HookMessage {
    int message = 0;     // an application message, kWmKeyDown or kWmPowerBroadcast
    int wParam = 0;      // virtual key for kWmKeyDown, power event for kWmPowerBroadcast
    bool shift = false;  // modifier keys held at the key press
    bool ctrl = false;
};

// handled starts true; the handler clears it to let the event go on to its receiver.
using HookHandler = std::function<void(const HookMessage& message, bool& handled)>;

class MessageHook : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application; removed when destroyed.
    explicit MessageHook(HookHandler handler, QObject* parent = nullptr);
    ~MessageHook() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HookHandler handler_;
};

// Whether an arrow key pressed now, sent to receiver, is the program's: not while a menu or
// popup is open (a menu bar opened from the keyboard included), nor while a standard dialog of
// the toolkit (file, message, colour, font, input) has the focus: there the arrows keep
// navigating.
bool ArrowKeyIsTheProgramsOwn(QObject* receiver);

}  // namespace platform
