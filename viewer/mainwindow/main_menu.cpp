#include "viewer/mainwindow/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

QAction* item(QWidget& window, const char* name, const char* caption) {
    auto* action = new QAction(QString::fromUtf8(caption), &window);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

MainMenu buildMainMenu(QWidget& window) {
    MainMenu m;
    m.smOuvrirPDF = item(window, "smOuvrirPDF", "Open (PDF, image ...)");
    m.smSauverSous = item(window, "smSauverSous", "Save Image under...");
    m.smEnregistrerImage = item(window, "smEnregistrerImage", "Save Image");
    m.smSupprimerImage = item(window, "smSupprimerImage", "Delete image");

    m.smCouleur = item(window, "smCouleur", "Black and White");
    m.smInversion = item(window, "smInversion", "Negative");
    m.smFaussesCouleurs = item(window, "smFaussesCouleurs", "False Colours");
    m.smStabiliteImage = item(window, "smStabiliteImage", "Image stability");
    m.smStabiliteImage->setCheckable(true);

    m.mTraitement = new QMenu(QStringLiteral("Processings"), &window);
    m.mTraitement->setObjectName(QStringLiteral("mTraitement"));

    m.smReglagesCamera = item(window, "smReglagesCamera", "Camera...");
    m.smFormatVideo = item(window, "smFormatVideo", "Video format ... ");
    m.smCrossBar = item(window, "smCrossBar", "Inputs ...");

    m.smPrFaussesCouleurs = item(window, "smPrFaussesCouleurs", "False Colours...");
    m.smPrImages = item(window, "smPrImages", "Images");
    m.smPrAffichage = item(window, "smPrAffichage", "Display");
    m.smPrNavigation = item(window, "smPrNavigation", "Navigation...");
    m.smPrNotes = item(window, "smPrNotes", "Text Processor...");

    m.smAideDurozi = item(window, "smAideDurozi", "Network Installation");
    m.smAideDurozi->setVisible(false);  // shown at start-up when the network client is available
    return m;
}
