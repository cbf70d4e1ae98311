// What the plug-ins' dialogs share: placing controls in dialog units, and running a dialog
// modally over the host's window. The host must be a Qt widget application; the plug-in links
// the same Qt libraries and never makes an application object of its own.
#pragma once

#include <cstdint>
#include <functional>

class QDialog;
class QWidget;

namespace ovplugin {

// Moves and sizes `widget` by dialog units of its dialog's font (4 units the average character
// width, 8 units the character height), so the layout keeps its proportions at every font size.
void PlaceInDialogUnits(QWidget* widget, int x, int y, int width, int height);

// Creates the dialog with `make` (parent: the host's window, may be null) and runs it modally.
// Returns 0 once it has ended, however it ended. Returns 1 without a dialog when none can be
// made: no Qt widget application in the process, or a call from a thread other than its own;
// the user's message "erreur : %d" and the developer's reason then go to standard error, since
// no message box can be shown either.
std::int32_t RunModalDialog(void* parent, const std::function<QDialog*(QWidget* parent)>& make);

}  // namespace ovplugin
