// The menu commands: rendering toggles, image stability, processing mode, Reinit, Notes and the
// text-processor choice, the system information and the help pages.
#include "tests/viewer/mainwindow/commands_window.h"

#include "enhance/ovdll.h"
#include "viewer/mainwindow/menu_checks.h"
#include "viewer/pipeline/rendu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeySequence>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using commandstest::Drain;
using commandstest::Options;
using commandstest::Window;
using commandstest::WindowFixture;

// Each test gets a fresh window from Make, freed again in TearDown; m() is a short way to reach
// the window's menus.
class MenuCommands : public ::testing::Test, public WindowFixture {
protected:
    void SetUp() override { Make(); }
    void TearDown() override { Release(); }
    MainMenu& m() { return window->menus; }
};

// ---------------------------------------------------------------- Rendering

enum class Rendering { Colour, BlackAndWhite, FalseColours };

// One click from a known rendering: which of the two items is clicked, the message it must give
// and the rendering it must lead to.
struct ToggleCase {
    Rendering from;
    bool couleurItem;  // true: smCouleur clicked, else smFaussesCouleurs
    const char* message;
    Rendering to;
};

// Relies on a fresh window, which starts in colour: one click on smCouleur gives black and white,
// one on smFaussesCouleurs gives false colours, and colour needs no click.
void Reach(TFMain& w, Rendering r) {
    if (r == Rendering::BlackAndWhite) w.menus.smCouleur->trigger();
    if (r == Rendering::FalseColours) w.menus.smFaussesCouleurs->trigger();
}

// Each item's caption names the rendering a click would switch to, so smCouleur reads "Black and
// White" while colour is on and "Colour" otherwise, and smFaussesCouleurs reads "Natural" only
// while false colours are on.
void ExpectRendering(TFMain& w, Rendering r) {
    const int couleur = r == Rendering::Colour ? 1 : 0;
    const int fausses = r == Rendering::FalseColours ? 1 : 0;
    EXPECT_EQ(w.adjustments.couleur, couleur);
    EXPECT_EQ(w.adjustments.faussesCouleurs, fausses);
    EXPECT_EQ(w.menus.smCouleur->text(), couleur == 1 ? "Black and White" : "Colour");
    EXPECT_EQ(w.menus.smFaussesCouleurs->text(), fausses == 1 ? "Natural" : "False Colours");
}

TEST_F(MenuCommands, RenderingTogglesFromEachRendering) {
    const ToggleCase cases[] = {
        {Rendering::Colour, true, "Black and White", Rendering::BlackAndWhite},
        {Rendering::Colour, false, "False Colours", Rendering::FalseColours},
        {Rendering::BlackAndWhite, true, "Colour", Rendering::Colour},
        {Rendering::BlackAndWhite, false, "False Colours", Rendering::FalseColours},
        {Rendering::FalseColours, true, "Colour", Rendering::Colour},
        // "Natural" returns to colour, never to black and white.
        {Rendering::FalseColours, false, "Natural", Rendering::Colour},
    };
    // Each case rebuilds the window so its start is known, then drops the frames and messages that
    // Reach caused, so the checks see only the one click: one message and one frame.
    for (const ToggleCase& c : cases) {
        Release();
        Make();
        Reach(*window, c.from);
        ExpectRendering(*window, c.from);
        Frames();
        messages.clear();
        (c.couleurItem ? m().smCouleur : m().smFaussesCouleurs)->trigger();
        SCOPED_TRACE(c.message);
        ExpectRendering(*window, c.to);
        EXPECT_EQ(messages, std::vector<QString>{c.message});
        EXPECT_EQ(Frames(), 1);
    }
}

// After one click the table runs from 255 at entry 0 down to 0 at entry 255; a second click must
// give back exactly the table saved before. Each message is the caption the item had when clicked.
TEST_F(MenuCommands, NegativeTwice) {
    const auto plain = window->frame.renderTable;
    m().smInversion->trigger();
    EXPECT_EQ(window->adjustments.inversion, 1);
    EXPECT_EQ(m().smInversion->text(), "Positive");
    EXPECT_EQ(window->frame.renderTable[0], 255);
    EXPECT_EQ(window->frame.renderTable[255], 0);
    EXPECT_EQ(Frames(), 1);
    m().smInversion->trigger();
    EXPECT_EQ(window->adjustments.inversion, 0);
    EXPECT_EQ(m().smInversion->text(), "Negative");
    EXPECT_EQ(window->frame.renderTable, plain);
    EXPECT_EQ(Frames(), 1);
    EXPECT_EQ(messages, (std::vector<QString>{"Negative", "Positive"}));
}

// Each trigger flips both the filter and the check mark: on, off, on.
TEST_F(MenuCommands, ImageStabilityTogglesWithoutReprocessing) {
    for (const bool on : {true, false, true}) {
        m().smStabiliteImage->trigger();
        EXPECT_EQ(window->adjustments.filtreTemporel, on ? 1 : 0);
        EXPECT_EQ(m().smStabiliteImage->isChecked(), on);
    }
    // Called as the remote command would, without the toolkit's own toggle first.
    window->fSmStabiliteImageClick(nullptr);
    // The handler itself flips the value, here from on to off, and brings the check mark along
    // with it.
    EXPECT_EQ(window->adjustments.filtreTemporel, 0);
    EXPECT_FALSE(m().smStabiliteImage->isChecked());
    // Across all four toggles no frame is rendered and no message is given.
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(messages.empty());
}

// ---------------------------------------------------------------- Processing mode

std::vector<QString> Checked(const QMenu* menu) {
    // The object names of the checked entries, in menu order.
    std::vector<QString> names;
    for (const QAction* a : menu->actions())
        if (a->isChecked()) names.push_back(a->objectName());
    return names;
}

TEST_F(MenuCommands, ProcessingModeMessageWithoutAccessMark) {
    // A menu may put an access-key mark into a caption; the message shows the caption without it.
    m().smTexte->setText("Printed &text");
    m().smTexte->trigger();
    // The text entry selects scenario 4 and the dark entry below selects scenario 2; after each
    // click exactly one entry carries the mark.
    EXPECT_EQ(window->adjustments.iScenario, 4);
    EXPECT_EQ(Checked(m().mTraitement), std::vector<QString>{"smTexte"});
    EXPECT_EQ(messages, std::vector<QString>{"Printed text"});
    EXPECT_EQ(Frames(), 1);

    // The entry that already carries the check mark keeps it and still re-processes.
    m().smTexte->trigger();
    EXPECT_EQ(Checked(m().mTraitement), std::vector<QString>{"smTexte"});
    EXPECT_EQ(Frames(), 1);

    m().smSombre->trigger();
    EXPECT_EQ(window->adjustments.iScenario, 2);
    EXPECT_EQ(Checked(m().mTraitement), std::vector<QString>{"smSombre"});
    EXPECT_EQ(messages.back(), "Dark ambiance");
}

// The scenario number comes from the item's Tag, so Tag 6 gives scenario 6, and the message is the
// item's caption.
TEST_F(MenuCommands, PlugInEntriesTakeTheSameHandler) {
    // As the plug-in host appends its entries: Tag 6 and up, after the separator.
    QAction* plugin = m().mTraitement->addAction("Green board");
    plugin->setObjectName("plugin6");
    setMenuItemTag(plugin, 6);
    setMenuItemOwner(plugin, MenuItemOwner::PlugIns);
    // The window is the connection's context, so the connection ends when the window is destroyed.
    QObject::connect(plugin, &QAction::triggered, window.get(), [this, plugin] { window->fTraitement(plugin); });
    plugin->trigger();
    EXPECT_EQ(window->adjustments.iScenario, 6);
    EXPECT_EQ(Checked(m().mTraitement), std::vector<QString>{"plugin6"});
    EXPECT_EQ(messages, std::vector<QString>{"Green board"});
    EXPECT_EQ(Frames(), 1);
}

// ---------------------------------------------------------------- Reinit

TEST_F(MenuCommands, ReinitFromAFullyChangedState) {
    // Every setting the reset covers is moved away from its default first, and the table is
    // rebuilt from those values; the frame count and messages are then cleared so that only the
    // reset's own output is checked.
    m().smInversion->trigger();
    m().smFaussesCouleurs->trigger();
    m().smStabiliteImage->trigger();
    m().smManuscrit->trigger();
    Adjustments& a = window->adjustments;
    ViewRegion& v = window->view;
    a.modeParam = 3;
    a.lumiere = 40;
    a.lumiereStep = 3;
    a.contraste = 2.5f;
    a.contrasteFactor = 1.5f;
    a.param = 80;
    a.paramStep = 9;
    v.zoom = 3.0f;
    v.rotation = 2;
    v.modeWin = 1;
    v.panStep = 7;
    window->fConstruireTable();
    Frames();
    messages.clear();

    m().smReinitialiser->trigger();

    EXPECT_EQ(a.modeParam, 0);
    EXPECT_EQ(a.lumiere, 0);
    EXPECT_EQ(a.lumiereStep, 10);
    EXPECT_EQ(a.contraste, 1.0f);
    EXPECT_EQ(a.contrasteFactor, 1.1f);
    EXPECT_EQ(a.param, 50);
    EXPECT_EQ(a.paramStep, 5);
    EXPECT_EQ(v.zoom, 1.0f);
    EXPECT_EQ(v.rotation, 0);
    EXPECT_EQ(v.modeWin, 0);
    EXPECT_EQ(v.panStep, 100);
    EXPECT_EQ(a.filtreTemporel, 0);
    EXPECT_FALSE(m().smStabiliteImage->isChecked());
    EXPECT_EQ(a.faussesCouleurs, 0);
    EXPECT_EQ(a.couleur, 1);
    EXPECT_EQ(a.inversion, 0);
    EXPECT_EQ(m().smFaussesCouleurs->text(), "False Colours");
    EXPECT_EQ(m().smCouleur->text(), "Black and White");
    EXPECT_EQ(m().smInversion->text(), "Negative");
    EXPECT_EQ(a.iScenario, 0);
    EXPECT_EQ(Checked(m().mTraitement), std::vector<QString>{"smNormal"});
    // The reset table must equal one built directly by construireTable from 0, 1.0f and 0.
    std::array<std::uint8_t, 256> plain{};
    construireTable(plain.data(), 0, 1.0f, 0);
    EXPECT_EQ(window->frame.renderTable, plain);
    // The whole reset gives a single message and renders a single frame.
    EXPECT_EQ(messages, std::vector<QString>{"réinitialisation"});
    EXPECT_EQ(Frames(), 1);

    // Once more from there: the check mark stays on "Raw image".
    m().smReinitialiser->trigger();
    EXPECT_EQ(Checked(m().mTraitement), std::vector<QString>{"smNormal"});
    EXPECT_EQ(Frames(), 1);
}

TEST_F(MenuCommands, ReinitGivesTheWindowTheSizeOfThePicture) {
    // The window is shown and events drained so that each resize has taken effect before its size
    // is read.
    window->show();
    Drain();
    // Refreshing the bounds under mode 2 gives a size that must differ from the one mode 0 gives
    // after the reset.
    window->view.modeWin = 2;  // the whole desktop
    window->smWindowSizeRefresh();
    Drain();
    const QSize whole = window->size();

    m().smReinitialiser->trigger();
    Drain();
    EXPECT_EQ(window->view.modeWin, 0);
    EXPECT_NE(window->size(), whole);
    // The bounds of mode 0 already: refreshing them again changes nothing.
    const QSize fitted = window->size();
    window->smWindowSizeRefresh();
    Drain();
    EXPECT_EQ(window->size(), fitted);
}

// ---------------------------------------------------------------- Preferences

TEST_F(MenuCommands, PreferenceCommandsOpenTheirDialogsAndRepaintOnlyForFalseColours) {
    // Each dialog is replaced by a recorder, so no real dialog opens and the test sees which one
    // each command asked for.
    std::vector<std::string> shown;
    settings->showColourOptionsDialog = [&](OvFalseColourBlock&) { shown.push_back("colours"); };
    settings->showImageOptionsDialog = [&](OvImageBlock&) { shown.push_back("images"); };
    settings->showDisplayOptionsDialog = [&](OvDisplayBlock&) { shown.push_back("display"); };
    settings->showNavigatorOptionsDialog = [&](OvNavigatorBlock&) { shown.push_back("navigator"); };
    settings->showAProposDialog = [&](const OvIdentity&) { shown.push_back("about"); };
    struct Case {
        QAction* item;
        const char* dialog;
        int frames;
    };
    const Case cases[] = {{m().smPrFaussesCouleurs, "colours", 1},
                          {m().smPrImages, "images", 0},
                          {m().smPrAffichage, "display", 0},
                          {m().smPrNavigation, "navigator", 0},
                          {m().smAPropos, "about", 0}};
    // The settings file is removed before each command, so its existence afterwards shows that the
    // command wrote it; only the false-colour options render a new frame.
    for (const Case& c : cases) {
        shown.clear();
        std::filesystem::remove(settings->FilePath());
        c.item->trigger();
        EXPECT_EQ(shown, std::vector<std::string>{c.dialog});
        EXPECT_TRUE(std::filesystem::exists(settings->FilePath())) << c.dialog;
        EXPECT_EQ(Frames(), c.frames) << c.dialog;
    }
}

// ---------------------------------------------------------------- Notes

bool WaitFor(const std::string& path) {
    // The editor runs as a separate process, so its marker is polled up to 500 times at 10 ms,
    // about five seconds, before giving up.
    for (int i = 0; i < 500; ++i) {
        if (testfiles::Exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(MenuCommands, NotesStartTheDesktopEditorForAnEmptyOrDefaultPath) {
    const std::string editor = program / "editor.sh";
    const std::string marker = program / "editor-started";
    // Written aside and moved in whole, so that the test never reads it half-written.
    testfiles::WriteScript(editor, "echo \"$# $DESKTOP_STARTUP_ID\" > '" + marker + ".part' && mv '" + marker +
                                       ".part' '" + marker + "'\n");
    setenv("OVELIO_TEXT_EDITOR", editor.c_str(), 1);
    // An empty stored path, or one that ends in a folder separator, is replaced in memory by
    // "notepad.exe"; any other path is kept as it was. Every case still starts the script named by
    // the environment variable.
    const char* const stored[] = {"", "C:\\Programmes\\", "/usr/local/bin/", "notepad.exe", "C:\\WINDOWS\\NOTEPAD.EXE"};
    for (const char* path : stored) {
        SCOPED_TRACE(path);
        // Removed so that WaitFor can only see the start from this round.
        std::filesystem::remove(marker);
        settings->files.textEditor.Assign(path);
        m().smNotes->trigger();
        ASSERT_TRUE(WaitFor(marker));
        // Started with no arguments, asked not to take the focus.
        EXPECT_EQ(testfiles::ReadBytes(marker), "0 ovelio-notes_TIME0\n");
        const std::string_view now = settings->files.textEditor.View();
        EXPECT_EQ(now, std::string_view(path).ends_with('\\') || std::string_view(path).ends_with('/') ||
                               std::string_view(path).empty()
                           ? "notepad.exe"
                           : path);
    }
    // The default path set in memory reaches the file only with the next settings write.
    EXPECT_FALSE(std::filesystem::exists(settings->FilePath()));
    // Cleared so that later tests don't start this script.
    unsetenv("OVELIO_TEXT_EDITOR");
}

// The stored path names an existing program, so it is started rather than the one the environment
// variable names, and the stored path is left as it was.
TEST_F(MenuCommands, NotesStartTheStoredProgram) {
    const std::string editor = program / "editor.sh";
    const std::string standIn = program / "stand-in.sh";
    const std::string marker = program / "chosen-started";
    const std::string standInMarker = program / "stand-in-started";
    testfiles::WriteScript(editor, "touch '" + marker + "'\n");
    testfiles::WriteScript(standIn, "touch '" + standInMarker + "'\n");
    setenv("OVELIO_TEXT_EDITOR", standIn.c_str(), 1);
    settings->files.textEditor.Assign(editor);
    m().smNotes->trigger();
    EXPECT_TRUE(WaitFor(marker));
    EXPECT_FALSE(testfiles::Exists(standInMarker));
    EXPECT_EQ(settings->files.textEditor.View(), editor);
    unsetenv("OVELIO_TEXT_EDITOR");
}

// chosenProgram is the answer the chooser gives for each case. The cases run in order on one
// window, so the last two keep the path the second one stored, and the chooser opens once per
// case, four times in all.
TEST_F(MenuCommands, TextProcessorChoiceCancelledOrConfirmed) {
    struct Case {
        QString chosen;
        bool written;
        const char* stored;
    };
    // "/opt/" plus 130 letters: 135 characters.
    const QString tooLong = "/opt/" + QString(130, QLatin1Char('w'));
    const Case cases[] = {
        {"", false, "notepad.exe"},  // cancelled: nothing written
        {"/opt/write/writer", true, "/opt/write/writer"},
        {"/opt/write/", true, "/opt/write/writer"},  // no file part: the stored path stays
        {tooLong, true, "/opt/write/writer"},        // too long for its field: the stored path stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // Removed so that its existence afterwards shows whether this case wrote the settings.
        std::filesystem::remove(settings->FilePath());
        window->chosenProgram = c.chosen;
        m().smPrNotes->trigger();
        EXPECT_EQ(settings->files.textEditor.View(), c.stored);
        EXPECT_EQ(std::filesystem::exists(settings->FilePath()), c.written);
        if (c.written) {
            const std::string file = testfiles::ReadBytes(settings->FilePath());
            // The stored path is written under its section with CRLF line ends.
            EXPECT_NE(file.find("[Traitement de texte]\r\nChemin=" + std::string(c.stored) + "\r\n"), std::string::npos)
                << file;
        }
    }
    EXPECT_EQ(window->choices, 4);
}

// The names the chooser's file list shows in its current folder, once that folder is loaded.
std::vector<std::string> ChooserNames(QFileDialog& dialog, const QString& folder) {
    // Both are parts of the widget-based dialog; the list is found by the object name Qt gives it.
    auto* files = dialog.findChild<QFileSystemModel*>();
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (files == nullptr || list == nullptr) {
        ADD_FAILURE() << "the chooser has no file model or list";
        return {};
    }
    // QFileSystemModel loads folders in the background and reports each one through
    // directoryLoaded, so events are pumped for up to 30 seconds; once the wanted folder is seen,
    // later reports for other folders can't clear the flag.
    bool loaded = false;
    QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog,
                     [&loaded, folder](const QString& path) { loaded = loaded || path == folder; });
    dialog.setDirectory(folder);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!loaded && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(loaded) << "the folder was never loaded";
    Drain();
    std::vector<std::string> names;
    // Names are read from the list's own model, which shows only what passes the dialog's filter,
    // rather than from the file model, which holds every file; sorting makes the result
    // independent of the list's order.
    const QAbstractItemModel* shown = list->model();
    for (int row = 0; row < shown->rowCount(list->rootIndex()); ++row)
        names.push_back(shown->index(row, 0, list->rootIndex()).data().toString().toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

// The folder holds one subfolder, one executable script and two plain files; only the subfolder
// and the script may be listed.
TEST_F(MenuCommands, TextProcessorChooserListsFoldersAndProgramsOnly) {
    const std::string folder = program / "choice";
    std::filesystem::create_directories(folder + "/sub folder");
    testfiles::WriteScript(folder + "/writer", "exit 0\n");
    testfiles::WriteBytes(folder + "/letter.txt", "not a program\n");
    testfiles::WriteBytes(folder + "/notes", "not a program either\n");
    const QString chosenFolder = QDir(QString::fromStdString(folder)).absolutePath();
    std::vector<std::string> names;
    // With realChooser set, the command opens a real QFileDialog; OpenModal runs the lambda on
    // that modal dialog and returns its class name.
    window->realChooser = true;
    const std::string opened = commandstest::OpenModal(m().smPrNotes, [&](QDialog& d) {
        auto* chooser = qobject_cast<QFileDialog*>(&d);
        // Any other dialog is rejected so that the modal loop ends and the class-name check
        // reports the failure.
        if (chooser == nullptr) {
            d.reject();
            return;
        }
        names = ChooserNames(*chooser, chosenFolder);
        // Picked in the list, as a click does.
        auto* list = chooser->findChild<QListView*>(QStringLiteral("listView"));
        // Searches from the first row of the shown folder for the exact name "writer"; selecting
        // it before accept is what makes the dialog return its full path.
        const QModelIndexList found =
            list->model()->match(list->model()->index(0, 0, list->rootIndex()), Qt::DisplayRole,
                                 QStringLiteral("writer"), 1, Qt::MatchExactly);
        if (!found.isEmpty()) list->setCurrentIndex(found.front());
        d.accept();
    });
    EXPECT_EQ(opened, "QFileDialog");
    EXPECT_EQ(names, (std::vector<std::string>{"sub folder", "writer"}));
    // The program picked in the list is the one stored.
    EXPECT_EQ(settings->files.textEditor.View(), (chosenFolder + QStringLiteral("/writer")).toStdString());
}

// ---------------------------------------------------------------- System information

std::vector<QString> Lines(const QString& text) {
    // A trailing newline leaves an empty last element, so the nine lines of text give ten
    // elements.
    std::vector<QString> lines;
    for (const QString& l : text.split(QLatin1Char('\n'))) lines.push_back(l);
    return lines;
}

void ExpectInformation(const Window& w, const QString& text, const QString& firstLine) {
    ASSERT_TRUE(text.endsWith(QLatin1Char('\n'))) << text.toStdString();
    const std::vector<QString> lines = Lines(text);
    ASSERT_EQ(lines.size(), 10u) << text.toStdString();
    EXPECT_EQ(lines[0], firstLine);
    EXPECT_EQ(lines[1], QStringLiteral("Image size %1 x %2").arg(w.frame.frameWidth).arg(w.frame.frameHeight));
    EXPECT_TRUE(lines[2].startsWith("Screen size ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains(" x "));
    EXPECT_TRUE(lines[3].startsWith("Bits per pixel screen "));
    EXPECT_TRUE(lines[4].startsWith("Menu font "));
    EXPECT_TRUE(lines[5].startsWith("Pixels per inch screen "));
    EXPECT_EQ(lines[6], QStringLiteral("Pixels per inch program %1").arg(w.logicalDpiX()));
    EXPECT_TRUE(lines[7].startsWith("Processor clock ") && lines[7].endsWith(" MHz")) << lines[7].toStdString();
    bool number = false;
    // "Processor clock " has 16 characters and " MHz" has 4, so for "Processor clock 2400 MHz", 24
    // characters long, mid(16, 4) gives "2400", which must parse as a number.
    lines[7].mid(16, lines[7].size() - 20).toLongLong(&number);
    EXPECT_TRUE(number) << lines[7].toStdString();
    EXPECT_EQ(lines[8], QStringLiteral("Library ") + QString::fromUtf8(OvGetVersion()->name));
    EXPECT_TRUE(lines[9].isEmpty());
}

// With no device the first line repeats the window title.
TEST_F(MenuCommands, SystemInformationWithoutADevice) {
    window->setWindowTitle("Ovelio, caption now");
    m().smInfoSysteme->trigger();
    ASSERT_EQ(window->boxes.size(), 1u);
    ExpectInformation(*window, window->boxes[0], "Ovelio, caption now");
}

// With a device bound, the first line is the device name, and the frame size set here shows up as
// "Image size 640 x 480".
TEST_F(MenuCommands, SystemInformationWithABoundDevice) {
    Release();
    Make(Options{false, "Test camera 1"});
    window->frame.frameWidth = 640;
    window->frame.frameHeight = 480;
    m().smInfoSysteme->trigger();
    ASSERT_EQ(window->boxes.size(), 1u);
    ExpectInformation(*window, window->boxes[0], "Test camera 1");
}

// ---------------------------------------------------------------- Help pages

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

// In the order of the four help commands called below.
const char* const kPages[] = {"manuel/manuel.html", "manuel/raccourcis.html", "manuel/licence.html",
                              "docDurozi/InstallationDurozi.html"};

TEST_F(MenuCommands, HelpPagesAreInTheProgramFolderAndOpenInTheBrowser) {
    const std::string folder = std::string(OV_PROGRAM_DIR) + "/";
    // Each page must exist in the program folder as a complete HTML file.
    for (const char* page : kPages) {
        const std::string text = testfiles::ReadBytes(folder + page);
        EXPECT_NE(text.find("</html>"), std::string::npos) << page;
    }
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    window->programFolder = QString::fromStdString(folder);
    // Called directly, so the URLs are recorded in call order; afterwards the cursor must be the
    // arrow again and no message box must have been shown.
    window->fSmAideClick(m().smAide);
    window->fRaccourcisClick(m().smRaccourcis);
    window->fSmLicenceClick(m().smLicence);
    window->fSmAideDuroziClick(m().smAideDurozi);
    std::vector<QUrl> expected;
    for (const char* page : kPages) expected.push_back(QUrl::fromLocalFile(QString::fromStdString(folder + page)));
    EXPECT_EQ(recorder.opened, expected);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(window->boxes.empty());

    // A program folder without the pages: nothing is opened and nothing is said.
    recorder.opened.clear();
    // This folder has no help pages, so both the menu trigger and the direct call open nothing and
    // say nothing.
    window->programFolder = QString::fromStdString(program.path);
    m().smAide->trigger();
    window->fSmAideDuroziClick(m().smAideDurozi);
    EXPECT_TRUE(recorder.opened.empty());
    EXPECT_TRUE(window->boxes.empty());
    // Removed so that later tests open file URLs as usual.
    QDesktopServices::unsetUrlHandler("file");
}

TEST_F(MenuCommands, HelpPageThatNoProgramCanShowIsNamedWithItsPlace) {
    const std::string folder = std::string(OV_PROGRAM_DIR) + "/";
    window->programFolder = QString::fromStdString(folder);
    // With desktopOpens off, the opening fails, and each command must show one box that names the
    // page in quotes along with its full path, then restore the arrow cursor.
    window->desktopOpens = false;
    using Handler = void (TFMain::*)(QAction*);
    const std::pair<Handler, const char*> commands[] = {
        {&TFMain::fSmAideClick, "manuel/manuel.html"},
        {&TFMain::fRaccourcisClick, "manuel/raccourcis.html"},
        {&TFMain::fSmLicenceClick, "manuel/licence.html"},
        {&TFMain::fSmAideDuroziClick, "docDurozi/InstallationDurozi.html"}};
    for (const auto& [handler, page] : commands) {
        SCOPED_TRACE(page);
        window->boxes.clear();
        (window.get()->*handler)(nullptr);
        ASSERT_EQ(window->boxes.size(), 1u);
        const QString text = window->boxes[0];
        const QString name = QFileInfo(QString::fromLatin1(page)).fileName();
        EXPECT_TRUE(text.contains(QLatin1Char('"') + name + QLatin1Char('"'))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(folder + page))) << text.toStdString();
        EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    }
}

// Every item in every top-level menu that has a shortcut must show it, in portable text, inside a
// <kbd> element of the page; there are 42 in all.
TEST_F(MenuCommands, EveryShortcutOfTheMenusIsOnTheShortcutPage) {
    // With the program's four plug-ins, whose modes take Shift+6 to Shift+9.
    Release();
    Make(Options{}, std::string(OV_PROGRAM_DIR) + "/plugins/");
    const std::string page = testfiles::ReadBytes(std::string(OV_PROGRAM_DIR) + "/manuel/raccourcis.html");
    ASSERT_FALSE(page.empty());
    int shortcuts = 0;
    std::vector<std::string> pluginKeys;
    for (const QAction* menu : window->menuBar()->actions()) {
        for (const QAction* item : menu->menu()->actions()) {
            if (item->shortcut().isEmpty()) continue;
            ++shortcuts;
            const std::string key = item->shortcut().toString(QKeySequence::PortableText).toStdString();
            const std::size_t at = page.find("<kbd>" + key + "</kbd>");
            EXPECT_NE(at, std::string::npos) << key << " " << item->text().toStdString();
            if (menuItemOwner(item) != MenuItemOwner::PlugIns) continue;
            pluginKeys.push_back(key);
            // A plug-in's row names its mode as the menu shows it.
            if (at == std::string::npos) continue;
            // The row runs from the key up to the next "</tr>"; if none follows, find gives npos,
            // and substr takes the rest of the page.
            const std::string row = page.substr(at, page.find("</tr>", at) - at);
            EXPECT_NE(row.find(item->text().toStdString()), std::string::npos) << row;
        }
    }
    EXPECT_EQ(pluginKeys, (std::vector<std::string>{"Shift+6", "Shift+7", "Shift+8", "Shift+9"}));
    EXPECT_EQ(shortcuts, 42);
    // The window is closed through its own quit command before the fixture frees it.
    window->fTerminer();
}

}  // namespace

#include "test_menu_commands.moc"
