// Operations that the keys call and other concerns make: Backspace and Space (the document's
// pages or the image list, file commands), the current plug-in's dialog (plug-in host) and the
// system beep. They stand in here until those concerns fill them in their own files; this file
// then goes.
#include "viewer/mainwindow/TFMain.h"

#include <QApplication>

void TFMain::fPagePrecedente() {}
void TFMain::fPageSuivante() {}
void TFMain::fDialoguePlugin() {}
void TFMain::fBip() { QApplication::beep(); }
