// Stand-ins for the colour, font and folder pickers and the message box of the options dialogs,
// answering as the test says and remembering what they were offered.
#pragma once

#include <QColor>
#include <QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/viewer/dialogs/dialog_test_support.h"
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
