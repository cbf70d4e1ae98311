// The main window's menu states: camera items by the capture object's capability flags, and
// the items that need a picture; and the menu commands.
#include "viewer/mainwindow/TFMain.h"

#include "include/ov/app_messages.h"
#include "platform/qt/app_messages.h"
#include "viewer/app/startup_rules.h"
#include "viewer/mainwindow/menu_checks.h"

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

void TFMain::fTraitement(QAction* item) {
    const std::optional<int> tag = item != nullptr ? tagOf(*item) : std::nullopt;
    if (!tag) return;
    fDecocherTout(*menus.mTraitement);
    adjustments.iScenario = *tag;
    fCocherTag(*menus.mTraitement, adjustments.iScenario);
    fDisplayMessage(fLibelleCoche(*menus.mTraitement), 1);
    platform::PostAppMessage(this, ov::kMsgFrame);
}
