// Stand-ins for the colour, font and folder pickers and the message box of the options dialogs,
// answering as the test says and remembering what they were offered; and a way to act on a
// dialog once it is shown modally.
#pragma once

#include <QApplication>
#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "viewer/dialogs/OptionPickers.h"

struct StandInPickers {
    std::deque<std::optional<QColor>> colours;  // the next answers; none left: cancelled
    std::vector<QColor> offeredColours;
    std::optional<QString> face;  // nullopt: cancelled
    std::vector<QString> offeredFaces;
    std::optional<std::string> folder;  // nullopt: cancelled
    std::vector<std::string> offeredFolders;
    std::vector<std::size_t> folderLimits;
    std::vector<QString> messages;

    // The pickers refer to this object, which must outlive the dialog.
    OptionPickers Pickers() {
        OptionPickers p;
        p.chooseColour = [this](QWidget*, const QColor& initial) -> std::optional<QColor> {
            offeredColours.push_back(initial);
            if (colours.empty()) return std::nullopt;
            const std::optional<QColor> answer = colours.front();
            colours.pop_front();
            return answer;
        };
        p.chooseFace = [this](QWidget*, const QString& current) {
            offeredFaces.push_back(current);
            return face;
        };
        p.chooseFolder = [this](QWidget*, std::string& path, std::size_t maxBytes) {
            offeredFolders.push_back(path);
            folderLimits.push_back(maxBytes);
            if (!folder) return false;
            path = *folder;
            return true;
        };
        p.message = [this](QWidget*, const QString& text) { messages.push_back(text); };
        return p;
    }
};

// The child of that object name; a test fails on a missing one.
template <class T>
T& Child(QObject& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    if (found == nullptr) throw std::runtime_error("no control " + name.toStdString());
    return *found;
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
