// What the dialog tests share: controls by name, a key pressed in a control, and a way to act on
// a dialog once it is shown modally.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

// The child of that object name; a test fails on a missing one.
template <class T>
T& Child(QObject& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    if (found == nullptr) throw std::runtime_error("no control " + name.toStdString());
    return *found;
}

// Presses Escape in one of a dialog's controls: the form sees it first.
inline void PressEscape(QWidget& control) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &escape);
}

// Runs `act` on the modal dialog of type T once it is shown; a dialog still open five seconds
// later is rejected, so that a failing test ends.
template <class T>
void WhenShown(std::function<void(T&)> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll->stop();
        act(*dialog);
        // Only now: a nested event loop in `act` could otherwise delete the timer while it runs.
        poll->deleteLater();
        QTimer::singleShot(5000, dialog, [dialog] {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        });
    });
    poll->start();
}
