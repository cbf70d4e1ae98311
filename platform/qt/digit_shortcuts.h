// Short-cuts Shift+0 to Shift+9 matched on the key's place in the top row of the keyboard, as
// the platform's virtual keys do, so that they work whatever the layout makes of the key: on a
// layout where Shift and the key marked 6 give "^" or "&" the item of Shift+6 still runs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QMenu;

namespace platform {

// The digit of the top-row key pressed, 0 to 9, or -1 for any other key (the numeric keypad
// included). The key's own code decides when the layout gives a digit; otherwise its scan code
// when xkbScanCodes says the platform reports X keyboard key codes (evdev code + 8).
int TopRowDigit(const QKeyEvent& event, bool xkbScanCodes);

// Whether the running platform plug-in reports X keyboard key codes as scan codes (xcb, Wayland).
bool PlatformReportsXkbScanCodes();

// Watches the window's key presses that no short-cut of the toolkit took: Shift (alone) with a
// top-row digit d runs the first enabled, visible item of the menu whose short-cut is Shift+d.
// The menu's items are read at every press, so items added later count. Lives as long as the
// menu.
class ShiftDigitShortcuts : public QObject {
    Q_OBJECT
public:
    ShiftDigitShortcuts(QWidget& window, QMenu& menu);
    ~ShiftDigitShortcuts() override;

    // Installs one for this menu on the window unless there is one already.
    static void watch(QWidget& window, QMenu& menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QMenu* menu_;
};

}  // namespace platform
