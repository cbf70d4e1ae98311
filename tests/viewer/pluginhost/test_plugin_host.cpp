// The plug-in host in the main window: the processing entries it makes, the modes they select
// (menu, Shift+digit, F6 and F7), F8 and the plug-in's dialog, frames through a plug-in, and the
// shutdown that unloads the libraries in load order with their settings kept. Small test
// libraries are copied into a fresh plug-in folder per test; the four plug-ins of the program
// folder are loaded as the program loads them.
#include "include/ov/frame.h"
#include "platform/clock/PerformanceCounter.h"
#include "platform/qt/app_messages.h"
#include "tests/support/recording_label.h"
#include "tests/support/test_application.h"
#include "tests/viewer/pluginhost/plugin_folders.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/mainwindow/menu_checks.h"
#include "viewer/pluginhost/SharedLibraryPluginHost.h"
#include "viewer/settings/OvSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using pluginhosttest::CopyVariant;
using pluginhosttest::IsLoaded;
using pluginhosttest::Symbol;

using ovtest::Drain;
using ovtest::RecordingLabel;

// Keeps the lines of text that begin with prefix, in their order. rfind(prefix, 0) == 0 matches
// only at position 0, so a line with the prefix further in is dropped. A last line with no line
// break is still taken, because end falls back to text.size(). An empty text gives no lines. For
// example, "a\nplug-in skipped: b.so" with the prefix "plug-in skipped: " gives the single line
// "plug-in skipped: b.so".
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        // end + 1 steps past the break. After the last line start passes text.size(), and the loop
        // ends.
        start = end + 1;
    }
    return lines;
}

// Each test gets a fresh TempFolder and its own settings, and builds at most one live window at a
// time through Make. Tests that build several windows in a loop shut each one down and reset it
// before the next Make.
class PluginHostWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ovtest::TestApplication();
        settings = std::make_unique<TOvSettings>(std::string());
        // Set before any Make, which hands these settings to the window.
        settings->files.firstLaunch = false;
    }

    void TearDown() override {
        // fTerminer runs only if the test has not already shut the window down, so it is never
        // called twice. Drain comes after the reset, so messages still posted at destruction are
        // processed within this test.
        if (window && !window->terminated) window->fTerminer();
        window.reset();
        Drain();
    }

    // The main window with the real host on pluginFolder, after its start-up sequence.
    TFMain& Make(const std::string& pluginFolder) {
        // The window owns the RecordingLabel. label is a raw pointer to it and is valid only while
        // window lives.
        MainWindowCollaborators parts;
        parts.pluginHost = std::make_unique<SharedLibraryPluginHost>(pluginFolder);
        auto recording = std::make_unique<RecordingLabel>();
        label = recording.get();
        parts.label = std::move(recording);
        window = std::make_unique<TFMain>(*settings, systemCounter(), std::move(parts));
        window->powerSupplyRoot = "/nonexistent";
        // Runs the start-up sequence the constructor posted, so the plug-ins are loaded and their
        // menu entries made before Make returns.
        Drain();
        return *window;
    }

    // The processing entries the host made, in menu order.
    std::vector<QAction*> HostItems() const {
        // Filtering by owner leaves out the built-in entries and separators but keeps the menu's
        // order.
        std::vector<QAction*> items;
        for (QAction* item : window->menus.mTraitement->actions())
            if (menuItemOwner(item) == MenuItemOwner::PlugIns) items.push_back(item);
        return items;
    }

    // A still image of width x height whose bytes say where they are; processed on the next frame.
    void LoadImage(int width, int height) {
        // Byte x of row y holds 40 * y + x + 1, truncated to eight bits. For a 5 x 3 image, row 2
        // byte 14 holds 95. Rows start frameRowStep(width) bytes apart. Bytes past 3 * width in a
        // row are left as they are.
        ASSERT_TRUE(window->frame.sourceBitmap.setSize(width, height));
        const std::int64_t step = ov::frameRowStep(width);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 3 * width; ++x)
                window->frame.sourceBitmap.bits()[y * step + x] = static_cast<std::uint8_t>(40 * y + x + 1);
        window->source.modeSource = 1;
    }

    // The output buffer's pixel bytes against the input's, through f.
    template <typename F>
    bool OutputIs(F f) const {
        // Compares only the 3 * width pixel bytes of each row and skips any row padding. It uses
        // the frame size the last processing set, and stops at the first mismatch. Since 255 - b
        // never equals b, Inverted and Same can never both hold for a frame.
        const int width = window->frame.frameWidth;
        const std::int64_t step = ov::frameRowStep(width);
        for (int y = 0; y < window->frame.frameHeight; ++y)
            for (int x = 0; x < 3 * width; ++x)
                if (window->frame.outputBuffer[y * step + x] != f(window->frame.inputBuffer[y * step + x]))
                    return false;
        return true;
    }

    bool Press(int key, Qt::KeyboardModifiers modifiers) {
        // sendEvent delivers the key at once, without the event queue, so the mode can be checked
        // right after the call returns.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(window.get(), &press);
        return press.isAccepted();
    }

    QString CheckedCaption() const { return fLibelleCoche(*window->menus.mTraitement); }

    TempFolder folder;
    std::unique_ptr<TOvSettings> settings;
    std::unique_ptr<TFMain> window;
    RecordingLabel* label = nullptr;
};

// Mirrors the fixture plug-in's processing, which writes 255 minus each source byte.
std::uint8_t Inverted(std::uint8_t b) { return static_cast<std::uint8_t>(255 - b); }
std::uint8_t Same(std::uint8_t b) { return b; }

TEST_F(PluginHostWindow, AcceptedLibrariesBecomeModesInNameOrderWithoutRegardToLetterCase) {
    CopyVariant("lowercase", folder.path, "alpha.so");
    CopyVariant("wrongname", folder.path, "Bravo.so");
    CopyVariant("nodialog", folder.path, "bravo2.so");
    CopyVariant("nofunction", folder.path, "Charlie.so");
    CopyVariant("noinfo", folder.path, "delta.so");
    CopyVariant("accepted", folder.path, "Echo.so");
    WriteBytes(folder.path + "foxtrot.so", "no library\n");
    CopyVariant("trailingblank", folder.path, "golf.so");
    CopyVariant("noappname", folder.path, "hotel.so");
    CopyVariant("nullname", folder.path, "india.so");
    CopyVariant("throwing", folder.path, "juliet.so");
    CopyVariant("mixedcase", folder.path, "kilo.so");
    CopyVariant("longername", folder.path, "lima.so");

    // Loading happens during Make, and each refusal is reported on stderr as one "plug-in skipped:
    // " line. Capturing stderr around Make collects exactly those lines.
    testing::internal::CaptureStderr();
    TFMain& w = Make(folder.path);
    const std::string errors = testing::internal::GetCapturedStderr();

    // The accepted libraries in case-insensitive name order. They take modes 6 to 10, and only the
    // first four get Shift+6 to Shift+9. lastScenario is 10 because five plug-ins follow the
    // built-in modes 0 to 5.
    const struct {
        const char* file;
        const char* caption;
        const char* shortcut;  // empty: none
        bool function;
        bool dialog;
    } expected[] = {
        {"alpha.so", "lower case", "Shift+6", true, true},
        {"bravo2.so", "no dialog", "Shift+7", true, false},
        {"Charlie.so", "no function", "Shift+8", false, true},
        {"Echo.so", "accepted", "Shift+9", true, true},
        {"kilo.so", "mixed case", "", true, true},
    };
    ASSERT_EQ(w.plugins.size(), std::size(expected));
    EXPECT_EQ(w.adjustments.lastScenario, 10);
    const std::vector<QAction*> items = HostItems();
    ASSERT_EQ(items.size(), std::size(expected));
    const QList<QAction*> all = w.menus.mTraitement->actions();
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].file);
        const PluginEntry& entry = w.plugins[i];
        EXPECT_EQ(entry.fileName, expected[i].file);
        EXPECT_STREQ(entry.description.name, expected[i].caption);
        EXPECT_EQ(entry.function != nullptr, expected[i].function);
        EXPECT_EQ(entry.dialog != nullptr, expected[i].dialog);
        EXPECT_TRUE(IsLoaded(folder.path + expected[i].file));
        // The entries close the menu, in load order.
        EXPECT_EQ(all[all.size() - static_cast<qsizetype>(std::size(expected) - i)], items[i]);
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(tagOf(*items[i]), static_cast<int>(i) + 6);
        EXPECT_EQ(items[i]->shortcut(), QKeySequence(QString::fromLatin1(expected[i].shortcut)));
        EXPECT_TRUE(items[i]->isCheckable());
    }
    // After the separator that ends the built-in modes, when there is one.
    const qsizetype first = all.indexOf(items[0]);
    // The separator is checked only when a built-in entry comes before the first plug-in entry.
    if (first > 0) {
        EXPECT_TRUE(all[first - 1]->isSeparator());
    }

    // Listed in the same case-insensitive order as the loading, which is the order of the stderr
    // lines. "Bravo.so" comes before "bravo2.so" because '.' sorts before '2'.
    const char* refused[] = {"Bravo.so", "delta.so", "foxtrot.so", "golf.so",
                             "hotel.so", "india.so", "juliet.so",  "lima.so"};
    const std::vector<std::string> lines = Lines(errors, "plug-in skipped: ");
    ASSERT_EQ(lines.size(), std::size(refused)) << errors;
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_NE(lines[i].find(refused[i]), std::string::npos) << lines[i];
        // A refused library must not stay loaded after its check.
        EXPECT_FALSE(IsLoaded(folder.path + refused[i])) << refused[i] << " is unloaded";
    }
}

// Two files with the same content each get their own module handle and their own entry. A repeated
// caption is not merged, and the tags still count up from 6.
TEST_F(PluginHostWindow, TwoLibrariesOfOneNameGiveTwoEntriesOfOneCaption) {
    CopyVariant("accepted", folder.path, "one.so");
    CopyVariant("accepted", folder.path, "two.so");
    Make(folder.path);
    const std::vector<QAction*> items = HostItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text(), QStringLiteral("accepted"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("accepted"));
    EXPECT_EQ(tagOf(*items[0]), 6);
    EXPECT_EQ(tagOf(*items[1]), 7);
    EXPECT_NE(window->plugins[0].module, window->plugins[1].module);
}

TEST_F(PluginHostWindow, WithoutAFolderOrALibraryTheModesStopAtFive) {
    // A missing folder, an empty folder and an empty path all give no plug-ins. Each round shuts
    // down and resets its window so the next Make starts fresh.
    for (const std::string& path : {folder.path + "missing/", folder.path, std::string()}) {
        SCOPED_TRACE(path);
        TFMain& w = Make(path);
        EXPECT_TRUE(w.plugins.empty());
        EXPECT_EQ(w.adjustments.lastScenario, 5);
        EXPECT_TRUE(HostItems().empty());
        w.fTerminer();
        window.reset();
    }
}

// Three plug-ins give modes 6 to 8. With holdAdjustments on, the window starts in the held
// processingMode when that mode exists. The saved 9 is past lastScenario 8 and falls back to 0.
TEST_F(PluginHostWindow, ASavedModeBeyondTheLastPluginFallsBackToRaw) {
    for (const char* name : {"a.so", "b.so", "c.so"}) CopyVariant("accepted", folder.path, name);
    settings->expert.holdAdjustments = true;
    const struct {
        int saved;
        int expected;
    } cases[] = {{8, 8}, {9, 0}, {6, 6}};
    for (const auto& c : cases) {
        settings->held.processingMode = c.saved;
        EXPECT_EQ(Make(folder.path).adjustments.iScenario, c.expected) << "saved " << c.saved;
        window->fTerminer();
        window.reset();
    }
}

// a.so inverts the frame. b.so has no processing function, so its mode must leave the frame as it
// came in.
TEST_F(PluginHostWindow, TheEntrySelectsItsModeAndTheFrameGoesThroughThePlugin) {
    CopyVariant("accepted", folder.path, "a.so");
    CopyVariant("nofunction", folder.path, "b.so");
    TFMain& w = Make(folder.path);
    LoadImage(5, 3);
    const std::vector<QAction*> items = HostItems();
    ASSERT_EQ(items.size(), 2u);

    items[0]->trigger();
    EXPECT_EQ(w.adjustments.iScenario, 6);
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(CheckedCaption(), QStringLiteral("accepted"));
    ASSERT_FALSE(label->texts.isEmpty());
    EXPECT_EQ(label->texts.back(), QStringLiteral("accepted"));
    // Triggering the entry only posts the frame message. The output is checked after draining it.
    Drain();  // the frame message the choice posted
    EXPECT_EQ(w.frame.frameWidth, 5);
    EXPECT_TRUE(OutputIs(Inverted)) << "mode 6 inverts the frame";

    // No processing function: the frame unprocessed, not the inverted one of before.
    items[1]->trigger();
    EXPECT_EQ(w.adjustments.iScenario, 7);
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    Drain();
    EXPECT_TRUE(OutputIs(Same)) << "mode 7 copies the frame";
}

TEST_F(PluginHostWindow, ShiftAndTheDigitOfTheModeSelectIt) {
    for (const char* name : {"a.so", "b.so", "c.so", "d.so", "e.so"}) CopyVariant("accepted", folder.path, name);
    TFMain& w = Make(folder.path);
    ASSERT_EQ(w.plugins.size(), 5u);
    // Each mode in this order differs from the one before it, so every press must change the mode.
    // Qt::Key_0 + mode is that digit's key.
    for (int mode : {7, 9, 6, 8}) {
        EXPECT_TRUE(Press(Qt::Key_0 + mode, Qt::ShiftModifier));
        EXPECT_EQ(w.adjustments.iScenario, mode);
    }
    // The fifth plug-in has no short-cut; the digit without Shift selects nothing (the key
    // handler still takes the key).
    Press(Qt::Key_6, Qt::NoModifier);
    EXPECT_EQ(w.adjustments.iScenario, 8);
}

TEST_F(PluginHostWindow, F6AndF7StepThroughEveryModeAndWrapAround) {
    CopyVariant("accepted", folder.path, "a.so");
    CopyVariant("nodialog", folder.path, "b.so");
    TFMain& w = Make(folder.path);
    // Two plug-ins give modes 0 to 7.
    ASSERT_EQ(w.adjustments.lastScenario, 7);
    const std::vector<QAction*> items = HostItems();
    LoadImage(4, 2);
    w.adjustments.iScenario = 0;

    // modeParam is set to 3 before each F7, so the check that it reads 0 afterwards shows every
    // step resets it. From mode 7, F7 wraps to 0.
    const int forward[] = {1, 2, 3, 4, 5, 6, 7, 0};
    for (int mode : forward) {
        w.adjustments.modeParam = 3;
        w.fFormKeyDown(platform::kVkF7, TFMain::Modifiers{});
        EXPECT_EQ(w.adjustments.iScenario, mode);
        EXPECT_EQ(w.adjustments.modeParam, 0);
        EXPECT_EQ(items[0]->isChecked(), mode == 6) << mode;
        EXPECT_EQ(items[1]->isChecked(), mode == 7) << mode;
    }
    // F6 from mode 0 wraps to the last mode, 7, and then steps down.
    const int backward[] = {7, 6, 5};
    for (int mode : backward) {
        w.fFormKeyDown(platform::kVkF6, TFMain::Modifiers{});
        EXPECT_EQ(w.adjustments.iScenario, mode);
    }
    // F7 from 5 lands on 6, the inverting plug-in. The frame the key had processed must then be
    // inverted.
    w.fFormKeyDown(platform::kVkF7, TFMain::Modifiers{});
    EXPECT_EQ(w.adjustments.iScenario, 6);
    EXPECT_EQ(label->texts.back(), QStringLiteral("accepted"));
    Drain();
    EXPECT_TRUE(OutputIs(Inverted)) << "the key had the frame processed in the new mode";
}

TEST_F(PluginHostWindow, F8OpensThePluginsDialogWithItsModuleAndTheWindow) {
    CopyVariant("accepted", folder.path, "a.so");
    CopyVariant("nodialog", folder.path, "b.so");
    TFMain& w = Make(folder.path);
    int expertShown = 0;
    // Counts the expert dialog's uses instead of showing it, so F8 in a built-in mode can be
    // checked without opening a window.
    settings->showExpertDialog = [&](OvExpertBlock&) { ++expertShown; };
    // The counters are statics of a.so's own loaded copy. They record only calls that reached
    // a.so's OvPluginDialog.
    const auto dialogCalls = Symbol<int (*)(void**, void**)>(w.plugins[0].module, "TestPluginDialogCalls");
    ASSERT_NE(dialogCalls, nullptr);
    void* module = nullptr;
    void* parent = nullptr;

    HostItems()[0]->trigger();
    w.adjustments.modeParam = 5;
    label->texts.clear();
    w.fFormKeyDown(platform::kVkF8, TFMain::Modifiers{});
    EXPECT_EQ(dialogCalls(&module, &parent), 1);
    EXPECT_EQ(module, w.plugins[0].module);
    // The window's address as a QWidget*, which is the pointer the host hands to the plug-in as
    // its parent.
    EXPECT_EQ(parent, static_cast<void*>(static_cast<QWidget*>(&w)));
    // modeParam was set to 5 before F8, so 0 shows that F8 reset it.
    EXPECT_EQ(w.adjustments.modeParam, 0);
    EXPECT_EQ(label->texts, QStringList{QStringLiteral("accepted")});
    EXPECT_EQ(expertShown, 0);

    // A plug-in without a dialog: nothing opens; the caption and the reprocessing still follow.
    HostItems()[1]->trigger();
    label->texts.clear();
    w.fFormKeyDown(platform::kVkF8, TFMain::Modifiers{});
    // The count is still 1, so b.so's F8 did not reach a.so's dialog either.
    EXPECT_EQ(dialogCalls(&module, &parent), 1);
    EXPECT_EQ(label->texts, QStringList{QStringLiteral("no dialog")});
    EXPECT_EQ(expertShown, 0);

    // A built-in mode: the expert options.
    w.adjustments.iScenario = 3;
    w.fFormKeyDown(platform::kVkF8, TFMain::Modifiers{});
    EXPECT_EQ(expertShown, 1);
    EXPECT_EQ(dialogCalls(&module, &parent), 1);
}

TEST_F(PluginHostWindow, ShutdownUnloadsTheAcceptedLibrariesInLoadOrder) {
    const std::string log = folder.path + "unloaded.txt";
    // Set before Make so that every fixture library's unload writes its caption to this log.
    ASSERT_EQ(setenv("OV_TEST_PLUGIN_LOG", log.c_str(), 1), 0);
    TempFolder plugins;
    CopyVariant("accepted", plugins.path, "c.so");
    CopyVariant("nodialog", plugins.path, "A.so");
    CopyVariant("lowercase", plugins.path, "b.so");
    CopyVariant("wrongname", plugins.path, "B0.so");
    TFMain& w = Make(plugins.path);
    // Listing order is A.so, b.so, B0.so, c.so, since '.' sorts before '0'. Only B0.so is refused
    // during start-up, so its caption is the only one logged at that point.
    EXPECT_EQ(ReadBytes(log), "wrong name\n") << "the refused library went at once";
    EXPECT_EQ(w.fTerminer(), 1);
    // The remaining captions appear in load order: A.so, b.so, then c.so.
    EXPECT_EQ(ReadBytes(log), "wrong name\nno dialog\nlower case\naccepted\n");
    EXPECT_TRUE(w.plugins.empty());
    for (const char* name : {"c.so", "A.so", "b.so", "B0.so"}) EXPECT_FALSE(IsLoaded(plugins.path + name)) << name;
    unsetenv("OV_TEST_PLUGIN_LOG");
}

// The four plug-ins of the program, with a settings file of their own beside a stand-in program
// folder.
class ProgramPlugins : public PluginHostWindow {
protected:
    // The environment variable points the program folder at this test's folder. The settings are
    // remade on that folder, and Ovelio.ini is read there.
    void SetUp() override {
        PluginHostWindow::SetUp();
        ASSERT_EQ(setenv("OV_PLUGIN_PROGRAM_FOLDER", folder.path.c_str(), 1), 0);
        settings = std::make_unique<TOvSettings>(folder.path);
        settings->files.firstLaunch = false;
    }
    void TearDown() override {
        // The base TearDown shuts the window down first, while the variable is still set. The
        // variable is removed only afterwards.
        PluginHostWindow::TearDown();
        unsetenv("OV_PLUGIN_PROGRAM_FOLDER");
    }
};

TEST_F(ProgramPlugins, TheFourPluginsAreModesSixToNineInNameOrder) {
    TFMain& w = Make(pluginhosttest::kProgramPlugins);
    const char* captions[] = {"contours", "fausses couleurs", "filtre de Nagao", "tableau vert"};
    const std::vector<QAction*> items = HostItems();
    ASSERT_EQ(items.size(), std::size(captions));
    ASSERT_EQ(w.plugins.size(), std::size(captions));
    // Four plug-ins give modes 6 to 9. Their tags and Shift+digit shortcuts line up as tag i + 6
    // and Shift+(6 + i).
    EXPECT_EQ(w.adjustments.lastScenario, 9);
    for (std::size_t i = 0; i < std::size(captions); ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(tagOf(*items[i]), static_cast<int>(i) + 6);
        EXPECT_EQ(items[i]->shortcut(), QKeySequence(QKeyCombination(Qt::ShiftModifier, Qt::Key(Qt::Key_6 + i))));
        EXPECT_NE(w.plugins[i].function, nullptr);
        EXPECT_NE(w.plugins[i].dialog, nullptr);
    }
    // A frame through each of them, at the level of every new mode.
    LoadImage(33, 17);
    for (QAction* item : items) {
        item->trigger();
        Drain();
        // After each new mode is chosen and its frame drained, param must read 50 and the frame
        // must have been processed in that mode.
        EXPECT_EQ(w.adjustments.param, 50);
        EXPECT_EQ(w.frame.processedScenario, tagOf(*item));
    }
}

TEST_F(ProgramPlugins, F8OpensEachDialogOverTheWindowAndTheLibrariesUnloadAfterwards) {
    TFMain& w = Make(pluginhosttest::kProgramPlugins);
    // Closes each dialog once it shows, as Cancel would.
    std::vector<QWidget*> owners;
    // F8 runs each plug-in's dialog in its own modal loop. The timer's ticks run inside that loop,
    // record the dialog's parent and reject it, so fFormKeyDown returns once the dialog is closed.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&owners] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            owners.push_back(dialog->parentWidget());
            dialog->reject();
        }
    });
    closer.start();
    const std::vector<QAction*> items = HostItems();
    ASSERT_EQ(items.size(), 4u);
    for (QAction* item : items) {
        item->trigger();
        w.fFormKeyDown(platform::kVkF8, TFMain::Modifiers{});
    }
    closer.stop();
    // Exactly four dialogs were seen, one for each F8.
    ASSERT_EQ(owners.size(), 4u) << "one dialog per plug-in";
    for (QWidget* owner : owners) EXPECT_EQ(owner, static_cast<QWidget*>(&w));

    // Nothing of theirs is left behind to call once they are gone.
    w.fTerminer();
    window.reset();
    Drain();
}

TEST_F(ProgramPlugins, TheirSettingsWrittenAtUnloadSurviveTheViewersLastWrite) {
    TFMain& w = Make(pluginhosttest::kProgramPlugins);
    ASSERT_EQ(w.plugins.size(), 4u);
    const std::string file = folder.path + "Ovelio.ini";
    // No [TableauVert] section exists in the file before the plug-ins unload.
    EXPECT_EQ(ReadBytes(file).find("[TableauVert]"), std::string::npos) << "written only when it unloads";

    // The program plug-ins write their sections to Ovelio.ini as they unload. The file is read
    // right after fTerminer to see those writes.
    w.fTerminer();
    const std::string afterUnload = ReadBytes(file);
    for (const char* section : {"[Demarrage]", "[Contours]", "[pluginFaussesCouleurs]", "[TableauVert]"})
        EXPECT_NE(afterUnload.find(section), std::string::npos) << section;

    // The settings object's own last write comes after the unloading; it merges into the file.
    settings->window.left = 123;
    // Destroying the settings object does the viewer's last write. The file must then hold the new
    // gauche value and still keep each plug-in's section. The window is already terminated, so
    // TearDown does not call fTerminer again.
    settings.reset();
    const std::string last = ReadBytes(file);
    EXPECT_NE(last.find("gauche=123"), std::string::npos) << last;
    for (const char* section : {"[Contours]", "[pluginFaussesCouleurs]", "[TableauVert]"})
        EXPECT_NE(last.find(section), std::string::npos) << section;
    EXPECT_NE(last.find("compression=1"), std::string::npos) << last;
}

}  // namespace
