// The dialog of the Nagao plug-in: its name and an OK button.
#pragma once

#include <cstdint>

class QDialog;
class QWidget;

namespace nagao {

// Controls by object name: "1" OK. Escape and the close box close it too.
QDialog* CreateDialog(QWidget* parent);

// Runs the dialog modally over `parent` (a QWidget*); 0 when it ended, 1 when none could be shown.
std::int32_t RunDialog(void* parent);

}  // namespace nagao
