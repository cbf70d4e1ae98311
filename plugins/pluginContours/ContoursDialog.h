// The dialog of the contours plug-in: the background as radio buttons, the colour through the
// colour chooser, both in effect at once; Cancel puts back what was in use when it opened.
#pragma once

#include <cstdint>

class QDialog;
class QWidget;

namespace contours {

// The chooser's 16 custom colours (0x00BBGGRR), kept for the process, never saved.
extern std::uint32_t customColours[16];

// Shows the colour chooser over `owner` with `colour` preselected and the plug-in's custom
// colours; the confirmed choice goes to `colour`, a cancelled one changes nothing. The
// application's own custom colours are put back afterwards.
void ChooseContourColour(QWidget* owner, std::int32_t& colour);

// Controls by object name: "1" OK, "2" Cancel, "1004" 3x3, "1005" 7x7, "1007" aucun,
// "1008" contours seuls, "1006" the colour chooser. Cancel, Escape and the close box put back
// the mode and the colour in use when the dialog opened.
QDialog* CreateDialog(QWidget* parent);

// Runs the dialog modally over `parent` (a QWidget*); 0 when it ended, 1 when none could be shown.
std::int32_t RunDialog(void* parent);

}  // namespace contours
