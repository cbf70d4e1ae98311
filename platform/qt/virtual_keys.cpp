/*
 * Translates toolkit key events into the program's key numbers: VirtualKey by the typed key, in
 * contiguous ranges plus a few single keys, and PhysicalDigit by the key's place, read from the
 * XKB key code where the platform gives one.
 */
#include "platform/qt/virtual_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>

namespace platform {

namespace {

// XKB key codes of the main block's digits: 1 .. 9 are 10 .. 18, 0 is 19.
constexpr quint32 kXkbKey1 = 10;
constexpr quint32 kXkbKey0 = 19;

bool ScanCodesAreXkbKeyCodes() {
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
}

}  // namespace

int VirtualKey(const QKeyEvent& event) {
    const int key = event.key();
    // Both sides are contiguous ranges: Qt::Key_C is two past Qt::Key_A, so it gives kVkA + 2 =
    // 67.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return kVkA + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return kVk0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return kVkF1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace: return kVkBack;
        case Qt::Key_Return:
        case Qt::Key_Enter: return kVkReturn;
        case Qt::Key_Escape: return kVkEscape;
        case Qt::Key_Space: return kVkSpace;
        case Qt::Key_Left: return kVkLeft;
        case Qt::Key_Up: return kVkUp;
        case Qt::Key_Right: return kVkRight;
        case Qt::Key_Down: return kVkDown;
        default: return 0;
    }
}

int PhysicalDigit(const QKeyEvent& event) {
    const quint32 code = event.nativeScanCode();
    // A zero scan code, or any other platform, falls back to the typed key below.
    if (code != 0 && ScanCodesAreXkbKeyCodes()) {
        // Code 12 gives 12 - 10 + 1 = 3 and code 19 gives 0; any code outside 10 .. 19 is no
        // digit.
        if (code < kXkbKey1 || code > kXkbKey0) return -1;
        return code == kXkbKey0 ? 0 : static_cast<int>(code - kXkbKey1) + 1;
    }
    // The keypad's digits are not the row's.
    if (event.modifiers().testFlag(Qt::KeypadModifier)) return -1;
    const int key = event.key();
    return key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : -1;
}

}  // namespace platform
