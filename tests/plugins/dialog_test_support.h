// Running a plug-in's modal dialog in a test: a timer acts on it once it shows, and a second
// one ends it if it is still open after a few seconds, so a dialog that ignores a key fails
// the test instead of hanging it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

#include <functional>

#include "tests/support/test_application.h"

namespace plugintest {

inline void EnsureApplication() { ovtest::TestApplication(); }

// Calls `act` with the modal dialog once the event loop shows it; returns whether the dialog
// had ended by itself (true) or had to be ended by the safety timer (false).
inline bool WhileModal(const std::function<void(QWidget* modal)>& act, const std::function<void()>& run) {
    bool forced = false;
    QTimer::singleShot(0, [act] {
        if (QWidget* modal = QApplication::activeModalWidget()) act(modal);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&forced] {
        while (QWidget* modal = QApplication::activeModalWidget()) {
            forced = true;
            if (auto* d = qobject_cast<QDialog*>(modal)) d->done(0);
            else break;
        }
    });
    guard.start(5000);
    run();
    return !forced;
}

inline void PressEscape(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

}  // namespace plugintest
