// The main window's menu states: camera items by the capture object's capability flags, and
// the items that need a picture.
#include "viewer/mainwindow/TFMain.h"

#include "viewer/app/startup_rules.h"

#include <QAction>
#include <QMenu>

void TFMain::fMenusCamera() {
    int flags = 0;
    if (!fFlagsCapture(flags)) return;
    const CameraMenuVisibility visible = VisibiliteMenusCamera(flags);
    menus.smReglagesCamera->setVisible(visible.reglagesCamera);
    menus.smFormatVideo->setVisible(visible.formatVideo);
    menus.smCrossBar->setVisible(visible.crossBar);
}

void TFMain::fActiverMenus() {
    QAction* const items[] = {menus.smSauverSous,      menus.smCouleur,           menus.smInversion,
                              menus.smFaussesCouleurs, menus.smPrFaussesCouleurs, menus.smPrImages,
                              menus.smSupprimerImage,  menus.smPrAffichage,       menus.smPrNavigation,
                              menus.smPrNotes,         menus.smEnregistrerImage,  menus.smStabiliteImage};
    for (QAction* item : items) item->setEnabled(true);
    for (QAction* item : menus.mTraitement->actions()) item->setEnabled(true);
}
