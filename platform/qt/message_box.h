// Message boxes of the program and the display of an error that reached the top.
#pragma once

#include <QString>

namespace platform {

// A modal message box with the application's title and an OK button.
void ShowMessage(const QString& text);

// The platform's exception display: the error's text in a modal error box.
void ShowException(const QString& what);

}  // namespace platform
