// What the options dialogs ask the user through other dialogs: a colour, a font face, a folder,
// and a message. The program takes the standard ones; a test puts stand-ins in their place.
#pragma once

#include <QColor>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QWidget;

struct OptionPickers {
    // The colour dialog preset with `initial`; the chosen colour, nullopt when cancelled.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> chooseColour;
    // The font dialog preset with the face `face`; the chosen face, nullopt when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& face)> chooseFace;
    // The folder chooser opened on `path` (the file system's bytes); true after its OK, with
    // `path` the chosen folder and its trailing '/', at most `maxBytes` long.
    std::function<bool(QWidget* parent, std::string& path, std::size_t maxBytes)> chooseFolder;
    // A modal message over `parent`.
    std::function<void(QWidget* parent, const QString& text)> message;
};

// The toolkit's colour and font dialogs, the folder chooser TFRepertoire and a message box.
// The font dialog offers every size: only the face it returns is used.
OptionPickers StandardPickers();
