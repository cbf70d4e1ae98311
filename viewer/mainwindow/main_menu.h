// The main window's menu bar as a record of actions, built in one place (buildMainMenu), so that
// every handler names its item directly instead of looking it up by name. Each item carries its
// object name, caption, short-cut and "Tag" property as the design gives them.
#pragma once

class QAction;
class QMainWindow;
class QMenu;

// Who made a menu item: the window's own tree, or one of the parts that append entries at run
// time (local capture devices, plug-ins, rooms). Entries are removed by who made them, never by
// Tag range alone.
enum class MenuItemOwner { Form = 0, CaptureDevices = 1, PlugIns = 2, Rooms = 3 };

void setMenuItemOwner(QAction* item, MenuItemOwner owner);
MenuItemOwner menuItemOwner(const QAction* item);
// The item's "Tag" (0 when it has none).
int menuItemTag(const QAction* item);
void setMenuItemTag(QAction* item, int tag);

struct MainMenu {
    // File
    QMenu* mFichier = nullptr;
    QAction* smEnregistrerImage = nullptr;
    QAction* smSauverSous = nullptr;
    QAction* smOuvrirImage = nullptr;
    QAction* smSupprimerImage = nullptr;
    QAction* smOuvrirPDF = nullptr;
    QAction* smNotes = nullptr;
    QAction* smQuitter = nullptr;
    // Camera
    QMenu* mSource = nullptr;
    QAction* smCamera = nullptr;
    QAction* separatorCamera = nullptr;  // Tag 28, hidden
    QAction* smSourceDurozi[4] = {};     // Tags 20 .. 23
    QAction* separatorSources = nullptr; // Tag 29
    // Mode
    QMenu* mMode = nullptr;
    QAction* smCouleur = nullptr;
    QAction* smInversion = nullptr;
    QAction* smFaussesCouleurs = nullptr;
    QAction* smStabiliteImage = nullptr;
    QAction* smWindowSize = nullptr;
    // Processings: the Tag of each entry is its processing mode number.
    QMenu* mTraitement = nullptr;
    QAction* smNormal = nullptr;
    QAction* smAuto = nullptr;
    QAction* smSombre = nullptr;
    QAction* smContrasteLumiere = nullptr;
    QAction* smTexte = nullptr;
    QAction* smManuscrit = nullptr;
    QAction* separatorTraitement = nullptr;  // Tag -1; the plug-ins' entries follow it
    // Adjustments
    QMenu* mReglages = nullptr;
    QAction* smReinitialiser = nullptr;
    QAction* smZoom = nullptr;
    QAction* smLumiere = nullptr;
    QAction* smContraste = nullptr;
    QAction* smReglageCourant = nullptr;
    QAction* smTourner = nullptr;
    // Preferences
    QMenu* mPreferences = nullptr;
    QAction* smReglagesCamera = nullptr;
    QAction* smFormatVideo = nullptr;
    QAction* smCrossBar = nullptr;
    QAction* smDetecterCamera = nullptr;
    QAction* smPrFaussesCouleurs = nullptr;
    QAction* smPrImages = nullptr;
    QAction* smPrAffichage = nullptr;
    QAction* smPrNavigation = nullptr;
    QAction* smPrNotes = nullptr;
    QAction* smPrExpert = nullptr;
    // Help
    QMenu* mHelp = nullptr;
    QAction* smAide = nullptr;
    QAction* smAideDurozi = nullptr;
    QAction* smRaccourcis = nullptr;
    QAction* smLicence = nullptr;
    QAction* smDiagnostic = nullptr;
    QAction* smInfoSysteme = nullptr;
    QAction* smAPropos = nullptr;
};

// Creates the seven menus of the window's menu bar with every item in its initial state.
MainMenu buildMainMenu(QMainWindow& window);
