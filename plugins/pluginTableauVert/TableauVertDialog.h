// The dialog of the green-board plug-in: the rendering as radio buttons, the light board and
// the contrast table as check boxes, all in effect at once.
#pragma once

#include <cstdint>

class QDialog;
class QWidget;

namespace tableauvert {

// Controls by object name: "1" OK, "2" Reset (the three defaults back, then closed), "1004"
// tableau vert, "1005" tableau noir, "1007" tableau vert seuillé, "1008" tableau noir seuillé,
// "1009" tableau clair, "1010" compression. Escape and the close box close it keeping the
// choices, like OK: only the Reset button resets.
QDialog* CreateDialog(QWidget* parent);

// Runs the dialog modally over `parent` (a QWidget*); 0 when it ended, 1 when none could be shown.
std::int32_t RunDialog(void* parent);

}  // namespace tableauvert
