// The main window's construction, message hook, start-up and shutdown, on the offscreen platform.
#include "tests/support/test_application.h"
#include "platform/mutex/named_mutex.h"
#include "platform/qt/app_messages.h"
#include "platform/qt/application.h"
#include "tests/support/leftover_guard.h"
#include "viewer/app/program_entry.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/settings/OvSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Base number of the application messages; the tests post it plus an offset, and each test shows
// what its offset does (+100 frame, +101 power status, +102 maximise, +104 rendering, +105 capture
// size, +106 controls).
constexpr int kWmApp = platform::kWmApp;

// The one shared application of the test run; SetUp calls it first so that it exists before any
// widget or setting is made.
platform::Application& App() { return ovtest::TestApplication(); }

using ovtest::Drain;

// The main window with its key handler watched.
class Main : public TFMain {
public:
    using TFMain::TFMain;
    // A derived destructor runs before TFMain's own, so the hook sees the program as it is just as
    // the main window starts going away.
    ~Main() override {
        if (onDestroyed) onDestroyed();
    }
    // Key, Shift, Ctrl, Alt.
    std::vector<std::tuple<int, bool, bool, bool>> keys;
    std::function<void()> onDestroyed;
    // Records the key instead of acting on it, so a key that reaches the handler has no other
    // effect on the window.
    void fFormKeyDown(int key, Modifiers held) override { keys.emplace_back(key, held.shift, held.ctrl, held.alt); }
};

// Counts the application messages that get past the hook.
class Receiver : public QObject {
public:
    int seen = 0;
    // Counts only application messages and power broadcasts; a test posts these to a Receiver and
    // expects zero, which shows the main window's hook consumed each one first.
    bool event(QEvent* e) override {
        if (platform::IsAppMessage(static_cast<int>(e->type())) || e->type() == platform::kPowerBroadcastEvent) ++seen;
        return QObject::event(e);
    }
};

// Reads the whole file into a string; if the file cannot be opened, nothing is copied and the
// result is empty, so any later find on it fails.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MainWindowTest : public ::testing::Test {
protected:
    // HOME points at a fresh temporary home, and XDG_CONFIG_HOME is unset so the user-dirs file is
    // looked for under HOME/.config. XDG_RUNTIME_DIR is the temporary root, which is where the
    // teardown test watches for the lock file. Mains power starts online.
    void SetUp() override {
        App();
        root = ovtest::MakeTempFolder("/tmp/ov-main-XXXXXX");
        ASSERT_FALSE(root.empty());
        program = root / "program";
        home = root / "home";
        fs::create_directories(program);
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        MakePower("1");
    }
    // The window goes before the settings because it was built on a reference to them; pending
    // events are drained before the folders are removed.
    void TearDown() override {
        window.reset();
        settings.reset();
        Drain();
        fs::remove_all(root);
    }

    // The program folder is given with a trailing slash; the settings file Ovelio.ini is written
    // there.
    void MakeSettings() { settings = std::make_unique<TOvSettings>(program.string() + "/"); }
    // Makes the settings on first use. The fake power root is set only after the constructor
    // returns, so the power tests read it only in the queued start-up work or later messages.
    Main& MakeWindow() {
        if (!settings) MakeSettings();
        window = std::make_unique<Main>(*settings);
        window->powerSupplyRoot = (root / "power").string();
        return *window;
    }
    // A minimal power-supply tree, one AC supply of type Mains whose online file holds the given
    // value; the tests read "0" as off mains and "1" as on.
    void MakePower(const char* online) {
        fs::create_directories(root / "power" / "AC");
        std::ofstream(root / "power" / "AC" / "type") << "Mains\n";
        std::ofstream(root / "power" / "AC" / "online") << online << "\n";
    }
    // Sends a key press synchronously to the given widget, with no release, so each call adds at
    // most one entry to the key record.
    void Key(QWidget* to, int key, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(to, &press);
    }

    fs::path root, program, home;
    std::unique_ptr<TOvSettings> settings;
    std::unique_ptr<Main> window;
};

// The constructor leaves statusProg at 1 until its queued start-up message runs. A frame message
// taken in that window is dropped, so the frame keeps its default width of 720. A frame posted
// after start-up copies the 100 by 50 source size.
TEST_F(MainWindowTest, FrameMessageBeforeTheEndOfStartUpIsDropped) {
    // Queued ahead of the start-up message that the constructor posts.
    platform::PostAppMessage(nullptr, kWmApp + 100);
    Main& m = MakeWindow();
    EXPECT_EQ(m.source.statusProg, 1);
    EXPECT_FALSE(m.isVisible());
    ASSERT_TRUE(m.frame.sourceBitmap.setSize(100, 50));

    Drain();
    EXPECT_EQ(m.source.statusProg, 0);
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(m.source.networkAvailable, 1);
    EXPECT_EQ(m.source.modeSource, 3);
    EXPECT_EQ(m.frame.frameWidth, 720);  // the early frame was dropped

    platform::PostAppMessage(nullptr, kWmApp + 100);
    Drain();
    EXPECT_EQ(m.frame.frameWidth, 100);  // this one was processed
    EXPECT_EQ(m.frame.frameHeight, 50);
    EXPECT_EQ(m.source.statusProg, 0);
}

// Start-up is drained first, so each message below is handled by a running program.
TEST_F(MainWindowTest, EachApplicationMessageTakesItsRoad) {
    Main& m = MakeWindow();
    Drain();
    ASSERT_EQ(m.source.statusProg, 0);
    Receiver receiver;

    // +101: power status.
    MakePower("0");
    platform::PostAppMessage(&receiver, kWmApp + 101);
    Drain();
    EXPECT_EQ(m.source.onMains, 0);

    // +102: maximise.
    platform::PostAppMessage(&receiver, kWmApp + 102);
    Drain();
    EXPECT_TRUE(m.windowState().testFlag(Qt::WindowMaximized));

    // +104: rendering of the output buffer (black) through a negative table.
    m.adjustments.inversion = 1;
    m.fConstruireTable();
    platform::PostAppMessage(&receiver, kWmApp + 104);
    Drain();
    EXPECT_EQ(m.frame.displayBitmap.bits()[0], 255);

    // +105: the capture size.
    ASSERT_TRUE(m.frame.cameraBuffer.reserve(64, 32));
    m.adjustments.filtreTemporel = 2;
    platform::PostAppMessage(&receiver, kWmApp + 105);
    Drain();
    EXPECT_EQ(m.frame.frameWidth, 64);
    EXPECT_EQ(m.frame.frameHeight, 32);
    EXPECT_EQ(m.adjustments.filtreTemporel, 1);

    // +106: the controls, from the settings object's expert dialog.
    settings->expert.statusBarShown = true;
    settings->ExpertDialogClosed();
    Drain();
    EXPECT_FALSE(m.StatusBar1->isHidden());
    settings->expert.statusBarShown = false;
    platform::PostAppMessage(&receiver, kWmApp + 106);
    Drain();
    EXPECT_TRUE(m.StatusBar1->isHidden());

    // +103, +108, +109: consumed like every other one.
    for (int msg : {kWmApp + 103, kWmApp + 108, kWmApp + 109}) platform::PostAppMessage(&receiver, msg);
    Drain();
    EXPECT_EQ(receiver.seen, 0);
    EXPECT_TRUE(m.keys.empty());
}

// statusProg 2 is the closing state that fTerminer sets; neither the queued rendering nor the
// frame message changes the display, so its first byte stays 0 instead of the 255 a negative table
// would give.
TEST_F(MainWindowTest, RecolourAndRepaintAreNotActedUponWhileClosing) {
    Main& m = MakeWindow();
    Drain();
    m.source.statusProg = 2;
    m.adjustments.inversion = 1;
    m.fConstruireTable();
    platform::PostAppMessage(nullptr, kWmApp + 104);
    platform::PostAppMessage(nullptr, kWmApp + 100);
    Drain();
    EXPECT_EQ(m.frame.displayBitmap.bits()[0], 0);
}

// The window block reads as {maximised, top, left, height, width}: {false, 70, 40, 300, 420} puts
// the window at x 40, y 70 with width 420 and height 300.
TEST_F(MainWindowTest, StartUpPlacesTheWindowWhereItWasOrCentredAtTheFirstLaunch) {
    MakeSettings();
    settings->files.firstLaunch = false;
    settings->window = OvWindowBlock{false, 70, 40, 300, 420};
    {
        Main& m = MakeWindow();
        Drain();
        ASSERT_EQ(m.source.statusProg, 0);
        EXPECT_EQ(m.pos(), QPoint(40, 70));
        EXPECT_EQ(m.size(), QSize(420, 300));
        EXPECT_FALSE(m.isMaximized());
    }
    window.reset();

    // On a first launch the stored place is ignored and the window is centred. On an
    // 800-pixel-wide screen at x 0 with width 421, x is (800 − 421) / 2 = 189 by integer division.
    settings->files.firstLaunch = true;
    settings->files.demonstration = true;  // no Documents folder work
    settings->window = OvWindowBlock{false, 70, 40, 301, 421};
    {
        Main& m = MakeWindow();
        Drain();
        const QRect screen = m.screen()->geometry();
        EXPECT_EQ(m.pos(), QPoint(screen.x() + (screen.width() - 421) / 2, screen.y() + (screen.height() - 301) / 2));
        EXPECT_EQ(m.size(), QSize(421, 301));
    }
    window.reset();

    settings->files.firstLaunch = false;
    // A maximised block maximises the window, and the flag stays set in the settings after
    // start-up.
    settings->window = OvWindowBlock{true, 70, 40, 300, 420};
    Main& m = MakeWindow();
    Drain();
    EXPECT_TRUE(m.isMaximized());
    EXPECT_TRUE(settings->window.maximised);
}

// Broadcast code 7 is not a status change, so the power files are not read and onMains stays 1
// although they now say 0.
TEST_F(MainWindowTest, PowerBroadcastOnlyForAStatusChange) {
    Main& m = MakeWindow();
    Drain();
    MakePower("0");
    QCoreApplication::postEvent(&App(), new platform::PowerBroadcastEvent(7));
    Drain();
    EXPECT_EQ(m.source.onMains, 1);
    QCoreApplication::postEvent(&App(), new platform::PowerBroadcastEvent(platform::kPbtPowerStatusChange));
    Drain();
    EXPECT_EQ(m.source.onMains, 0);
    // Not reported: the flag stays.
    fs::remove_all(root / "power");
    fs::create_directories(root / "power");
    QCoreApplication::postEvent(&App(), new platform::PowerBroadcastEvent(platform::kPbtPowerStatusChange));
    Drain();
    EXPECT_EQ(m.source.onMains, 0);
    MakePower("1");
    QCoreApplication::postEvent(&App(), new platform::PowerBroadcastEvent(platform::kPbtPowerStatusChange));
    Drain();
    EXPECT_EQ(m.source.onMains, 1);
}

// Keys sent to the main window, its central widget, an owned dialog and a child of that dialog all
// reach the handler, translated to the platform key codes with their Shift, Ctrl and Alt flags.
TEST_F(MainWindowTest, ArrowsFromAnyOwnWindowReachTheKeyHandlerNotFromAMenu) {
    Main& m = MakeWindow();
    Drain();
    auto* edit = new QLineEdit(&m);
    m.setCentralWidget(edit);
    QDialog own(&m);
    auto* dialogEdit = new QLineEdit(&own);
    own.show();
    Drain();

    Key(&m, Qt::Key_Right, Qt::ShiftModifier);
    Key(edit, Qt::Key_Left, Qt::NoModifier);
    Key(dialogEdit, Qt::Key_Up, Qt::ControlModifier);
    Key(&own, Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    Key(&m, Qt::Key_Right, Qt::AltModifier);  // the window's own road, with Alt
    const std::vector<std::tuple<int, bool, bool, bool>> expected = {
        {platform::kVkRight, true, false, false},
        {platform::kVkLeft, false, false, false},
        {platform::kVkUp, false, true, false},
        {platform::kVkDown, true, true, false},
        {platform::kVkRight, false, false, true},
    };
    EXPECT_EQ(m.keys, expected);

    // A popup menu keeps its arrow keys for itself: the record does not grow.
    QMenu menu(&m);
    menu.addAction(QStringLiteral("Raw image"));
    menu.popup(QPoint(0, 0));
    Drain();
    Key(&menu, Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(m.keys.size(), expected.size());
    menu.close();
}

// With held adjustments on, every held value is copied into the window by the constructor itself,
// before any draining; statusProg still reads 1 because start-up has not run. Image stability
// turns into a temporal filter of 1.
TEST_F(MainWindowTest, HeldAdjustmentsWithPreConfigOn) {
    MakeSettings();
    settings->expert.holdAdjustments = true;
    OvHeldAdjustments& h = settings->held;
    h.brightness = 30;
    h.contrast = 1.5f;
    h.level = 70;
    h.falseColours = true;
    h.colour = false;
    h.negative = true;
    h.processingMode = 3;
    h.rotation = 1;
    h.windowSizeMode = 2;
    h.imageStability = true;
    Main& m = MakeWindow();
    EXPECT_EQ(m.adjustments.lumiere, 30);
    EXPECT_EQ(m.adjustments.contraste, 1.5f);
    EXPECT_EQ(m.adjustments.param, 70);
    EXPECT_EQ(m.adjustments.faussesCouleurs, 1);
    EXPECT_EQ(m.adjustments.couleur, 0);
    EXPECT_EQ(m.adjustments.inversion, 1);
    EXPECT_EQ(m.adjustments.iScenario, 3);
    EXPECT_EQ(m.view.rotation, 1);
    EXPECT_EQ(m.view.modeWin, 2);
    EXPECT_EQ(m.adjustments.filtreTemporel, 1);
    EXPECT_EQ(m.source.statusProg, 1);
    // The captions name what each item switches to.
    EXPECT_EQ(m.menus.smFaussesCouleurs->text(), QStringLiteral("Natural"));
    EXPECT_EQ(m.menus.smCouleur->text(), QStringLiteral("Colour"));
    EXPECT_EQ(m.menus.smInversion->text(), QStringLiteral("Positive"));
    EXPECT_TRUE(m.menus.smStabiliteImage->isChecked());
    // The rendering table follows the restored adjustments: negative, brightness 30, contrast 1.5.
    EXPECT_EQ(m.frame.renderTable[128], static_cast<std::uint8_t>((30 + 127 - 128) * 1.5f + 128.0));
}

TEST_F(MainWindowTest, HeldCaptionsFollowTheMenuTreeWhicheverComesFirst) {
    MakeSettings();
    settings->expert.holdAdjustments = true;
    settings->held.falseColours = true;
    settings->held.colour = false;
    settings->held.negative = true;
    settings->held.imageStability = true;
    Main& m = MakeWindow();

    // Restored before the menu tree exists: nothing to caption yet, and no harm done.
    const MainMenu built = m.menus;
    m.menus = MainMenu{};
    m.fRestaurerLibelles();
    EXPECT_EQ(m.adjustments.faussesCouleurs, 1);

    // The tree built afterwards (here a fresh one with its design captions) takes the captions.
    m.menus = buildMainMenu(m);
    ASSERT_NE(m.menus.smFaussesCouleurs, built.smFaussesCouleurs);
    m.fRestaurerLibelles();
    EXPECT_EQ(m.menus.smFaussesCouleurs->text(), QStringLiteral("Natural"));
    EXPECT_EQ(m.menus.smCouleur->text(), QStringLiteral("Colour"));
    EXPECT_EQ(m.menus.smInversion->text(), QStringLiteral("Positive"));
    EXPECT_TRUE(m.menus.smStabiliteImage->isChecked());
    // The start-up sequence keeps them.
    Drain();
    EXPECT_EQ(m.menus.smFaussesCouleurs->text(), QStringLiteral("Natural"));
    EXPECT_TRUE(m.menus.smStabiliteImage->isChecked());
}

// With held adjustments off, the held values are ignored and the defaults stand: brightness 0,
// rotation 0, no filter, processing mode 0, colour on, level 50.
TEST_F(MainWindowTest, HeldAdjustmentsIgnoredWithPreConfigOff) {
    MakeSettings();
    settings->expert.holdAdjustments = false;
    settings->held.brightness = 30;
    settings->held.rotation = 2;
    settings->held.imageStability = true;
    settings->held.processingMode = 4;
    Main& m = MakeWindow();
    EXPECT_EQ(m.adjustments.lumiere, 0);
    EXPECT_EQ(m.view.rotation, 0);
    EXPECT_EQ(m.adjustments.filtreTemporel, 0);
    EXPECT_EQ(m.adjustments.iScenario, 0);
    EXPECT_EQ(m.adjustments.couleur, 1);
    EXPECT_EQ(m.adjustments.param, 50);
}

// With no plug-in loaded, 5 is the highest processing mode kept; 6 and −1 both fall back to 0.
TEST_F(MainWindowTest, ProcessingModeBeyondTheLastOneFallsBackToRaw) {
    MakeSettings();
    settings->held.processingMode = 6;  // no plug-in loaded
    EXPECT_EQ(MakeWindow().adjustments.iScenario, 0);
    window.reset();
    settings->held.processingMode = -1;
    EXPECT_EQ(MakeWindow().adjustments.iScenario, 0);
    window.reset();
    settings->held.processingMode = 5;
    EXPECT_EQ(MakeWindow().adjustments.iScenario, 5);
}

// Each case gives a documents entry, an optional folder made beforehand, an optional regular file
// blocking the path, and where the image folder should end up. When the documents path runs
// through a regular file, the folder is made directly in the home folder instead.
TEST_F(MainWindowTest, FirstLaunchMakesTheImageFolderInDocuments) {
    struct Case {
        const char* documents;  // XDG_DOCUMENTS_DIR
        const char* made;       // a folder there before the launch, relative to home
        const char* file;       // a regular file in the way, relative to home
        const char* expected;   // the image folder, relative to home
    };
    const std::vector<Case> cases{
        {"$HOME/Documents", "Documents", "", "Documents/Ovelio"},
        {"$HOME/Documents", "", "", "Documents/Ovelio"},
        {"$HOME/Travail/Documents", "", "", "Travail/Documents/Ovelio"},
        {"$HOME/fichier/Documents", "", "fichier", "Ovelio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.documents) + " " + c.made + " " + c.file);
        // A new program folder and home: each case is a first launch.
        window.reset();
        settings.reset();
        fs::remove_all(program);
        fs::remove_all(home);
        fs::create_directories(program);
        fs::create_directories(home / ".config");
        std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << c.documents << "\"\n";
        if (*c.made != '\0') fs::create_directories(home / c.made);
        if (*c.file != '\0') std::ofstream(home / c.file) << "not a folder\n";
        MakeSettings();
        ASSERT_TRUE(settings->files.firstLaunch);
        MakeWindow();
        // The read, write and save folders all take the image folder, with a trailing slash.
        const std::string folder = (home / c.expected).string() + "/";
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(settings->images.saveFolder.Str(), folder);
        EXPECT_EQ(settings->files.readFolder.Str(), folder);
        EXPECT_EQ(settings->files.writeFolder.Str(), folder);
    }
}

// Both places are blocked by regular files, which must be left as they are, and the folders keep
// the values they had before the launch.
TEST_F(MainWindowTest, FirstLaunchWithADocumentsFolderThatCannotBeMadeKeepsTheFolders) {
    // Neither the Documents folder nor the home folder's image folder can be made.
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/fichier/Documents\"\n";
    std::ofstream(home / "fichier") << "not a folder\n";
    std::ofstream(home / "Ovelio") << "not a folder\n";
    MakeSettings();
    const std::string before = settings->files.readFolder.Str();
    Main& m = MakeWindow();
    EXPECT_TRUE(fs::is_regular_file(home / "fichier"));
    EXPECT_TRUE(fs::is_regular_file(home / "Ovelio"));
    EXPECT_EQ(settings->files.readFolder.Str(), before);
    EXPECT_EQ(settings->images.saveFolder.Str(), before);
    Drain();
    EXPECT_EQ(m.source.statusProg, 0);  // the start-up went on
}

// The image folder is made neither on a later launch nor on a first launch in demonstration mode.
TEST_F(MainWindowTest, NoDocumentsFolderWorkOnALaterLaunchOrADemonstration) {
    fs::create_directories(home / "Documents");
    MakeSettings();
    settings->files.firstLaunch = false;
    MakeWindow();
    EXPECT_FALSE(fs::exists(home / "Ovelio"));
    window.reset();
    settings->files.firstLaunch = true;
    settings->files.demonstration = true;
    MakeWindow();
    EXPECT_FALSE(fs::exists(home / "Ovelio"));
}

// fActiverMenus enables the items of the processing menu, including one added after construction,
// and the colour item, but leaves the open-PDF item as it was.
TEST_F(MainWindowTest, MenuItemsEnabledFromTheMenuRecord) {
    Main& m = MakeWindow();
    QAction* raw = m.menus.mTraitement->addAction(QStringLiteral("Raw image"));
    raw->setEnabled(false);
    QAction* couleur = m.menus.smCouleur;
    couleur->setEnabled(false);
    QAction* other = m.menus.smOuvrirPDF;  // left as the image converter probe set it
    other->setEnabled(false);
    m.fActiverMenus();
    EXPECT_TRUE(raw->isEnabled());
    EXPECT_TRUE(couleur->isEnabled());
    EXPECT_FALSE(other->isEnabled());
}

// fTerminer returns 1 and moves statusProg to 2. It stores the held values and writes the file,
// and a running temporal filter of 2 is stored as image stability on and written as 1.
TEST_F(MainWindowTest, ShutdownStoresTheHeldAdjustmentsAndWrites) {
    MakeSettings();
    settings->expert.holdAdjustments = true;
    Main& m = MakeWindow();
    Drain();
    m.adjustments.lumiere = 40;
    m.view.rotation = 3;
    m.adjustments.filtreTemporel = 2;  // running: stored on
    m.adjustments.iScenario = 2;
    EXPECT_EQ(m.fTerminer(), 1);
    EXPECT_EQ(m.source.statusProg, 2);
    EXPECT_EQ(settings->held.brightness, 40);
    EXPECT_EQ(settings->held.rotation, 3);
    EXPECT_TRUE(settings->held.imageStability);
    EXPECT_EQ(settings->held.processingMode, 2);
    const std::string ini = ReadFile(program / "Ovelio.ini");
    EXPECT_NE(ini.find("lumiere=40"), std::string::npos);
    EXPECT_NE(ini.find("filtre temporel=1"), std::string::npos);
    // A frame message after the shutdown work is not acted upon.
    m.frame.sourceBitmap.setSize(32, 16);
    m.source.modeSource = 1;
    platform::PostAppMessage(nullptr, kWmApp + 100);
    Drain();
    EXPECT_EQ(m.frame.frameWidth, 720);
}

// With held adjustments off the held brightness stays 0, yet the file is still written, holding 0.
TEST_F(MainWindowTest, ShutdownWithPreConfigOffStoresNothing) {
    MakeSettings();
    settings->expert.holdAdjustments = false;
    Main& m = MakeWindow();
    Drain();
    m.adjustments.lumiere = 40;
    EXPECT_EQ(m.fTerminer(), 1);
    EXPECT_EQ(settings->held.brightness, 0);
    EXPECT_NE(ReadFile(program / "Ovelio.ini").find("lumiere=0"), std::string::npos);
}

// The settings file is counted by IN_MOVED_TO on the program folder, so each write shows as a file
// moved into place. The lock file is counted by its close in the root folder.
TEST_F(MainWindowTest, TeardownWritesTheSettingsTwiceThenReleasesTheLockAndEndsWithOne) {
    platform::NamedMutex mutex("Ovelio");
    ASSERT_EQ(mutex.Create(), platform::NamedMutex::Result::Created);
    MakeSettings();
    settings->expert.holdAdjustments = true;
    Main& m = MakeWindow();
    Drain();
    m.adjustments.lumiere = -20;

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, program.c_str(), IN_MOVED_TO), 0);
    // The lock file is closed when the mutex is released: one queue orders it among the writes.
    ASSERT_GE(inotify_add_watch(watch, root.c_str(), IN_CLOSE_WRITE), 0);
    std::vector<std::string> order;  // "ini" for a write of the settings, "lock" for a close of the lock file
    // The watch descriptor is non-blocking, so read fails once the queue is empty and the loop
    // ends. Each event is a header followed by len name bytes, and the next one starts after both.
    // Every call clears the order and counts only the writes since the previous call.
    auto replacements = [&] {
        int n = 0;
        order.clear();
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = read(watch, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t off = 0; off < got;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buffer + off);
                const std::string name = ev->len > 0 ? std::string(ev->name) : std::string();
                if (name == "Ovelio.ini") {
                    ++n;
                    order.push_back("ini");
                }
                if (name == "Ovelio.lock") order.push_back("lock");
                off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
        return n;
    };

    // Between the two writes: the main window's write is done, the settings object's is not,
    // and the lock is still held. A change made now reaches the file only by the second write.
    int writesWhenWindowGone = -1;
    bool lockHeldWhenWindowGone = false;
    TOvSettings* live = settings.get();
    // At this point one write has happened and the lock is still held, so a second holder finds
    // the name already there. A change to the left edge made now can reach the file only through
    // the later write.
    m.onDestroyed = [&] {
        writesWhenWindowGone = replacements();
        platform::NamedMutex probe("Ovelio");
        lockHeldWhenWindowGone = probe.Create() == platform::NamedMutex::Result::AlreadyExisted;
        live->window.left = 123;
    };

    // TerminerProgramme takes both owners, returns 1 and leaves both pointers null.
    std::unique_ptr<TFMain> main(window.release());
    EXPECT_EQ(TerminerProgramme(main, settings, mutex), 1);
    EXPECT_EQ(main, nullptr);
    EXPECT_EQ(settings, nullptr);

    EXPECT_EQ(writesWhenWindowGone, 1);
    EXPECT_TRUE(lockHeldWhenWindowGone);
    EXPECT_EQ(replacements(), 1);
    // The mutex is let go after the settings object's write, not before it.
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), "lock");
    EXPECT_NE(std::find(order.begin(), order.end() - 1, "ini"), order.end() - 1);
    close(watch);
    const std::string ini = ReadFile(program / "Ovelio.ini");
    EXPECT_NE(ini.find("lumiere=-20"), std::string::npos);
    EXPECT_NE(ini.find("gauche=123"), std::string::npos);
    EXPECT_FALSE(mutex.Held());
    platform::NamedMutex next("Ovelio");
    EXPECT_EQ(next.Create(), platform::NamedMutex::Result::Created);
}

// A 10-second timer ends the loop with 2 if closing the main window does not end it. The open
// top-level window and the modeless dialog must not keep the loop running, and the other window is
// left open.
TEST_F(MainWindowTest, ClosingTheMainWindowWithAnotherWindowOpenEndsTheProgramWithOne) {
    platform::NamedMutex mutex("Ovelio");
    ASSERT_EQ(mutex.Create(), platform::NamedMutex::Result::Created);
    MakeSettings();
    Main& m = MakeWindow();
    Drain();
    ASSERT_TRUE(m.isVisible());
    App().setMainWindow(&m);
    QWidget statistics;  // another top-level window of the program stays open
    statistics.show();
    auto* options = new QDialog(&m);  // an open dialog of the main window, not modal
    options->show();

    bool guard = false;
    QTimer::singleShot(10000, [&guard] {
        guard = true;
        QCoreApplication::exit(2);
    });
    QTimer::singleShot(0, &m, [&m] { m.close(); });
    App().run();
    EXPECT_FALSE(guard) << "the message loop waited for the other windows";
    EXPECT_TRUE(statistics.isVisible());

    std::unique_ptr<TFMain> main(window.release());
    EXPECT_EQ(TerminerProgramme(main, settings, mutex), 1);
    EXPECT_TRUE(fs::exists(program / "Ovelio.ini"));
    App().setMainWindow(nullptr);
}

// fSauverReglages writes the current adjustments and window width without shutting down:
// statusProg stays 0 and the window is not marked terminated.
TEST_F(MainWindowTest, SavingForTheSessionsEndWritesTheRunsSettingsAndGoesOn) {
    MakeSettings();
    settings->expert.holdAdjustments = true;
    settings->files.firstLaunch = false;
    Main& m = MakeWindow();
    Drain();
    m.adjustments.lumiere = 25;
    m.source.modeSource = 3;
    m.showNormal();
    m.resize(610, 470);
    Drain();
    m.fSauverReglages();
    const std::string ini = ReadFile(program / "Ovelio.ini");
    EXPECT_NE(ini.find("lumiere=25"), std::string::npos) << ini;
    EXPECT_NE(ini.find("largeur=610"), std::string::npos) << ini;
    EXPECT_NE(ini.find("valeur=0"), std::string::npos) << ini;
    // The program goes on: frames are still processed.
    EXPECT_EQ(m.source.statusProg, 0);
    EXPECT_FALSE(m.terminated);
    // After the shutdown work it writes nothing more.
    EXPECT_EQ(m.fTerminer(), 1);
    m.adjustments.lumiere = 30;
    m.fSauverReglages();
    EXPECT_NE(ReadFile(program / "Ovelio.ini").find("lumiere=25"), std::string::npos);
}

// With no main window, TerminerProgramme returns 0 and still releases the mutex.
TEST_F(MainWindowTest, TeardownWithoutAMainWindowEndsWithZero) {
    platform::NamedMutex mutex("Ovelio");
    ASSERT_EQ(mutex.Create(), platform::NamedMutex::Result::Created);
    std::unique_ptr<TFMain> none;
    EXPECT_EQ(TerminerProgramme(none, settings, mutex), 0);
    EXPECT_FALSE(mutex.Held());
}

}  // namespace
