// The dialog of the false-colour plug-in: one radio button per colour table, in effect at once.
#pragma once

#include <cstdint>

class QDialog;
class QWidget;

namespace faussescouleurs {

// Controls by object name: "1" OK, "2" Cancel, "1004" to "1008" the tables spectrum, fire,
// jet, autumn and copper. Cancel, Escape and the close box put back the table in use when the
// dialog opened.
QDialog* CreateDialog(QWidget* parent);

// Runs the dialog modally over `parent` (a QWidget*); 0 when it ended, 1 when none could be shown.
std::int32_t RunDialog(void* parent);

}  // namespace faussescouleurs
