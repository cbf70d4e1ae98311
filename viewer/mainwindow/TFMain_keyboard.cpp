// The main window's keyboard commands.
#include "viewer/mainwindow/TFMain.h"

// The keyboard commands are not in the program yet; the hook already brings the arrows here.
void TFMain::fFormKeyDown(int, bool, bool) {}
