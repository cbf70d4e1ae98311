// The main window's menu items as a record of actions, built in one place (buildMainMenu), so
// that every handler names its item directly instead of looking it up by name.
#pragma once

class QAction;
class QMenu;
class QWidget;

struct MainMenu {
    // File
    QAction* smOuvrirPDF = nullptr;
    QAction* smSauverSous = nullptr;
    QAction* smEnregistrerImage = nullptr;
    QAction* smSupprimerImage = nullptr;
    // Rendering
    QAction* smCouleur = nullptr;
    QAction* smInversion = nullptr;
    QAction* smFaussesCouleurs = nullptr;
    QAction* smStabiliteImage = nullptr;
    // The processing modes, one entry per mode.
    QMenu* mTraitement = nullptr;
    // Camera
    QAction* smReglagesCamera = nullptr;
    QAction* smFormatVideo = nullptr;
    QAction* smCrossBar = nullptr;
    // Options
    QAction* smPrFaussesCouleurs = nullptr;
    QAction* smPrImages = nullptr;
    QAction* smPrAffichage = nullptr;
    QAction* smPrNavigation = nullptr;
    QAction* smPrNotes = nullptr;
    // Help
    QAction* smAideDurozi = nullptr;
};

// Creates every item, owned by the window. The items do not reach a menu bar yet.
MainMenu buildMainMenu(QWidget& window);
