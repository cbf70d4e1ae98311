// The main window's keyboard commands on the offscreen platform: the key table (state before,
// key, state after, confirmation text and the messages posted), the four roads to the key
// handler, the window-size command, the menu check marks and the start-up check of the mode.
#include "include/ov/app_messages.h"
#include "platform/clock/PerformanceCounter.h"
#include "platform/qt/virtual_keys.h"
#include "tests/support/client_area.h"
#include "tests/support/recording_label.h"
#include "tests/support/test_application.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/mainwindow/menu_checks.h"
#include "viewer/settings/OvSettings.h"
#include "viewer/windows/TZoneImage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Modifiers = TFMain::Modifiers;

// Maps an upper-case letter to its virtual key by its offset from A, so Vk('C') is kVkA + 2; the
// letter codes must be consecutive, and a lower-case letter would land outside them.
constexpr int Vk(char c) { return platform::kVkA + (c - 'A'); }
constexpr int kUp = platform::kVkUp;
constexpr int kDown = platform::kVkDown;
constexpr int kLeft = platform::kVkLeft;
constexpr int kRight = platform::kVkRight;
// F6 to F8 are counted on from F1 (F6 is F1 + 5), which holds only while the function-key codes
// are consecutive.
constexpr int kF6 = platform::kVkF1 + 5;
constexpr int kF7 = platform::kVkF1 + 6;
constexpr int kF8 = platform::kVkF1 + 7;

// Each constant sets a single modifier through a designated initializer; the other flags keep
// their default values, and kNone keeps every default.
constexpr Modifiers kNone{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kCtrl{.ctrl = true};

using ovtest::Drain;

// Counts the calls the window makes to its navigator; follow's arguments are ignored. The key
// table reads only hides, to see that going back to zoom 1 hides the navigator.
class RecordingNavigator final : public Navigator {
public:
    int follows = 0;
    int hides = 0;
    void follow(const ViewRegion&, int, int) override { ++follows; }
    void hide() override { ++hides; }
};

using ovtest::RecordingLabel;

// Two plug-ins: mode 6 with a level label, mode 7 without one.
class FakePluginHost final : public PluginHost {
public:
    // Appends two entries on each call and keeps what was there before. Entry 6 gets the "Seuil"
    // label that R shows, and entry 7 an empty label, so R shows no text in mode 7.
    void load(std::vector<PluginEntry>& plugins, QMenu&, const SelectMode&) override {
        for (const char* label : {"Seuil", ""}) {
            PluginEntry entry;
            entry.fileName = "fake.so";
            entry.description.parameterLabel = label;
            plugins.push_back(entry);
        }
    }
    // Clearing on unload leaves nothing for a later load to append to.
    void unload(std::vector<PluginEntry>& plugins) override { plugins.clear(); }
};

// The main window with what the keys call of other concerns watched.
class KeyMain : public TFMain {
public:
    using TFMain::TFMain;
    // These overrides replace the beep, the page turning and the plug-in dialog with counters, so
    // a test can count their calls without any sound, page change or dialog.
    int beeps = 0;
    int previousPages = 0;
    int nextPages = 0;
    int pluginDialogs = 0;
    void fBip() override { ++beeps; }
    void fPagePrecedente() override { ++previousPages; }
    void fPageSuivante() override { ++nextPages; }
    void fDialoguePlugin() override { ++pluginDialogs; }
};

// Counts the frame and repaint messages on their way to the hook (installed after it, so
// called before it) and lets them go on.
class MessageCounter : public QObject {
public:
    int frames = 0;
    int repaints = 0;
    // The event type is compared as an int because the window's message numbers are custom types.
    // Returning false lets every event, counted or not, go on to its receiver.
    bool eventFilter(QObject*, QEvent* event) override {
        if (static_cast<int>(event->type()) == ov::kMsgFrame) ++frames;
        if (static_cast<int>(event->type()) == ov::kMsgRepaint) ++repaints;
        return false;
    }
};

// Installed as the window's resize function: it ignores every argument, writes nothing and returns
// 0, so painting the frame does no scaling work.
int NoResize(const unsigned char*, int, int, int, int, int, int, int, unsigned char*, int, int, int, double, double,
             int) {
    return 0;
}

// The adjustments a key may change; roiCentre in pixels of the displayed frame.
struct State {
    // The defaults equal what Left restores (zoom 1, brightness 0, contrast 1, level 50) and what
    // an empty {} row means, so a row written {.modeParam = 2} reads as "everything else at rest".
    int modeParam = 0;
    float zoom = 1.0f;
    int lumiere = 0;
    float contraste = 1.0f;
    int param = 50;
    int iScenario = 0;
    int rotation = 0;
    // Region centre in pixels of the displayed frame; the middle of the 1440 x 1152 test frame.
    int centreX = 720;
    int centreY = 576;
};

// The one kind of message a key is expected to post. The table requires exactly one message of
// that kind and none of the other.
enum class Posted { None, Frame, Repaint };

// One row of the key table. navigatorHidden defaults to false, so only rows that bring the zoom
// back to 1 need to set it.
struct KeyCase {
    const char* what;
    State before;
    int key;
    Modifiers modifiers;
    State after;
    const char* text;  // the confirmation; empty: none shown
    Posted posted;
    bool navigatorHidden = false;
};

class Keyboard : public ::testing::Test {
protected:
    // The order matters: the locale is fixed before the window is built, the window is shown and
    // drained before its state is set, and the counter is installed last so that none of the
    // set-up's own messages are counted.
    void SetUp() override {
        ovtest::TestApplication();
        // Texts with the point as decimal separator unless a test says otherwise.
        const char* lcAll = std::getenv("LC_ALL");
        // The earlier value is kept so TearDown can restore it, or unset the variable if it was
        // never set.
        savedLcAll = lcAll != nullptr ? std::string(lcAll) : std::string();
        hadLcAll = lcAll != nullptr;
        setenv("LC_ALL", "C", 1);

        settings.files.firstLaunch = false;
        MainWindowCollaborators parts;
        auto nav = std::make_unique<RecordingNavigator>();
        // The raw pointers are taken before ownership moves into the window. They stay valid until
        // TearDown resets the window, and they are not used after that.
        navigator = nav.get();
        parts.navigator = std::move(nav);
        auto lab = std::make_unique<RecordingLabel>();
        label = lab.get();
        parts.label = std::move(lab);
        parts.pluginHost = std::make_unique<FakePluginHost>();
        window = std::make_unique<KeyMain>(settings, systemCounter(), std::move(parts));
        // Pointed at a path that does not exist, so nothing is read from the machine's
        // power-supply entries during the tests.
        window->powerSupplyRoot = "/nonexistent";
        // In place of the expert dialog the window installed: counted, never shown.
        settings.showExpertDialog = [this](OvExpertBlock&) { ++expertDialogs; };
        // The plug-in host's entries of the Processings menu, as it makes them.
        for (int tag : {6, 7}) {
            // A reference into pluginItems, so the created action is stored for later tests; tag 6
            // goes to index 0 and tag 7 to index 1.
            QAction*& entry = pluginItems[tag - 6];
            entry = window->menus.mTraitement->addAction(tag == 6 ? QStringLiteral("Fake &contours")
                                                                  : QStringLiteral("Fake nagao"));
            entry->setShortcut(QKeySequence(tag == 6 ? QStringLiteral("Shift+6") : QStringLiteral("Shift+7")));
            // The tag equals the processing mode, so fCocherTag(..., iScenario) marks this entry,
            // and menuItemTag reads it back in the check-mark test.
            setMenuItemTag(entry, tag);
            setMenuItemOwner(entry, MenuItemOwner::PlugIns);
        }
        window->show();
        Drain();
        // Status and source set to 0 after the show, so nothing the shown window did overrides
        // them while keys are tested.
        window->source.statusProg = 0;
        window->source.modeSource = 0;
        window->fonctionResize = NoResize;
        // Not "fit the picture": the turn keeps the window's size.
        window->view.modeWin = 1;
        ClientSize(640, 480);
        // An ASSERT in SetUp ends the test at once if the frame cannot be sized, rather than
        // running it on a wrong geometry.
        ASSERT_TRUE(window->fChangerTaille(1440, 1152));
        ASSERT_TRUE(window->frame.sourceBitmap.setSize(1440, 1152));
        ASSERT_TRUE(window->frame.displayBitmap.setSize(1440, 1152));
        // Installed on the application object, so the counter sees the events posted to every
        // object, not only to the window.
        QCoreApplication::instance()->installEventFilter(&counter);
    }

    void TearDown() override {
        // The filter is removed before the window goes, the window is destroyed and drained so its
        // deferred deletions run, and the locale is restored last.
        QCoreApplication::instance()->removeEventFilter(&counter);
        window.reset();
        Drain();
        if (hadLcAll)
            setenv("LC_ALL", savedLcAll.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

    // Sizes the window so that its client area is exactly w x h.
    void ClientSize(int w, int h) {
        ovtest::SizeClientArea(*window, w, h);
    }

    // Writes a state straight into the window with no key. It unchecks every processing entry and
    // checks the one tagged iScenario, so the marks match the mode before the key. Draining here
    // lets the following Reset discard whatever the repaint posted.
    void Apply(const State& s) {
        // The cast matches modeParam's 8-bit field; the table uses values 0 to 5 only.
        window->adjustments.modeParam = static_cast<std::uint8_t>(s.modeParam);
        window->view.zoom = s.zoom;
        window->adjustments.lumiere = s.lumiere;
        window->adjustments.contraste = s.contraste;
        window->adjustments.param = s.param;
        window->adjustments.iScenario = s.iScenario;
        fDecocherTout(*window->menus.mTraitement);
        fCocherTag(*window->menus.mTraitement, s.iScenario);
        window->view.rotation = s.rotation;
        window->view.roiCentreX = s.centreX;
        window->view.roiCentreY = s.centreY;
        // The region's half sizes for this zoom, as the last paint left them.
        window->fAfficherImageTournee();
        Drain();
    }

    // Reads back exactly the fields Apply writes, so ExpectState compares a row's after state
    // field for field.
    State Read() const {
        State s;
        s.modeParam = window->adjustments.modeParam;
        s.zoom = window->view.zoom;
        s.lumiere = window->adjustments.lumiere;
        s.contraste = window->adjustments.contraste;
        s.param = window->adjustments.param;
        s.iScenario = window->adjustments.iScenario;
        s.rotation = window->view.rotation;
        s.centreX = window->view.roiCentreX;
        s.centreY = window->view.roiCentreY;
        return s;
    }

    // Clears only what one key's checks read; follows, beeps and the page counters keep running.
    void Reset() {
        label->texts.clear();
        counter.frames = 0;
        counter.repaints = 0;
        navigator->hides = 0;
    }

    // Declared before window and so destroyed after it, which keeps the settings alive for as long
    // as the window holds them.
    TOvSettings settings{std::string()};
    QAction* pluginItems[2] = {};
    RecordingNavigator* navigator = nullptr;
    RecordingLabel* label = nullptr;
    MessageCounter counter;
    int expertDialogs = 0;
    std::unique_ptr<KeyMain> window;
    std::string savedLcAll;
    bool hadLcAll = false;
};

// Tolerances: 0.6e-5 for the zoom, as the table gives it to five decimals (1.18911); 1e-4 for the
// contrast. Every integer field must match exactly.
void ExpectState(const State& got, const State& want) {
    EXPECT_EQ(got.modeParam, want.modeParam);
    EXPECT_NEAR(static_cast<double>(got.zoom), static_cast<double>(want.zoom), 0.6e-5);
    EXPECT_EQ(got.lumiere, want.lumiere);
    EXPECT_NEAR(static_cast<double>(got.contraste), static_cast<double>(want.contraste), 1e-4);
    EXPECT_EQ(got.param, want.param);
    EXPECT_EQ(got.iScenario, want.iScenario);
    EXPECT_EQ(got.rotation, want.rotation);
    EXPECT_EQ(got.centreX, want.centreX);
    EXPECT_EQ(got.centreY, want.centreY);
}

}  // namespace

// Worked steps behind the rows. Zoom multiplies or divides by about 1.18911 within 1 to 8, so 8 /
// 1.18911 = 6.72772, and 7.99216 x 1.18911 is held at 8. Navigation moves 100 / zoom = 50 pixels,
// times 4 with Shift and 16 with Alt, so 576 - 800 is held at 270. Brightness moves by 10 within
// -127..127, contrast by a factor of 1.1 within 0.1..10, and the level by 5 within 0..100. F6 and
// F7 step the mode and clear the adjustment; T steps the rotation 0..3.
TEST_F(Keyboard, KeyTable) {
    // Zoom 2 in a 640 x 480 client area on the 1440 x 1152 frame: half sizes 360 x 270, so the
    // centre stays within 360 .. 1080 across and 270 .. 882 up.
    const KeyCase cases[] = {
        // Zoom.
        {"Z selects the zoom", {}, Vk('Z'), kNone, {.modeParam = 2}, "Zoom  1.0", Posted::None},
        {"Up from 1", {.modeParam = 2}, kUp, kNone, {.modeParam = 2, .zoom = 1.18911f}, "Zoom  1.2", Posted::Repaint},
        {"Up from 7.99216 reaches 8",
         {.modeParam = 2, .zoom = 7.99216f},
         kUp,
         kNone,
         {.modeParam = 2, .zoom = 8.0f},
         "Zoom  8.0",
         Posted::Repaint},
        {"Up at 8 stays",
         {.modeParam = 2, .zoom = 8.0f},
         kUp,
         kNone,
         {.modeParam = 2, .zoom = 8.0f},
         "Zoom  8.0",
         Posted::Repaint},
        {"Down from 8",
         {.modeParam = 2, .zoom = 8.0f},
         kDown,
         kNone,
         {.modeParam = 2, .zoom = 6.72772f},
         "Zoom  6.7",
         Posted::Repaint},
        {"Down from 1.18911 is exactly 1 and hides the navigator",
         {.modeParam = 2, .zoom = 1.18911f},
         kDown,
         kNone,
         {.modeParam = 2},
         "Zoom  1.0",
         Posted::Repaint,
         true},
        {"Left goes back to 1",
         {.modeParam = 2, .zoom = 3.99739f},
         kLeft,
         kNone,
         {.modeParam = 2},
         "Zoom  1.0",
         Posted::Repaint,
         true},
        {"Right does nothing to the zoom",
         {.modeParam = 2, .zoom = 2.0f},
         kRight,
         kNone,
         {.modeParam = 2, .zoom = 2.0f},
         "",
         Posted::None},
        // Navigation at zoom 2.
        {"N selects navigation",
         {.zoom = 2.0f},
         Vk('N'),
         kNone,
         {.modeParam = 1, .zoom = 2.0f},
         "Navigation  ",
         Posted::None},
        {"Up moves 100 / 2",
         {.modeParam = 1, .zoom = 2.0f},
         kUp,
         kNone,
         {.modeParam = 1, .zoom = 2.0f, .centreY = 626},
         "",
         Posted::Repaint},
        {"Shift+Right moves 4 x 100 / 2",
         {.modeParam = 1, .zoom = 2.0f},
         kRight,
         kShift,
         {.modeParam = 1, .zoom = 2.0f, .centreX = 920},
         "",
         Posted::Repaint},
        {"Ctrl+Right is held at the right edge",
         {.modeParam = 1, .zoom = 2.0f},
         kRight,
         kCtrl,
         {.modeParam = 1, .zoom = 2.0f, .centreX = 1080},
         "",
         Posted::Repaint},
        {"Ctrl+Up is held at the top",
         {.modeParam = 1, .zoom = 2.0f},
         kUp,
         kCtrl,
         {.modeParam = 1, .zoom = 2.0f, .centreY = 882},
         "",
         Posted::Repaint},
        {"Alt+Down moves 16 x 100 / 2, held at the bottom",
         {.modeParam = 1, .zoom = 2.0f},
         kDown,
         kAlt,
         {.modeParam = 1, .zoom = 2.0f, .centreY = 270},
         "",
         Posted::Repaint},
        {"Shift+Left",
         {.modeParam = 1, .zoom = 2.0f},
         kLeft,
         kShift,
         {.modeParam = 1, .zoom = 2.0f, .centreX = 520},
         "",
         Posted::Repaint},
        {"Ctrl+Right on the turned frame is held at its own edge",
         {.modeParam = 1, .zoom = 2.0f, .rotation = 1, .centreX = 576, .centreY = 720},
         kRight,
         kCtrl,
         {.modeParam = 1, .zoom = 2.0f, .rotation = 1, .centreX = 864, .centreY = 720},
         "",
         Posted::Repaint},
        // Brightness.
        {"L selects the brightness",
         {.lumiere = -20},
         Vk('L'),
         kNone,
         {.modeParam = 3, .lumiere = -20},
         "Lumière  -20",
         Posted::None},
        {"Up from 120 stops at 127",
         {.modeParam = 3, .lumiere = 120},
         kUp,
         kNone,
         {.modeParam = 3, .lumiere = 127},
         "Lumière  127",
         Posted::Frame},
        {"Down from 127",
         {.modeParam = 3, .lumiere = 127},
         kDown,
         kNone,
         {.modeParam = 3, .lumiere = 117},
         "Lumière  117",
         Posted::Frame},
        {"Down stops at -127",
         {.modeParam = 3, .lumiere = -120},
         kDown,
         kNone,
         {.modeParam = 3, .lumiere = -127},
         "Lumière  -127",
         Posted::Frame},
        {"Left goes back to 0",
         {.modeParam = 3, .lumiere = 50},
         kLeft,
         kNone,
         {.modeParam = 3},
         "Lumière  0",
         Posted::Frame},
        {"Right does nothing to the brightness",
         {.modeParam = 3, .lumiere = 50},
         kRight,
         kNone,
         {.modeParam = 3, .lumiere = 50},
         "",
         Posted::None},
        {"Alt+L selects nothing", {.modeParam = 4}, Vk('L'), kAlt, {.modeParam = 4}, "", Posted::None},
        // Contrast.
        {"C selects the contrast", {}, Vk('C'), kNone, {.modeParam = 4}, "Contraste  1.00", Posted::None},
        {"Up from 1",
         {.modeParam = 4},
         kUp,
         kNone,
         {.modeParam = 4, .contraste = 1.1f},
         "Contraste  1.10",
         Posted::Frame},
        {"Up from 9.8497 stops at 10",
         {.modeParam = 4, .contraste = 9.8497f},
         kUp,
         kNone,
         {.modeParam = 4, .contraste = 10.0f},
         "Contraste  10.00",
         Posted::Frame},
        {"Down at 0.1 stays",
         {.modeParam = 4, .contraste = 0.1f},
         kDown,
         kNone,
         {.modeParam = 4, .contraste = 0.1f},
         "Contraste  0.10",
         Posted::Frame},
        {"Left goes back to 1",
         {.modeParam = 4, .contraste = 3.0f},
         kLeft,
         kNone,
         {.modeParam = 4},
         "Contraste  1.00",
         Posted::Frame},
        {"Right does nothing to the contrast",
         {.modeParam = 4, .contraste = 2.0f},
         kRight,
         kNone,
         {.modeParam = 4, .contraste = 2.0f},
         "",
         Posted::None},
        {"Alt+C selects nothing", {.modeParam = 3}, Vk('C'), kAlt, {.modeParam = 3}, "", Posted::None},
        // Processing level.
        {"R selects the level", {}, Vk('R'), kNone, {.modeParam = 5}, "réglage  50", Posted::None},
        {"Up stops at 100",
         {.modeParam = 5, .param = 98},
         kUp,
         kNone,
         {.modeParam = 5, .param = 100},
         "réglage  100",
         Posted::Frame},
        {"Down stops at 0",
         {.modeParam = 5, .param = 3},
         kDown,
         kNone,
         {.modeParam = 5, .param = 0},
         "réglage  0",
         Posted::Frame},
        {"Left goes back to 50",
         {.modeParam = 5, .param = 80},
         kLeft,
         kNone,
         {.modeParam = 5},
         "réglage  50",
         Posted::Frame},
        {"Right does nothing to the level",
         {.modeParam = 5, .param = 80},
         kRight,
         kNone,
         {.modeParam = 5, .param = 80},
         "",
         Posted::None},
        {"R in a plug-in mode shows its label",
         {.iScenario = 6},
         Vk('R'),
         kNone,
         {.modeParam = 5, .iScenario = 6},
         "Seuil 50",
         Posted::None},
        {"R in a plug-in mode without a label shows nothing",
         {.iScenario = 7},
         Vk('R'),
         kNone,
         {.modeParam = 5, .iScenario = 7},
         "",
         Posted::None},
        {"Up in a plug-in mode without a label",
         {.modeParam = 5, .iScenario = 7},
         kUp,
         kNone,
         {.modeParam = 5, .param = 55, .iScenario = 7},
         "",
         Posted::Frame},
        // Processing modes (lastScenario 7: two plug-ins).
        {"F7 from 0", {.modeParam = 4}, kF7, kNone, {.iScenario = 1}, "Automatic", Posted::Frame},
        {"F7 in the last plug-in mode wraps to 0", {.iScenario = 7}, kF7, kNone, {}, "Raw image", Posted::Frame},
        {"F6 in mode 0 goes to the last mode", {}, kF6, kNone, {.iScenario = 7}, "Fake nagao", Posted::Frame},
        {"F6 from 3", {.modeParam = 3, .iScenario = 3}, kF6, kNone, {.iScenario = 2}, "Dark ambiance", Posted::Frame},
        {"F8 in a built-in mode",
         {.modeParam = 3, .iScenario = 2},
         kF8,
         kNone,
         {.iScenario = 2},
         "Dark ambiance",
         Posted::Frame},
        {"F8 in a plug-in mode",
         {.modeParam = 5, .iScenario = 6},
         kF8,
         kNone,
         {.iScenario = 6},
         "Fake contours",
         Posted::Frame},
        // Rotation.
        // The turned frame is 1152 x 1440: at zoom 1 the region spans its width, centre 576 across.
        {"T turns a quarter", {}, Vk('T'), kNone, {.rotation = 1, .centreX = 576}, "rotation 1", Posted::Frame},
        {"T after three quarters", {.rotation = 3}, Vk('T'), kNone, {}, "rotation 0", Posted::Frame},
        // Keys without an action.
        {"Q does nothing",
         {.modeParam = 3, .lumiere = 5},
         Vk('Q'),
         kNone,
         {.modeParam = 3, .lumiere = 5},
         "",
         Posted::None},
        {"Enter with Play disabled", {.modeParam = 4}, platform::kVkReturn, kNone, {.modeParam = 4}, "", Posted::None},
        {"an arrow without an adjustment", {.zoom = 2.0f}, kUp, kShift, {.zoom = 2.0f}, "", Posted::None},
    };
    // With this entry disabled, the Enter row expects no effect at all.
    window->menus.smCamera->setEnabled(false);
    // For each row, a fresh start: apply the before state, clear the counts, press the key, drain
    // what it posted, then check.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(c.before);
        Reset();
        window->fFormKeyDown(c.key, c.modifiers);
        Drain();
        ExpectState(Read(), c.after);
        // An empty text means the label received nothing; otherwise it must have received exactly
        // that one text.
        if (*c.text == '\0') {
            EXPECT_TRUE(label->texts.isEmpty()) << label->texts.join(QStringLiteral(" | ")).toStdString();
        } else {
            EXPECT_EQ(label->texts, QStringList{QString::fromUtf8(c.text)});
        }
        // Counting exactly one message of each expected kind catches keys that post twice as well
        // as keys that post nothing.
        EXPECT_EQ(counter.frames, c.posted == Posted::Frame ? 1 : 0);
        EXPECT_EQ(counter.repaints, c.posted == Posted::Repaint ? 1 : 0);
        EXPECT_EQ(navigator->hides > 0, c.navigatorHidden);
        // The check mark follows the mode: exactly the entry of the mode carries it.
        std::vector<int> checkedTags;
        for (const QAction* item : window->menus.mTraitement->actions())
            if (item->isChecked()) checkedTags.push_back(menuItemTag(item));
        // Apply checked the before mode's entry, so this proves the key moved the mark, or left
        // it, and that no other entry is marked.
        EXPECT_EQ(checkedTags, std::vector<int>{c.after.iScenario});
    }
}

// From mode 2, F7 goes to mode 3: the mark moves from the dark entry (mode 2) to the
// contrast-and-brightness entry (mode 3), and only one entry stays checked.
TEST_F(Keyboard, ModeKeysMoveTheCheckMarkAndF8OpensTheRightDialog) {
    Apply({.iScenario = 2});
    window->fFormKeyDown(kF7, kNone);
    int checked = 0;
    for (const QAction* item : window->menus.mTraitement->actions()) checked += item->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(window->menus.smContrasteLumiere->isChecked());
    EXPECT_FALSE(window->menus.smSombre->isChecked());

    // In a built-in mode F8 calls the settings' expert dialog, which SetUp replaced with a
    // counter; the plug-in dialog is not opened.
    window->fFormKeyDown(kF8, kNone);
    EXPECT_EQ(expertDialogs, 1);
    EXPECT_EQ(window->pluginDialogs, 0);
    EXPECT_TRUE(window->menus.smContrasteLumiere->isChecked());  // F8 leaves the marks

    Apply({.iScenario = 7});
    // In plug-in mode 7, F8 opens the plug-in dialog instead, and the expert count stays at 1.
    window->fFormKeyDown(kF8, kNone);
    EXPECT_EQ(expertDialogs, 1);
    EXPECT_EQ(window->pluginDialogs, 1);
}

TEST_F(Keyboard, TextsUseTheUsersDecimalSeparator) {
    // Overrides the "C" locale set in SetUp; TearDown restores the value saved there.
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    Apply({.zoom = 1.18911f, .contraste = 1.21f});
    Reset();
    window->fFormKeyDown(Vk('Z'), kNone);
    window->fFormKeyDown(Vk('C'), kNone);
    // The contrast goes from 1.21 to 1.21 x 1.1 = 1.331, shown with two decimals as 1,33; the zoom
    // is shown with one decimal, 1.18911 as 1,2.
    window->fFormKeyDown(kUp, kNone);
    EXPECT_EQ(label->texts, (QStringList{QStringLiteral("Zoom  1,2"), QStringLiteral("Contraste  1,21"),
                                         QStringLiteral("Contraste  1,33")}));
}

// With feedback off Q gives no beep. With it on, four keys beep: Q, which has no action, Z, the
// arrow through the hook and X through the window's own road, so the count reaches 4.
TEST_F(Keyboard, BeepOnEveryKeyWhenFeedbackIsOn) {
    Apply({});
    window->fFormKeyDown(Vk('Q'), kNone);
    EXPECT_EQ(window->beeps, 0);
    settings.expert.soundFeedback = true;
    window->fFormKeyDown(Vk('Q'), kNone);
    window->fFormKeyDown(Vk('Z'), kNone);
    // The hook's arrow and a key of the window's own road.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(window->zoneImage, &up);
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &x);
    EXPECT_EQ(window->beeps, 4);
}

// Backspace turns back once and Space forward twice, even with brightness selected.
TEST_F(Keyboard, BackspaceAndSpaceTurnPagesBackAndForth) {
    Apply({.modeParam = 3, .lumiere = 20});
    Reset();
    window->fFormKeyDown(platform::kVkBack, kNone);
    window->fFormKeyDown(platform::kVkSpace, kNone);
    window->fFormKeyDown(platform::kVkSpace, kNone);
    Drain();
    EXPECT_EQ(window->previousPages, 1);
    EXPECT_EQ(window->nextPages, 2);
    // No confirmation, nothing else changed or processed again.
    EXPECT_TRUE(label->texts.isEmpty());
    ExpectState(Read(), {.modeParam = 3, .lumiere = 20});
    // No frame message: turning a page does not process the frame again.
    EXPECT_EQ(counter.frames, 0);
}

// Each road must reach the same handler: menu items, the hook's arrows, the window's key presses
// and the remote commands.
TEST_F(Keyboard, FourRoadsLeadToTheKeyHandler) {
    Apply({});
    // The menu's adjustment items: their plain letter.
    window->menus.smZoom->trigger();
    EXPECT_EQ(window->adjustments.modeParam, 2);
    window->menus.smLumiere->trigger();
    EXPECT_EQ(window->adjustments.modeParam, 3);
    window->menus.smContraste->trigger();
    EXPECT_EQ(window->adjustments.modeParam, 4);
    window->menus.smReglageCourant->trigger();
    EXPECT_EQ(window->adjustments.modeParam, 5);
    window->menus.smTourner->trigger();
    EXPECT_EQ(window->view.rotation, 1);
    Apply({.modeParam = 2});

    // The hook's arrows, with Shift and Ctrl, from any widget of the window.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::ShiftModifier);
    // Sent to the picture widget rather than the window; with the zoom selected, Shift+Up still
    // zooms by one step, from 1 to 1.18911.
    QCoreApplication::sendEvent(window->zoneImage, &up);
    EXPECT_NEAR(static_cast<double>(window->view.zoom), 1.18911, 1e-5);

    // The window's own key presses: Alt+C selects nothing, N selects navigation, Alt+arrows pan
    // by 16 steps.
    Apply({.modeParam = 2, .zoom = 2.0f});
    QKeyEvent altC(QEvent::KeyPress, Qt::Key_C, Qt::AltModifier);
    QCoreApplication::sendEvent(window.get(), &altC);
    EXPECT_EQ(window->adjustments.modeParam, 2);
    QKeyEvent n(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &n);
    EXPECT_EQ(window->adjustments.modeParam, 1);
    QKeyEvent altLeft(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
    QCoreApplication::sendEvent(window.get(), &altLeft);
    EXPECT_EQ(window->view.roiCentreX, 360);  // 720 - 16 x 100 / 2, held at the left edge
    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &f7);
    // F7 through the window's own road steps the mode from 0 to 1, as in the table.
    EXPECT_EQ(window->adjustments.iScenario, 1);

    // The remote commands' arrows, and nothing else.
    Apply({.modeParam = 2});
    // The remote road accepts only the arrows that act: Up zooms in and Left resets the zoom, both
    // returning true. Right, which does nothing, and T are refused with false, and the rotation
    // stays 0.
    EXPECT_TRUE(window->fToucheDistante(platform::kVkUp));
    EXPECT_NEAR(static_cast<double>(window->view.zoom), 1.18911, 1e-5);
    EXPECT_TRUE(window->fToucheDistante(platform::kVkLeft));
    EXPECT_EQ(window->view.zoom, 1.0f);
    EXPECT_FALSE(window->fToucheDistante(platform::kVkRight));
    EXPECT_FALSE(window->fToucheDistante(Vk('T')));
    EXPECT_EQ(window->view.rotation, 0);
}

TEST_F(Keyboard, ShiftWithADigitKeyChoosesTheProcessingEntry) {
    Apply({});
    int dark = 0;
    int plugin = 0;
    // The triggered signals count how many times each entry is activated, to show that a key is
    // taken once and not twice.
    QObject::connect(window->menus.smSombre, &QAction::triggered, [&dark] { ++dark; });
    QObject::connect(pluginItems[0], &QAction::triggered, [&plugin] { ++plugin; });

    // On a layout where Shift+digit types the digit the menu's own short-cut takes the key; the
    // window's match on the key's place must not take it a second time. (The place itself, where
    // Shift+1 types "!", is seen under an X server: test_keyboard_screen.)
    QKeyEvent shift2(QEvent::KeyPress, Qt::Key_2, Qt::ShiftModifier, QStringLiteral("2"));
    QCoreApplication::sendEvent(window.get(), &shift2);
    // sendEvent delivers at once, so the count can be checked without draining; it must be exactly
    // 1.
    EXPECT_EQ(dark, 1);
    QKeyEvent shift6(QEvent::KeyPress, Qt::Key_6, Qt::ShiftModifier, QStringLiteral("6"));
    QCoreApplication::sendEvent(window.get(), &shift6);
    EXPECT_EQ(plugin, 1);

    // Not with Ctrl, not for a disabled entry.
    QKeyEvent ctrlShift2(QEvent::KeyPress, Qt::Key_2, Qt::ShiftModifier | Qt::ControlModifier);
    // Ctrl added to Shift+2 must not choose the entry.
    QCoreApplication::sendEvent(window.get(), &ctrlShift2);
    EXPECT_EQ(dark, 1);
    // Once disabled, the entry is not triggered by the same key, and the plug-in entry is
    // untouched.
    window->menus.smSombre->setEnabled(false);
    QCoreApplication::sendEvent(window.get(), &shift2);
    EXPECT_EQ(dark, 1);
    EXPECT_EQ(plugin, 1);
}

// The size command cycles modeWin 0 -> 1 -> 2 -> 0. Mode 1 takes the full desktop width and two
// thirds of its height at its top-left corner, mode 2 the whole desktop, and mode 0 fits the
// picture.
TEST_F(Keyboard, WindowSizeModes) {
    const QRect desktop = window->screen()->geometry();
    // Started maximized, to show that mode 1 leaves the maximized state.
    window->view.modeWin = 0;
    window->showMaximized();
    Drain();
    window->smWindowSizeClick(window->menus.smWindowSize);
    Drain();
    EXPECT_EQ(window->view.modeWin, 1);
    EXPECT_FALSE(window->isMaximized());
    // 2 * height / 3 uses integer division, as the window's placement must.
    EXPECT_EQ(window->frameGeometry(), QRect(desktop.x(), desktop.y(), desktop.width(), 2 * desktop.height() / 3));

    window->smWindowSizeClick(window->menus.smWindowSize);
    Drain();
    EXPECT_EQ(window->view.modeWin, 2);
    EXPECT_EQ(window->frameGeometry(), desktop);

    // Fit the picture: the client area takes the frame's size, centred on the desktop.
    ASSERT_TRUE(window->frame.displayBitmap.setSize(400, 300));
    window->smWindowSizeClick(window->menus.smWindowSize);
    Drain();
    EXPECT_EQ(window->view.modeWin, 0);
    // In mode 0 the picture widget takes the display frame's size, here 400 x 300.
    EXPECT_EQ(window->zoneImage->size(), QSize(400, 300));
    const QRect placed = window->frameGeometry();
    // Centred within the desktop to integer pixels: each margin is half of the space that is left.
    EXPECT_EQ(placed.left() - desktop.left(), (desktop.width() - placed.width()) / 2);
    EXPECT_EQ(placed.top() - desktop.top(), (desktop.height() - placed.height()) / 2);

    // T in mode 0 fits the turned picture.
    window->fFormKeyDown(Vk('T'), kNone);
    Drain();
    // The quarter turn swaps the sides, so the fitted area becomes 300 x 400.
    EXPECT_EQ(window->zoneImage->size(), QSize(300, 400));

    // A mode from an edited settings file: treated as 0, and F5 brings it back to 0.
    window->view.modeWin = 9;
    window->view.rotation = 0;
    // An unknown mode 9 is treated as 0 on refresh: the turn is undone first, so the fit is 400 x
    // 300 again.
    window->smWindowSizeRefresh();
    Drain();
    EXPECT_EQ(window->zoneImage->size(), QSize(400, 300));
    // The command from mode 9 gives 0 rather than 10 or 1.
    window->smWindowSizeClick(window->menus.smWindowSize);
    EXPECT_EQ(window->view.modeWin, 0);
}

// Tags 1 and 3 appear twice to test duplicates; the separator, the self-checkable item and the
// submenu's inner item each test one exception to what the check functions touch.
TEST(MenuCheckMarks, CheckFunctionsWalkTheDirectItemsByTag) {
    ovtest::TestApplication();
    QMenu menu;
    QAction* items[4];
    const int tags[4] = {0, 1, 1, 3};
    const char* captions[4] = {"Raw image", "&Automatic", "Au&tomatic again", "Dark"};
    for (int i = 0; i < 4; ++i) {
        items[i] = menu.addAction(QString::fromUtf8(captions[i]));
        setMenuItemTag(items[i], tags[i]);
    }
    QAction* separator = menu.addSeparator();
    setMenuItemTag(separator, 3);
    QAction* tickBox = menu.addAction(QStringLiteral("Image stability"));
    tickBox->setCheckable(true);
    setMenuItemTag(tickBox, 9);
    QMenu* sub = menu.addMenu(QStringLiteral("Sub"));
    QAction* inner = sub->addAction(QStringLiteral("Inner"));
    setMenuItemTag(inner, 1);

    // No checked item gives an empty caption.
    EXPECT_EQ(fLibelleCoche(menu), QString());
    // Every direct item with tag 1 is checked, both of them, while the submenu item with the same
    // tag is not.
    fCocherTag(menu, 1);
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_FALSE(inner->isChecked());  // direct items only
    // The last checked item, its first "&" removed.
    EXPECT_EQ(fLibelleCoche(menu), QStringLiteral("Automatic again"));
    // Unchecking also makes the item non-checkable again, as it was before it was marked.
    fDecocherTag(menu, 1);
    EXPECT_FALSE(items[1]->isChecked());
    // An item that was not checkable shows no empty box once its mark is gone.
    EXPECT_FALSE(items[1]->isCheckable());

    // The separator shares tag 3 but is never checked; only the item is.
    fCocherTag(menu, 3);
    EXPECT_TRUE(items[3]->isChecked());
    EXPECT_FALSE(separator->isChecked());
    EXPECT_EQ(fLibelleCoche(menu), QStringLiteral("Dark"));
    fCocherTag(menu, 0);
    fCocherTag(menu, 9);
    // Unchecks only tags below 3, here tag 0, leaving tag 3 and the tick box at 9 checked.
    fDecocherAvant(menu, 3);  // Tags below 3
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[3]->isChecked());
    EXPECT_TRUE(tickBox->isChecked());
    // Unchecks every direct item, including the self-checkable one.
    fDecocherTout(menu);
    for (const QAction* item : menu.actions()) EXPECT_FALSE(item->isChecked());
    // An item checkable of its own stays so.
    EXPECT_TRUE(tickBox->isCheckable());
}

// A held mode beyond the last plug-in is replaced by 0, both in the window and in the settings it
// wrote back; a mode within range is kept.
TEST(StartUpCheck, ASavedModeBeyondTheLastPluginFallsBackToRawImage) {
    ovtest::TestApplication();
    TOvSettings settings{std::string()};
    settings.files.firstLaunch = false;
    settings.expert.holdAdjustments = true;
    settings.held.processingMode = 9;
    class OnePlugin final : public PluginHost {
    public:
        // One default entry gives one plug-in, so the last mode is 6 and the saved 9 is out of
        // range.
        void load(std::vector<PluginEntry>& plugins, QMenu&, const SelectMode&) override { plugins.emplace_back(); }
        void unload(std::vector<PluginEntry>& plugins) override { plugins.clear(); }
    };
    MainWindowCollaborators parts;
    parts.pluginHost = std::make_unique<OnePlugin>();
    {
        // Each window is built and destroyed in its own block, before the next one uses the same
        // settings.
        TFMain window(settings, systemCounter(), std::move(parts));
        window.powerSupplyRoot = "/nonexistent";
        EXPECT_EQ(window.adjustments.lastScenario, 6);
        EXPECT_EQ(window.adjustments.iScenario, 0);
        EXPECT_EQ(settings.held.processingMode, 0);
        EXPECT_TRUE(window.menus.smNormal->isChecked());
        EXPECT_EQ(fLibelleCoche(*window.menus.mTraitement), QStringLiteral("Raw image"));
    }
    settings.held.processingMode = 3;
    {
        // Built with the default collaborators; mode 3 is within range and is kept, with its entry
        // checked instead of the raw-image one.
        TFMain window(settings);
        window.powerSupplyRoot = "/nonexistent";
        EXPECT_EQ(window.adjustments.iScenario, 3);
        EXPECT_EQ(settings.held.processingMode, 3);
        EXPECT_TRUE(window.menus.smContrasteLumiere->isChecked());
        EXPECT_FALSE(window.menus.smNormal->isChecked());
    }
    // Drains the deferred deletions the two destroyed windows left.
    Drain();
}
