/*
 * Filters every event the application dispatches and turns three kinds into a HookMessage for one
 * handler: the program's application messages by their event type, the posted power broadcast with
 * its power event, and arrow presses without Alt that ArrowKeyIsTheProgramsOwn allows. Every other
 * event passes on untouched. A translated event is swallowed unless the handler clears handled, so
 * a hook without a handler swallows them all.
 */
#include "platform/qt/message_hook.h"

#include "platform/qt/app_messages.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QWidget>
#include <utility>

namespace platform {

namespace {

// Only the four arrows map; 0 tells eventFilter to let the key pass.
int VirtualArrowKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Left: return kVkLeft;
        case Qt::Key_Up: return kVkUp;
        case Qt::Key_Right: return kVkRight;
        case Qt::Key_Down: return kVkDown;
        default: return 0;
    }
}

// Only these toolkit classes count: a dialog of any other class still gives its arrows to the
// program.
bool IsStandardDialog(const QWidget* window) {
    return qobject_cast<const QFileDialog*>(window) != nullptr ||
           qobject_cast<const QMessageBox*>(window) != nullptr ||
           qobject_cast<const QColorDialog*>(window) != nullptr ||
           qobject_cast<const QFontDialog*>(window) != nullptr ||
           qobject_cast<const QInputDialog*>(window) != nullptr;
}

}  // namespace

bool ArrowKeyIsTheProgramsOwn(QObject* receiver) {
    if (QApplication::activePopupWidget() != nullptr) return false;
    // A menu bar opened from the keyboard (Alt) holds the focus while no popup is open yet.
    if (qobject_cast<const QMenuBar*>(QApplication::focusWidget()) != nullptr) return false;
    // A key reaches the top-level QWindow before its widget: judge by the focus widget then.
    const QWidget* target = qobject_cast<QWidget*>(receiver);
    // Falls back from the receiver to the focus widget, then to the active window; with none of
    // them, only the modal check below decides.
    if (target == nullptr) target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    if (target != nullptr && IsStandardDialog(target->window())) return false;
    // A standard modal dialog keeps the arrows even when the key was sent to some other window.
    if (const QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && IsStandardDialog(modal))
        return false;
    return true;
}

MessageHook::MessageHook(HookHandler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {
    // Without an application instance nothing is installed and the hook never sees an event.
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installEventFilter(this);
}

MessageHook::~MessageHook() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

bool MessageHook::eventFilter(QObject* watched, QEvent* event) {
    HookMessage message;
    const int type = static_cast<int>(event->type());
    if (IsAppMessage(type)) {
        // Only the type is handed on: wParam and the modifiers stay at their defaults.
        message.message = type;
    } else if (event->type() == kPowerBroadcastEvent) {
        message.message = kWmPowerBroadcast;
        message.wParam = static_cast<PowerBroadcastEvent*>(event)->powerEvent();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int vk = VirtualArrowKey(key->key());
        if (vk == 0) return false;
        // An arrow with Alt is a system key: it takes the window's own key road.
        if (key->modifiers().testFlag(Qt::AltModifier)) return false;
        if (!ArrowKeyIsTheProgramsOwn(watched)) return false;
        message.message = kWmKeyDown;
        message.wParam = vk;
        message.shift = key->modifiers().testFlag(Qt::ShiftModifier);
        message.ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    } else {
        return false;
    }
    bool handled = true;
    if (handler_) handler_(message, handled);
    // True stops the event here, so its receiver never sees it.
    return handled;
}

}  // namespace platform
