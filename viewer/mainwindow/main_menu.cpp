/*
 * Builds the window's seven menus and records every menu and named item in a MainMenu, so handlers
 * reach items through fields rather than by name. Each item and separator gets two dynamic
 * properties when it is made: its owner, always Form here, and its Tag, 0 unless given. The
 * accessors below read these back as ints, and an action never given one reads as 0, which is Form
 * for the owner. The order of calls in buildMainMenu is the order of the menus on the bar and of
 * the items inside each menu.
 */
#include "viewer/mainwindow/main_menu.h"

#include "viewer/mainwindow/menu_checks.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

namespace {

// The owner is stored under this property as a plain int and cast back to the enum on reading.
constexpr const char* kOwnerProperty = "madeBy";

// The same object name goes on the menu and on the action that shows it in the bar, so a name
// lookup finds either one.
QMenu* menu(QMainWindow& window, const char* name, const char* caption) {
    // Menu titles carry no access key: Alt+letter belongs to the items' own short-cuts.
    QMenu* m = window.menuBar()->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

// Captions are read as UTF-8 and names and short-cuts as Latin-1. A null short-cut leaves the item
// without one. Because every item gets a Tag, tagOf in menu_checks always sees one here, so
// fCocherTag(menu, 0) matches each item left at the default tag 0.
QAction* item(QMenu& m, const char* name, const char* caption, const char* shortcut = nullptr, int tag = 0) {
    QAction* action = m.addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    setMenuItemTag(action, tag);
    setMenuItemOwner(action, MenuItemOwner::Form);
    return action;
}

// Separators carry a Tag like items, so Tag walks over a menu meet them too; setCheck never puts a
// mark on one.
QAction* separator(QMenu& m, int tag) {
    QAction* action = m.addSeparator();
    setMenuItemTag(action, tag);
    setMenuItemOwner(action, MenuItemOwner::Form);
    return action;
}

// Returns the action it hid so that it can wrap a creation call in place.
QAction* hidden(QAction* action) {
    action->setVisible(false);
    return action;
}

}  // namespace

void setMenuItemOwner(QAction* item, MenuItemOwner owner) {
    item->setProperty(kOwnerProperty, static_cast<int>(owner));
}

MenuItemOwner menuItemOwner(const QAction* item) {
    return static_cast<MenuItemOwner>(item->property(kOwnerProperty).toInt());
}

// Returns 0 both for Tag 0 and for no Tag; tagOf tells the two apart.
int menuItemTag(const QAction* item) { return item->property(kTagProperty).toInt(); }

void setMenuItemTag(QAction* item, int tag) { item->setProperty(kTagProperty, tag); }

MainMenu buildMainMenu(QMainWindow& window) {
    MainMenu m;

    m.mFichier = menu(window, "mFichier", "File");
    m.smEnregistrerImage = item(*m.mFichier, "smEnregistrerImage", "Save Image", "Ctrl+S");
    m.smSauverSous = item(*m.mFichier, "smSauverSous", "Save Image under...");
    m.smOuvrirImage = item(*m.mFichier, "smOuvrirImage", "Open Image (jpg, bmp)", "Ctrl+O");
    m.smSupprimerImage = item(*m.mFichier, "smSupprimerImage", "Delete image", "Ctrl+X");
    m.smOuvrirPDF = item(*m.mFichier, "smOuvrirPDF", "Open (PDF, image ...)");
    // Unnamed separators are not kept in the record and carry Tag 0.
    separator(*m.mFichier, 0);
    m.smNotes = item(*m.mFichier, "smNotes", "Notes", "Ctrl+N");
    separator(*m.mFichier, 0);
    m.smQuitter = item(*m.mFichier, "smQuitter", "Quit", "Alt+F4");

    m.mSource = menu(window, "mSource", "Camera");
    m.smCamera = item(*m.mSource, "smCamera", "Play", "Ctrl+K", 27);
    m.separatorCamera = hidden(separator(*m.mSource, 28));
    static const char* const kSourceNames[4] = {"smSourceDurozi0", "smSourceDurozi1", "smSourceDurozi2",
                                                "smSourceDurozi3"};
    static const char* const kSourceCaptions[4] = {"Network camera 1", "Network camera 2", "Network camera 3",
                                                   "Network camera 4"};
    static const char* const kSourceKeys[4] = {"Ctrl+F1", "Ctrl+F2", "Ctrl+F3", "Ctrl+F4"};
    // Builds four hidden entries, for example i = 2 gives smSourceDurozi2, "Network camera 3",
    // Ctrl+F3 and Tag 22.
    for (int i = 0; i < 4; ++i)
        m.smSourceDurozi[i] = hidden(item(*m.mSource, kSourceNames[i], kSourceCaptions[i], kSourceKeys[i], 20 + i));
    // Unlike separatorCamera, this one starts visible.
    m.separatorSources = separator(*m.mSource, 29);

    m.mMode = menu(window, "mMode", "Mode");
    m.smCouleur = item(*m.mMode, "smCouleur", "Black and White", "Ctrl+C");
    m.smInversion = item(*m.mMode, "smInversion", "Negative", "Ctrl+I");
    m.smFaussesCouleurs = item(*m.mMode, "smFaussesCouleurs", "False Colours", "Ctrl+F");
    m.smStabiliteImage = item(*m.mMode, "smStabiliteImage", "Image stability");
    // This is the only item made checkable when it is built; the others get a box only while
    // setCheck marks them.
    m.smStabiliteImage->setCheckable(true);
    m.smWindowSize = item(*m.mMode, "smWindowSize", "Window size", "F5");

    m.mTraitement = menu(window, "mTraitement", "Processings");
    // Tags 0 to 5 are the processing mode numbers, and each Shift short-cut uses the same digit as
    // its tag.
    m.smNormal = item(*m.mTraitement, "smNormal", "Raw image", "Shift+0", 0);
    m.smAuto = item(*m.mTraitement, "smAuto", "Automatic", "Shift+1", 1);
    m.smSombre = item(*m.mTraitement, "smSombre", "Dark ambiance", "Shift+2", 2);
    m.smContrasteLumiere = item(*m.mTraitement, "smContrasteLumiere", "Brightness contrast", "Shift+3", 3);
    m.smTexte = item(*m.mTraitement, "smTexte", "Printed text", "Shift+4", 4);
    m.smManuscrit = item(*m.mTraitement, "smManuscrit", "Handwritten text", "Shift+5", 5);
    // Tag -1 is none of the mode numbers 0 to 5, so checking a mode by Tag never marks this
    // separator.
    m.separatorTraitement = separator(*m.mTraitement, -1);

    m.mReglages = menu(window, "mReglages", "Adjustments");
    m.smReinitialiser = item(*m.mReglages, "smReinitialiser", "Reinit", "Ctrl+Z");
    m.smZoom = item(*m.mReglages, "smZoom", "Zoom", "Z");
    m.smLumiere = item(*m.mReglages, "smLumiere", "Brightness", "L");
    m.smContraste = item(*m.mReglages, "smContraste", "Contrast", "C");
    m.smReglageCourant = item(*m.mReglages, "smReglageCourant", "Current adjustment", "R");
    m.smTourner = item(*m.mReglages, "smTourner", "Picture rotation", "T");

    m.mPreferences = menu(window, "mPreferences", "Preferences");
    // All three hidden entries share Tag 20, so one fCocherTag or fDecocherTag call with 20 acts
    // on all three.
    m.smReglagesCamera = hidden(item(*m.mPreferences, "smReglagesCamera", "Camera...", "Alt+W", 20));
    m.smFormatVideo = hidden(item(*m.mPreferences, "smFormatVideo", "Video format ... ", nullptr, 20));
    m.smCrossBar = hidden(item(*m.mPreferences, "smCrossBar", "Inputs ...", nullptr, 20));
    m.smDetecterCamera = item(*m.mPreferences, "smDetecterCamera", "Detect camera", "Alt+D");
    separator(*m.mPreferences, 0);
    m.smPrFaussesCouleurs = item(*m.mPreferences, "smPrFaussesCouleurs", "False Colours...", "Alt+G");
    m.smPrImages = item(*m.mPreferences, "smPrImages", "Images", "Alt+I");
    m.smPrAffichage = item(*m.mPreferences, "smPrAffichage", "Display", "Alt+A");
    m.smPrNavigation = item(*m.mPreferences, "smPrNavigation", "Navigation...", "Alt+N");
    m.smPrNotes = item(*m.mPreferences, "smPrNotes", "Text Processor...", "Alt+J");
    m.smPrExpert = item(*m.mPreferences, "smPrExpert", "Expert options", "Alt+E");

    m.mHelp = menu(window, "mHelp", "Help");
    m.smAide = item(*m.mHelp, "smAide", "Help", "F1");
    // Shown at start-up when the network client is available.
    m.smAideDurozi = hidden(item(*m.mHelp, "smAideDurozi", "Network Installation"));
    m.smRaccourcis = item(*m.mHelp, "smRaccourcis", "Keyboard Shortcuts");
    m.smLicence = item(*m.mHelp, "smLicence", "Licence ...");
    separator(*m.mHelp, 0);
    m.smDiagnostic = item(*m.mHelp, "smDiagnostic", "Diagnosis", "F2");
    m.smInfoSysteme = item(*m.mHelp, "smInfoSysteme", "System Info", "F3");
    m.smAPropos = item(*m.mHelp, "smAPropos", "About ...", "F4");
    return m;
}
