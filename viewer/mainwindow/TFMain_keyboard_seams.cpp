// Operations that the keys call and other concerns make: the image list's previous and next
// image (file commands), the page of the open PDF document (document pages) and the current
// plug-in's dialog (plug-in host). They do nothing until those concerns fill them in their own
// files; this file then goes.
#include "viewer/mainwindow/TFMain.h"

void TFMain::fImagePrecedenteClick() {}
void TFMain::fImageSuivanteClick() {}
void TFMain::fAfficherPage() {}
void TFMain::fDialoguePlugin() {}
