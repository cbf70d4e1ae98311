// The main window's menu tree: every menu and item in order with its name, caption, short-cut,
// Tag and initial state.
#include "viewer/mainwindow/main_menu.h"

#include "tests/support/test_application.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <vector>

namespace {

// For a separator only shortcut, tag and visible are compared; name and caption are checked only
// for the other items.
struct ItemRow {
    const char* name;  // "-" for a separator
    const char* caption;
    const char* shortcut;
    int tag;
    bool visible;
};

struct MenuRow {
    const char* name;
    const char* caption;
    std::vector<ItemRow> items;
};

// Rows follow the menu bar and each menu in display order; the test indexes both by position, so
// index 3 has to stay Processings. The separators also carry tags (28, 29, -1), which the test
// compares like any item's.
const std::vector<MenuRow> kTree = {
    {"mFichier", "File",
     {{"smEnregistrerImage", "Save Image", "Ctrl+S", 0, true},
      {"smSauverSous", "Save Image under...", "", 0, true},
      {"smOuvrirImage", "Open Image (jpg, bmp)", "Ctrl+O", 0, true},
      {"smSupprimerImage", "Delete image", "Ctrl+X", 0, true},
      {"smOuvrirPDF", "Open (PDF, image ...)", "", 0, true},
      {"-", "", "", 0, true},
      {"smNotes", "Notes", "Ctrl+N", 0, true},
      {"-", "", "", 0, true},
      {"smQuitter", "Quit", "Alt+F4", 0, true}}},
    {"mSource", "Camera",
     {{"smCamera", "Play", "Ctrl+K", 27, true},
      {"-", "", "", 28, false},
      {"smSourceDurozi0", "Network camera 1", "Ctrl+F1", 20, false},
      {"smSourceDurozi1", "Network camera 2", "Ctrl+F2", 21, false},
      {"smSourceDurozi2", "Network camera 3", "Ctrl+F3", 22, false},
      {"smSourceDurozi3", "Network camera 4", "Ctrl+F4", 23, false},
      {"-", "", "", 29, true}}},
    {"mMode", "Mode",
     {{"smCouleur", "Black and White", "Ctrl+C", 0, true},
      {"smInversion", "Negative", "Ctrl+I", 0, true},
      {"smFaussesCouleurs", "False Colours", "Ctrl+F", 0, true},
      {"smStabiliteImage", "Image stability", "", 0, true},
      {"smWindowSize", "Window size", "F5", 0, true}}},
    {"mTraitement", "Processings",
     {{"smNormal", "Raw image", "Shift+0", 0, true},
      {"smAuto", "Automatic", "Shift+1", 1, true},
      {"smSombre", "Dark ambiance", "Shift+2", 2, true},
      {"smContrasteLumiere", "Brightness contrast", "Shift+3", 3, true},
      {"smTexte", "Printed text", "Shift+4", 4, true},
      {"smManuscrit", "Handwritten text", "Shift+5", 5, true},
      {"-", "", "", -1, true}}},
    {"mReglages", "Adjustments",
     {{"smReinitialiser", "Reinit", "Ctrl+Z", 0, true},
      {"smZoom", "Zoom", "Z", 0, true},
      {"smLumiere", "Brightness", "L", 0, true},
      {"smContraste", "Contrast", "C", 0, true},
      {"smReglageCourant", "Current adjustment", "R", 0, true},
      {"smTourner", "Picture rotation", "T", 0, true}}},
    {"mPreferences", "Preferences",
     {{"smReglagesCamera", "Camera...", "Alt+W", 20, false},
      {"smFormatVideo", "Video format ... ", "", 20, false},
      {"smCrossBar", "Inputs ...", "", 20, false},
      {"smDetecterCamera", "Detect camera", "Alt+D", 0, true},
      {"-", "", "", 0, true},
      {"smPrFaussesCouleurs", "False Colours...", "Alt+G", 0, true},
      {"smPrImages", "Images", "Alt+I", 0, true},
      {"smPrAffichage", "Display", "Alt+A", 0, true},
      {"smPrNavigation", "Navigation...", "Alt+N", 0, true},
      {"smPrNotes", "Text Processor...", "Alt+J", 0, true},
      {"smPrExpert", "Expert options", "Alt+E", 0, true}}},
    {"mHelp", "Help",
     {{"smAide", "Help", "F1", 0, true},
      {"smAideDurozi", "Network Installation", "", 0, false},
      {"smRaccourcis", "Keyboard Shortcuts", "", 0, true},
      {"smLicence", "Licence ...", "", 0, true},
      {"-", "", "", 0, true},
      {"smDiagnostic", "Diagnosis", "F2", 0, true},
      {"smInfoSysteme", "System Info", "F3", 0, true},
      {"smAPropos", "About ...", "F4", 0, true}}},
};

TEST(MainMenu, TreeHasEveryMenuAndItemInOrder) {
    // A Qt application object must exist before QMainWindow is built.
    ovtest::TestApplication();
    QMainWindow window;
    // buildMainMenu fills the window's menu bar; the returned struct holds pointers into that
    // tree.
    const MainMenu m = buildMainMenu(window);
    const QList<QAction*> menus = window.menuBar()->actions();
    // Asserted so the loop below never indexes past the bar's menus.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(kTree.size()));
    for (std::size_t i = 0; i < kTree.size(); ++i) {
        const MenuRow& row = kTree[i];
        QMenu* menu = menus[static_cast<qsizetype>(i)]->menu();
        // A top-level action without a menu stops the test before the null pointer is used.
        ASSERT_NE(menu, nullptr) << row.name;
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(row.name));
        // No access key in a title: Alt+letter belongs to the items' short-cuts.
        EXPECT_EQ(menu->title(), QString::fromUtf8(row.caption));
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(row.items.size())) << row.name;
        for (std::size_t j = 0; j < row.items.size(); ++j) {
            const ItemRow& expected = row.items[j];
            QAction* item = items[static_cast<qsizetype>(j)];
            // Whether an entry counts as a separator comes only from its name being "-".
            const bool separator = QString::fromLatin1(expected.name) == QStringLiteral("-");
            // Every failure below carries the menu name, the item's position and its expected
            // name.
            SCOPED_TRACE(std::string(row.name) + " item " + std::to_string(j) + " " + expected.name);
            EXPECT_EQ(item->isSeparator(), separator);
            if (!separator) {
                EXPECT_EQ(item->objectName(), QString::fromLatin1(expected.name));
                EXPECT_EQ(item->text(), QString::fromUtf8(expected.caption));
            }
            // An empty string gives an empty QKeySequence, so an item with no short-cut in kTree
            // must have none; "Shift+0" and "Alt+F4" are parsed by QKeySequence too.
            EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(expected.shortcut)));
            EXPECT_EQ(menuItemTag(item), expected.tag);
            // Initial visibility: the network camera entries, their separator, the camera settings
            // items and smAideDurozi start hidden.
            EXPECT_EQ(item->isVisible(), expected.visible);
            // Every item made by buildMainMenu is marked as owned by the form, separators
            // included.
            EXPECT_EQ(menuItemOwner(item), MenuItemOwner::Form);
        }
    }
    // The field and the menu bar must point at the same QMenu, the fourth one in kTree.
    EXPECT_EQ(m.mTraitement, menus[3]->menu());
    // The stability item is the only one checked for being checkable; it starts unchecked.
    EXPECT_TRUE(m.smStabiliteImage->isCheckable());
    EXPECT_FALSE(m.smStabiliteImage->isChecked());
}

TEST(MainMenu, RecordNamesTheItemsOfTheTree) {
    ovtest::TestApplication();
    QMainWindow window;
    const MainMenu m = buildMainMenu(window);
    // A sample across all menus, including the first and last elements of the smSourceDurozi
    // array.
    const std::vector<std::pair<QAction*, const char*>> items = {
        {m.smEnregistrerImage, "smEnregistrerImage"}, {m.smOuvrirPDF, "smOuvrirPDF"},
        {m.smQuitter, "smQuitter"},                   {m.smCamera, "smCamera"},
        {m.smSourceDurozi[0], "smSourceDurozi0"},     {m.smSourceDurozi[3], "smSourceDurozi3"},
        {m.smCouleur, "smCouleur"},                   {m.smWindowSize, "smWindowSize"},
        {m.smManuscrit, "smManuscrit"},               {m.smTourner, "smTourner"},
        {m.smCrossBar, "smCrossBar"},                 {m.smPrExpert, "smPrExpert"},
        {m.smAideDurozi, "smAideDurozi"},             {m.smAPropos, "smAPropos"},
    };
    // Each field must be set and carry the object name kTree gives its item.
    for (const auto& [item, name] : items) {
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->objectName(), QString::fromLatin1(name));
    }
    // The separator fields reach the same separators whose tags kTree lists: 28 and 29 in Camera,
    // -1 in Processings.
    EXPECT_EQ(menuItemTag(m.separatorCamera), 28);
    EXPECT_EQ(menuItemTag(m.separatorSources), 29);
    EXPECT_EQ(menuItemTag(m.separatorTraitement), -1);
}

TEST(MainMenu, OwnerMarksEntriesMadeAtRunTime) {
    ovtest::TestApplication();
    QMainWindow window;
    const MainMenu m = buildMainMenu(window);
    // Added after buildMainMenu, so it lands at the end of the Camera menu.
    QAction* device = m.mSource->addAction(QStringLiteral("Test camera"));
    // Tag 0 is the same tag smNormal has in kTree, so the tag alone cannot tell the two apart.
    setMenuItemTag(device, 0);
    setMenuItemOwner(device, MenuItemOwner::CaptureDevices);
    EXPECT_EQ(menuItemOwner(device), MenuItemOwner::CaptureDevices);
    EXPECT_EQ(menuItemOwner(m.smCamera), MenuItemOwner::Form);
    // Same Tag as a device, still told apart by who made it.
    EXPECT_EQ(menuItemTag(device), menuItemTag(m.smNormal));
}

}  // namespace
