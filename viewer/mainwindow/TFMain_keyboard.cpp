// The main window's keyboard commands.
#include "viewer/mainwindow/TFMain.h"

// The keyboard commands are not in the program yet; the hook already brings the arrows here.
void TFMain::fFormKeyDown(int, bool, bool) {}

// Adjustment items; their work comes with the keyboard commands.
void TFMain::smWindowSizeClick(QAction*) {}
void TFMain::smZoomClick(QAction*) {}
void TFMain::smLumiereClick(QAction*) {}
void TFMain::smContrasteClick(QAction*) {}
void TFMain::smReglageCourantClick(QAction*) {}
void TFMain::smTournerClick(QAction*) {}
