// The main window's menu states: camera items by the capture object's capability flags, and
// the items that need a picture.
#include "viewer/mainwindow/TFMain.h"

#include "viewer/app/startup_rules.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <utility>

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

void TFMain::fConnecterMenus() {
    using Handler = void (TFMain::*)(QAction*);
    const std::pair<QAction*, Handler> table[] = {
        {menus.smEnregistrerImage, &TFMain::fEnregistrerImageClick},
        {menus.smSauverSous, &TFMain::fSmSauverSousClick},
        {menus.smOuvrirImage, &TFMain::fChargerImage},
        {menus.smSupprimerImage, &TFMain::fSmSupprimerImageClick},
        {menus.smOuvrirPDF, &TFMain::fSmOuvrirPDF},
        {menus.smNotes, &TFMain::fSmNotesClick},
        {menus.smQuitter, &TFMain::fSmQuitterClick},
        {menus.smCamera, &TFMain::fSmCameraClick},
        {menus.smSourceDurozi[0], &TFMain::fSmSourceDuroziClick},
        {menus.smSourceDurozi[1], &TFMain::fSmSourceDuroziClick},
        {menus.smSourceDurozi[2], &TFMain::fSmSourceDuroziClick},
        {menus.smSourceDurozi[3], &TFMain::fSmSourceDuroziClick},
        {menus.smCouleur, &TFMain::fSmCouleurClick},
        {menus.smInversion, &TFMain::fSmInversionClick},
        {menus.smFaussesCouleurs, &TFMain::fSmFaussesCouleursClick},
        {menus.smStabiliteImage, &TFMain::fSmStabiliteImageClick},
        {menus.smWindowSize, &TFMain::smWindowSizeClick},
        {menus.smNormal, &TFMain::fTraitement},
        {menus.smAuto, &TFMain::fTraitement},
        {menus.smSombre, &TFMain::fTraitement},
        {menus.smContrasteLumiere, &TFMain::fTraitement},
        {menus.smTexte, &TFMain::fTraitement},
        {menus.smManuscrit, &TFMain::fTraitement},
        {menus.smReinitialiser, &TFMain::fSmReinitialiserClick},
        {menus.smZoom, &TFMain::smZoomClick},
        {menus.smLumiere, &TFMain::smLumiereClick},
        {menus.smContraste, &TFMain::smContrasteClick},
        {menus.smReglageCourant, &TFMain::smReglageCourantClick},
        {menus.smTourner, &TFMain::smTournerClick},
        {menus.smReglagesCamera, &TFMain::fSmReglagesCameraClick},
        {menus.smFormatVideo, &TFMain::fSmFormatVideoClick},
        {menus.smCrossBar, &TFMain::smCrossBarClick},
        {menus.smDetecterCamera, &TFMain::fReInitSources},
        {menus.smPrFaussesCouleurs, &TFMain::fSmPrFaussesCouleursClick},
        {menus.smPrImages, &TFMain::fSmPrImagesClick},
        {menus.smPrAffichage, &TFMain::fSmPrAffichageClick},
        {menus.smPrNavigation, &TFMain::fSmPrNavigateurClick},
        {menus.smPrNotes, &TFMain::fSmPrNotesClick},
        {menus.smPrExpert, &TFMain::fSmPrExpertClick},
        {menus.smAide, &TFMain::fSmAideClick},
        {menus.smAideDurozi, &TFMain::fSmAideDuroziClick},
        {menus.smRaccourcis, &TFMain::fRaccourcisClick},
        {menus.smLicence, &TFMain::fSmLicenceClick},
        {menus.smDiagnostic, &TFMain::fSmDiagnosticClick},
        {menus.smInfoSysteme, &TFMain::fInfoSysteme},
        {menus.smAPropos, &TFMain::fSmAProposClick},
    };
    for (const auto& [item, handler] : table) {
        QAction* const clicked = item;
        const Handler h = handler;
        connect(clicked, &QAction::triggered, this, [this, clicked, h] { (this->*h)(clicked); });
    }
}

// Ends the message loop; the ordered shutdown follows in the program entry.
void TFMain::fSmQuitterClick(QAction*) { QCoreApplication::quit(); }

// Commands whose work comes with the menu-commands, option-dialog and notes features.
void TFMain::fSmNotesClick(QAction*) {}
void TFMain::fSmCouleurClick(QAction*) {}
void TFMain::fSmInversionClick(QAction*) {}
void TFMain::fSmFaussesCouleursClick(QAction*) {}
void TFMain::fSmStabiliteImageClick(QAction*) {}
void TFMain::fTraitement(QAction*) {}
void TFMain::fSmReinitialiserClick(QAction*) {}
void TFMain::fSmPrFaussesCouleursClick(QAction*) {}
void TFMain::fSmPrImagesClick(QAction*) {}
void TFMain::fSmPrAffichageClick(QAction*) {}
void TFMain::fSmPrNavigateurClick(QAction*) {}
void TFMain::fSmPrNotesClick(QAction*) {}
void TFMain::fSmPrExpertClick(QAction*) {}
void TFMain::fSmAideClick(QAction*) {}
void TFMain::fSmAideDuroziClick(QAction*) {}
void TFMain::fRaccourcisClick(QAction*) {}
void TFMain::fSmLicenceClick(QAction*) {}
void TFMain::fInfoSysteme(QAction*) {}
void TFMain::fSmAProposClick(QAction*) {}
