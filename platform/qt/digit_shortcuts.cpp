/*
 * Runs menu items bound to Shift+0 to Shift+9 from key presses on a window, judged by the key's
 * place in the top row. Each filter is a child of its menu and watches one window; on a press with
 * Shift alone it takes the digit from TopRowDigit, falling back to X key codes on xcb and Wayland,
 * and triggers the first matching item. watch keeps one filter per window and menu.
 */
#include "platform/qt/digit_shortcuts.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

namespace platform {

namespace {

// X keyboard key codes of the top row: evdev's KEY_1 (2) to KEY_0 (11), plus 8.
constexpr quint32 kXkbKey1 = 10;
constexpr quint32 kXkbKey0 = 19;

}  // namespace

int TopRowDigit(const QKeyEvent& event, bool xkbScanCodes) {
    if (event.modifiers().testFlag(Qt::KeypadModifier)) return -1;
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0;
    if (!xkbScanCodes) return -1;
    const quint32 code = event.nativeScanCode();
    // Codes 10 to 18 give 1 to 9: code 15 gives 15 - 10 + 1 = 6.
    if (code >= kXkbKey1 && code < kXkbKey0) return static_cast<int>(code - kXkbKey1) + 1;
    if (code == kXkbKey0) return 0;
    return -1;
}

bool PlatformReportsXkbScanCodes() {
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
}

ShiftDigitShortcuts::ShiftDigitShortcuts(QWidget& window, QMenu& menu)
    : QObject(&menu), window_(&window), menu_(&menu) {
    window.installEventFilter(this);
}

ShiftDigitShortcuts::~ShiftDigitShortcuts() {
    if (window_ != nullptr) window_->removeEventFilter(this);
}

void ShiftDigitShortcuts::watch(QWidget& window, QMenu& menu) {
    for (const ShiftDigitShortcuts* existing : menu.findChildren<ShiftDigitShortcuts*>(Qt::FindDirectChildrenOnly))
        if (existing->window_ == &window) return;
    new ShiftDigitShortcuts(window, menu);
}

bool ShiftDigitShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad is stripped here so Shift with a keypad key still passes, and TopRowDigit then turns
    // it away.
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    if (held != Qt::ShiftModifier) return false;
    const int digit = TopRowDigit(*key, PlatformReportsXkbScanCodes());
    if (digit < 0) return false;
    const QKeySequence wanted(QKeyCombination(Qt::ShiftModifier, static_cast<Qt::Key>(Qt::Key_0 + digit)));
    for (QAction* item : menu_->actions()) {
        if (item->shortcut() != wanted || !item->isEnabled() || !item->isVisible()) continue;
        event->accept();
        item->trigger();
        return true;
    }
    return false;
}

}  // namespace platform
