// Source selection with the local camera: the main window on generated test cameras (the capture
// object itself, on an injected device provider), or on a stand-in capture where a case needs a
// failure no generated camera can give.
#include "include/ov/app_messages.h"
#include "include/ov/frame.h"
#include "platform/capture/test_provider.h"
#include "platform/clock/PerformanceCounter.h"
#include "platform/qt/app_messages.h"
#include "tests/support/test_application.h"
#include "tests/viewer/capture/capture_fixture.h"
#include "viewer/app/collaborators.h"
#include "viewer/capture/LocalCapture.h"
#include "viewer/capture/VideoFormatDialog.h"
#include "viewer/mainwindow/EmptyCaptureDevice.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/pipeline/buffers.h"
#include "viewer/settings/OvSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// fontconfig, under the toolkit, keeps a cache it never frees; that is not ours to report.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer reads this list at start. Each line is a leak: pattern, matched against the
    // frames of a leaked allocation's stack.
    return "leak:libfontconfig.so\nleak:FcInitLoadConfigAndFonts\nleak:_dl_init\n";
}

namespace {

namespace cap = platform::capture;
using namespace std::chrono_literals;

// Window titles expected while the local source runs or after it stops.
const QString kActive = QStringLiteral("Ovelio, video source active");
const QString kStopped = QStringLiteral("Ovelio, video source stopped");

using ovtest::Drain;

// Runs the event loop until `done` holds or the time is up.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    // The deadline comes from the steady clock, so a change of wall time cannot shorten or stretch
    // the wait.
    const auto end = std::chrono::steady_clock::now() + timeout;
    // done is checked before the deadline, so a condition already true returns true without
    // running any events.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Each pass handles events for up to 20 ms, so frames and messages posted by the capture
        // thread reach the window between checks.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Window whose two message-box hooks record the text instead of showing a box, so a test reads
// what would have been shown and nothing blocks.
class SourcesWindow : public TFMain {
public:
    using TFMain::TFMain;
    QStringList messages;  // message boxes of source selection
    QStringList errors;    // message boxes of the pipeline

protected:
    void fAfficherMessage(const QString& text) override { messages << text; }
    void fAfficherErreur(const QString& text) override { errors << text; }
};

// Network client that reports itself unavailable and counts only its Start calls, which the
// expert-options test reads.
class FakeNetwork final : public NetworkClient {
public:
    void SetCamera(int) override {}
    bool Playing() const override { return false; }
    void SetSourceBitmap(TBitmap24&, std::uint8_t&) override {}
    bool IsAvailable() const override { return false; }
    void Start() override { ++starts; }
    void Stop() override {}
    void CountProcessedFrame() override {}
    int starts = 0;
};

// Label that keeps only the last text it was asked to show.
class FakeLabel final : public OnScreenLabel {
public:
    void Apparence(const QString&, std::uint32_t, std::uint32_t) override {}
    void Afficher(const QString& t) override { text = t; }
    void Placer() override {}
    void dismiss() override {}
    QString text;
};

// The device entries of the "Camera" menu (not their separator), in menu order.
std::vector<QAction*> DeviceEntries(const TFMain& w) {
    std::vector<QAction*> entries;
    for (QAction* item : w.menus.mSource->actions())
        if (menuItemOwner(item) == MenuItemOwner::CaptureDevices && !item->isSeparator()) entries.push_back(item);
    return entries;
}

QAction* DeviceEntry(const TFMain& w, int tag) {
    for (QAction* item : DeviceEntries(w))
        if (menuItemTag(item) == tag) return item;
    return nullptr;
}

// The Tag of the one checked device entry; -1 for none, -2 for more than one.
int CheckedDevice(const TFMain& w) {
    int checked = -1;
    for (QAction* item : DeviceEntries(w))
        if (item->isChecked()) checked = checked == -1 ? menuItemTag(item) : -2;
    return checked;
}

cap::TestDeviceConfig Camera(const std::string& path, std::vector<cap::StreamCapability> caps = {}) {
    // Without capabilities given, the device offers 640 x 480 at 30, and its name is "camera "
    // plus the path. The menu shows it as "1. camera test:1".
    return ovtest::testDevice(path, "camera " + path,
                              caps.empty() ? std::vector{cap::testCapability(640, 480, {30})} : std::move(caps));
}

cap::TestDeviceConfig Unopenable(const std::string& path) {
    cap::TestDeviceConfig c = Camera(path);
    // Listed, but refused when the capture tries to open it.
    c.openable = false;
    return c;
}

// Opens, but lists no format: its graph cannot be completed.
cap::TestDeviceConfig NoFormat(const std::string& path) {
    cap::TestDeviceConfig c = Camera(path);
    c.capabilities.clear();
    return c;
}

class LocalSources : public ::testing::Test {
public:
    void SetUp() override {
        ovtest::TestApplication();
        // These are set before Make, because the window takes the settings at construction.
        settings.files.firstLaunch = false;
        settings.expert.maximumResolution = false;
        settings.display.showOnLabel = true;
    }

    void TearDown() override {
        window.reset();
        Drain();
    }

    // The window over the generated devices of `devices`, after its start-up.
    SourcesWindow& Make(std::unique_ptr<CaptureDevice> stand_in = nullptr) {
        MainWindowCollaborators parts;
        auto net = std::make_unique<FakeNetwork>();
        network = net.get();
        parts.network = std::move(net);
        // With a capture passed in, no LocalCapture is made: capture and provider stay null, so
        // Running, Choose-driven checks and Unplug0 cannot be used in those tests.
        if (stand_in) {
            parts.capture = std::move(stand_in);
        } else {
            auto local = std::make_unique<LocalCapture>([this] {
                // The factory reads devices when LocalCapture calls it. It records the provider it
                // made so that Unplug0 can reach it.
                auto p = std::make_unique<cap::TestDeviceProvider>(devices);
                provider = p.get();
                return std::unique_ptr<cap::DeviceProvider>(std::move(p));
            });
            // Trace lines from the capture are collected; the selection table clears them between
            // cases.
            local->traceOutput = [this](const std::string& t) { traces.push_back(t); };
            capture = local.get();
            parts.capture = std::move(local);
        }
        auto lab = std::make_unique<FakeLabel>();
        label = lab.get();
        parts.label = std::move(lab);
        window = std::make_unique<SourcesWindow>(settings, systemCounter(), std::move(parts));
        window->powerSupplyRoot = "/nonexistent";
        Drain();
        return *window;
    }

    // The handler is called directly, with the Play entry as the sender.
    void Play() { window->fSmCameraClick(window->menus.smCamera); }
    void Choose(int tag) {
        QAction* entry = DeviceEntry(*window, tag);
        // A fatal assertion here returns from Choose only. The test goes on, but gtest still marks
        // it failed.
        ASSERT_NE(entry, nullptr) << "no entry " << tag;
        entry->trigger();
    }
    void Detect() { window->menus.smDetecterCamera->trigger(); }
    // Valid only when the window was made on a LocalCapture.
    bool Running() { return capture->isRunning(); }

    // Settings with an empty folder path.
    TOvSettings settings{std::string()};
    std::vector<cap::TestDeviceConfig> devices;
    cap::TestDeviceProvider* provider = nullptr;
    LocalCapture* capture = nullptr;
    FakeNetwork* network = nullptr;
    FakeLabel* label = nullptr;
    std::vector<std::string> traces;
    std::unique_ptr<SourcesWindow> window;
};

// ---------------------------------------------------------------- Source selection

// What the user does, one step after the other.
enum class Step { Play, Choose1, Detect, PlugIn1, UnplugAll, Unplug0 };

struct SelectionCase {
    const char* what;
    std::vector<cap::TestDeviceConfig> devices;
    std::vector<Step> steps;  // from the image mode
    // What follows.
    std::uint8_t modeSource;
    bool running;
    int device;   // the capture object's device index
    int checked;  // the checked device entry
    int entries;  // device entries in the menu
    QString caption;
    QString label;
    QString play;  // caption of "Play"
    std::uint8_t statusSource;
};

// Applies one user step to the fixture. PlugIn1 and UnplugAll edit devices only; the cases that
// use them follow with Detect, which lists the devices again.
void Take(LocalSources& f, Step step) {
    switch (step) {
        case Step::Play: f.Play(); break;
        case Step::Choose1: f.Choose(1); break;
        case Step::Detect: f.Detect(); break;
        case Step::PlugIn1: f.devices.push_back(Camera("test:1")); break;
        case Step::UnplugAll: f.devices.clear(); break;
        case Step::Unplug0:
            // Unplugging ends the capture on its own thread, so the step waits up to 10 s for it
            // to stop before the next step.
            f.provider->unplug("test:0");
            EXPECT_TRUE(WaitFor([&] { return !f.Running(); })) << "the capture ends by itself";
            break;
    }
}

// Each case builds a fresh window over its devices, starts from the image mode and then checks the
// result. For example, the second case plays twice: the camera stops, modeSource stays 2,
// statusSource becomes 1, the title reads kStopped and Play's caption goes back to "Activate the
// camera".
TEST_F(LocalSources, SourceSelectionTable) {
    const QString stopping = QStringLiteral("Deactivate the camera");
    const QString starting = QStringLiteral("Activate the camera");
    const QString play = QStringLiteral("Play");
    const QString first = QStringLiteral("Ovelio");
    using enum Step;
    // clang-format off
    const SelectionCase cases[] = {
        {"Play from image mode runs the current local device", {Camera("test:0")}, {Play},
         2, true, 0, 0, 1, kActive, starting, stopping, 2},
        {"Play on the running camera stops it", {Camera("test:0")}, {Play, Play},
         2, false, 0, 0, 1, kStopped, stopping, starting, 1},
        {"Play once more runs the same device again", {Camera("test:0")}, {Play, Play, Play},
         2, true, 0, 0, 1, kActive, starting, stopping, 2},
        {"Choosing device 1 stops device 0 and runs device 1", {Camera("test:0"), Camera("test:1")}, {Play, Choose1},
         2, true, 1, 1, 2, kActive, starting, stopping, 2},
        {"A device that cannot be opened gives way to device 0", {Camera("test:0"), Unopenable("test:1")}, {Choose1},
         2, true, 0, 0, 2, kActive, starting, stopping, 2},
        {"A device that opens but cannot start gives way to device 0", {Camera("test:0"), NoFormat("test:1")}, {Choose1},
         2, true, 0, 0, 2, kActive, starting, stopping, 2},
        {"When device 0 cannot start either, the image returns and the marks stay",
         {NoFormat("test:0"), NoFormat("test:1")}, {Choose1},
         1, false, 0, 0, 2, first, stopping, play, 1},
        {"A device that cannot be selected leaves the camera kind with nothing running",
         {Unopenable("test:0"), Unopenable("test:1")}, {Choose1},
         2, false, 0, 0, 2, first, stopping, play, 1},
        {"Detect camera stops the source, lists the devices again and plays", {Camera("test:0")},
         {Play, PlugIn1, Detect},
         2, true, 0, 0, 2, kActive, starting, stopping, 2},
        {"Detect camera without devices removes the entries; Play then fails on the camera kind", {Camera("test:0")},
         {Play, UnplugAll, Detect},
         2, false, -1, -1, 0, kStopped, stopping, starting, 2},
        {"A device that goes away while it runs leaves the source stopped", {Camera("test:0")}, {Play, Unplug0, Play},
         2, false, 0, 0, 1, kStopped, stopping, stopping, 2},
    };
    // clang-format on
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied before Make, because the provider factory reads devices when the capture first
        // calls it.
        devices = c.devices;
        TFMain& w = Make();
        ASSERT_EQ(w.source.statusProg, 0);
        w.source.modeSource = 1;  // a still image is shown
        for (Step step : c.steps) Take(*this, step);
        EXPECT_EQ(w.source.modeSource, c.modeSource);
        EXPECT_EQ(Running(), c.running);
        // The source state for kind 2 is expected to be 2 while the capture runs and 1 otherwise.
        EXPECT_EQ(w.fEtatSource(2), c.running ? 2 : 1);
        EXPECT_EQ(capture->deviceIndex(), c.device);
        EXPECT_EQ(CheckedDevice(w), c.checked);
        EXPECT_EQ(static_cast<int>(DeviceEntries(w).size()), c.entries);
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_EQ(label->text, c.label);
        EXPECT_EQ(w.menus.smCamera->text(), c.play);
        EXPECT_EQ(w.source.statusSource, c.statusSource);
        // No case may reach the pipeline's error box; any texts are joined with '|' into the
        // failure message.
        EXPECT_TRUE(window->errors.isEmpty()) << window->errors.join(QLatin1Char('|')).toStdString();
        // The window goes at the end of each case, so the next case lists its own devices from a
        // new start-up.
        window.reset();
        Drain();
        traces.clear();
    }
}

TEST_F(LocalSources, TheListingGivesOneEntryPerDeviceAndTicksTheSavedOne) {
    devices = {Camera("test:0"), Camera("test:1"), Camera("test:2")};
    // The held device index 2 decides which of the three entries is ticked at start-up.
    settings.held.captureDevice = 2;
    TFMain& w = Make();
    const std::vector<QAction*> entries = DeviceEntries(w);
    ASSERT_EQ(entries.size(), 3u);
    // Captions are the index, a dot and the device's name; the Tag equals the index.
    EXPECT_EQ(entries[1]->text(), QStringLiteral("1. camera test:1"));
    EXPECT_EQ(menuItemTag(entries[1]), 1);
    EXPECT_EQ(CheckedDevice(w), 2);
    EXPECT_EQ(w.source.cameraAvailable, 1);
    EXPECT_TRUE(w.menus.smCamera->isEnabled());
    // Nothing runs until the user asks; without the network the kind is undefined after start-up.
    EXPECT_FALSE(capture->isRunning());
    EXPECT_FALSE(capture->deviceBound());
    EXPECT_EQ(w.source.modeSource, 0);
    // The separator before the devices is the listing's too.
    int separators = 0;
    for (QAction* item : w.menus.mSource->actions())
        separators += item->isSeparator() && menuItemOwner(item) == MenuItemOwner::CaptureDevices ? 1 : 0;
    EXPECT_EQ(separators, 1);
}

TEST_F(LocalSources, ManyDevicesNeverTouchTheNetworkEntries) {
    // Devices get Tags 0 to 20, while the network entries hold Tags 20 to 23. Device 20 therefore
    // shares a Tag with the first network entry, and choosing it must not tick that entry.
    for (int i = 0; i < 21; ++i) devices.push_back(Camera("test:" + std::to_string(i)));
    TFMain& w = Make();
    Detect();  // listed twice: the old entries go, whatever their Tags
    Drain();
    ASSERT_EQ(DeviceEntries(w).size(), 21u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(menuItemTag(w.menus.smSourceDurozi[i]), 20 + i);
        EXPECT_TRUE(w.menus.mSource->actions().contains(w.menus.smSourceDurozi[i]));
    }
    EXPECT_TRUE(w.menus.mSource->actions().contains(w.menus.smCamera));
    Choose(20);
    EXPECT_EQ(capture->deviceIndex(), 20);
    EXPECT_TRUE(capture->isRunning());
    EXPECT_EQ(CheckedDevice(w), 20);
    EXPECT_FALSE(w.menus.smSourceDurozi[0]->isChecked());
    EXPECT_EQ(DeviceEntry(w, 20)->text(), QStringLiteral("20. camera test:20"));
}

TEST_F(LocalSources, TheProgramsCaptureListsTheTestCameraWhenAskedForAndPlaysIt) {
    // The capture the program makes, on the machine's devices and the generated test camera.
    ASSERT_EQ(setenv(cap::kTestCameraVariable, "1", 1), 0);
    MainWindowCollaborators parts = createCollaborators(settings, ProgramOptions{});
    parts.network = std::make_unique<FakeNetwork>();
    // The capture built by createCollaborators must be a LocalCapture for the fixture's capture
    // pointer to be used.
    auto* local = dynamic_cast<LocalCapture*>(parts.capture.get());
    ASSERT_NE(local, nullptr);
    capture = local;
    window = std::make_unique<SourcesWindow>(settings, systemCounter(), std::move(parts));
    window->powerSupplyRoot = "/nonexistent";
    Drain();
    unsetenv(cap::kTestCameraVariable);
    const std::vector<QAction*> entries = DeviceEntries(*window);
    ASSERT_FALSE(entries.empty());
    QAction* test = entries.back();  // listed after the real ones
    EXPECT_TRUE(test->text().endsWith(QStringLiteral(". Ovelio test camera"))) << test->text().toStdString();
    test->trigger();
    ASSERT_TRUE(capture->isRunning());
    EXPECT_EQ(window->source.modeSource, 2);
    EXPECT_TRUE(test->isChecked());
    EXPECT_TRUE(WaitFor([&] {
        // Waits until the frame has the test camera's width and its third byte carries the test
        // marker, so a real picture has reached the display.
        const std::uint8_t* p = window->frame.displayBitmap.bits() + 2;
        return window->frame.frameWidth == 640 && *p == cap::kTestMarker;
    }));
}

// ---------------------------------------------------------------- Diagnosis

TEST_F(LocalSources, DiagnosisChoosesTheFirstMessageThatHolds) {
    // Each case is a fresh window. The diagnosis must show exactly one message, the first of its
    // checks that holds.
    const struct {
        const char* what;
        std::vector<cap::TestDeviceConfig> devices;
        bool play;
        int width;  // of the frames once the capture runs
        QString message;
    } cases[] = {
        {"no device", {}, false, 0, QStringLiteral("You have no camera\n installed or available")},
        {"a device, none bound",
         {Camera("test:0")},
         false,
         0,
         QStringLiteral("You have no camera active\n Verify that your camera is connected\n or select a camera\n "
                        "(Source menu) ")},
        {"a bound device delivering 320 x 240",
         {Camera("test:0", {cap::testCapability(320, 240, {30})})},
         true,
         320,
         QStringLiteral("Your camera is not settled optimally \n You should select a higher image resolution\n "
                        "(Adjustments menu, Camera or Image Format sub-menu)\n Select if possible 640x480 or more")},
        {"a bound device delivering 640 x 480",
         {Camera("test:0")},
         true,
         640,
         QStringLiteral("Your installation is correct")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        devices = c.devices;
        SourcesWindow& w = Make();
        // Only the cases with a bound device play. They wait until the frames have the expected
        // width before asking for the diagnosis.
        if (c.play) {
            w.source.modeSource = 1;
            Play();
            ASSERT_TRUE(WaitFor([&] { return w.frame.frameWidth == c.width; }));
        }
        w.menus.smDiagnostic->trigger();
        ASSERT_EQ(w.messages.size(), 1);
        EXPECT_EQ(w.messages.front(), c.message);
        window.reset();
        Drain();
    }
}

// ---------------------------------------------------------------- Frames and sizes

TEST_F(LocalSources, TestCameraFramesReachTheDisplayBottomUp) {
    devices = {Camera("test:0")};
    SourcesWindow& w = Make();
    w.source.modeSource = 1;
    Play();
    ASSERT_TRUE(capture->isRunning());
    // WM_APP+105 gave the frame its size, WM_APP+100 the pictures.
    const auto pictureNumber = [&] {
        const std::uint8_t* p = w.frame.displayBitmap.bits() + w.frame.displayBitmap.rowStep() * 479;
        // Bytes 3 to 5 of the memory row 479 are read as a little-endian 24-bit picture number.
        // Without the marker the result is 0, which the waits treat as no picture yet.
        return p[2] == cap::kTestMarker ? static_cast<std::uint32_t>(p[3] | (p[4] << 8) | (p[5] << 16)) : 0u;
    };
    ASSERT_TRUE(WaitFor([&] { return w.frame.frameWidth == 640 && pictureNumber() != 0; }));
    EXPECT_EQ(w.frame.frameHeight, 480);
    EXPECT_EQ(w.frame.processingBufferSize, tailleBuffer(640, 480));
    const std::uint8_t* bits = w.frame.displayBitmap.bits();
    const int step = w.frame.displayBitmap.rowStep();
    for (int row : {0, 1, 255, 256, 479}) {
        const std::uint8_t* p = bits + step * row;
        // The first row in memory is the bottom row of the picture.
        EXPECT_EQ(p[0] | (p[1] << 8), 479 - row) << "row " << row;
        EXPECT_EQ(p[2], cap::kTestMarker);
    }
    const std::uint32_t first = pictureNumber();
    // A larger number in a later frame shows that pictures keep arriving, not just the first one.
    EXPECT_TRUE(WaitFor([&] { return pictureNumber() > first; })) << "the pictures keep coming";
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST_F(LocalSources, AFormatChosenInTheDialogResizesTheBuffers) {
    cap::TestDeviceConfig device = cap::defaultTestDevice();
    device.path = "test:0";
    devices = {device};
    SourcesWindow& w = Make();
    w.source.modeSource = 1;
    Play();
    ASSERT_TRUE(WaitFor([&] { return w.frame.frameWidth == 640; }));
    // The dialog selects the entry starting with "1280 x 720" and returns true as if accepted. If
    // several match, the last one is kept.
    capture->object()->runDialog = [](QDialog& dialog) {
        QComboBox* sizes = dynamic_cast<VideoFormatDialog&>(dialog).sizes();
        for (int i = 0; i < sizes->count(); ++i)
            if (sizes->itemText(i).startsWith(QStringLiteral("1280 x 720"))) sizes->setCurrentIndex(i);
        return true;
    };
    ASSERT_TRUE(w.menus.smFormatVideo->isVisible());
    w.menus.smFormatVideo->trigger();
    ASSERT_TRUE(WaitFor([&] { return w.frame.frameWidth == 1280; }));
    EXPECT_EQ(w.frame.frameHeight, 720);
    EXPECT_EQ(w.frame.processingBufferSize, tailleBuffer(1280, 720));
    EXPECT_EQ(w.frame.displayBitmap.width(), 1280);
    EXPECT_TRUE(capture->isRunning());
    // The pictures of the new size reach the display.
    ASSERT_TRUE(WaitFor([&] {
        const std::uint8_t* p = w.frame.displayBitmap.bits() + w.frame.displayBitmap.rowStep() * 719;
        // Memory row 719 is the top row of the 720-row picture, so the low byte of its row number
        // is 0.
        return p[2] == cap::kTestMarker && p[0] == 0;
    }));
}

TEST_F(LocalSources, ASizeMessageOfACaptureWithoutASizeKeepsTheFrame) {
    devices = {NoFormat("test:0")};
    SourcesWindow& w = Make();
    w.source.modeSource = 1;
    // With no format, the start fails. The frame keeps 720 x 576 and its input buffer, and no
    // error box appears.
    Play();  // the device lists no format: the start fails after announcing the size it has, none
    Drain();
    EXPECT_FALSE(capture->isRunning());
    EXPECT_EQ(w.frame.frameWidth, 720);
    EXPECT_EQ(w.frame.frameHeight, 576);
    EXPECT_NE(w.frame.inputBuffer.get(), nullptr);
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST_F(LocalSources, ClosingTheExpertOptionsRestartsTheNetworkAndLeavesTheCameraRunning) {
    devices = {Camera("test:0")};
    SourcesWindow& w = Make();
    w.source.modeSource = 1;
    Play();
    ASSERT_TRUE(WaitFor([&] { return w.frame.frameWidth == 640; }));
    network->starts = 0;
    // The posted controls message must start the network once without stopping or resizing the
    // running camera.
    platform::PostAppMessage(nullptr, ov::kMsgControls);
    Drain();
    EXPECT_EQ(network->starts, 1);
    EXPECT_EQ(w.source.modeSource, 2);
    EXPECT_TRUE(capture->isRunning());
    EXPECT_EQ(w.frame.frameWidth, 640);
}

TEST_F(LocalSources, ShutdownHoldsTheDeviceAndFreesTheCaptureFirst) {
    devices = {Camera("test:0"), Camera("test:1")};
    // With adjustments held, shutdown stores the running device's index, here 1, in the settings.
    settings.expert.holdAdjustments = true;
    SourcesWindow& w = Make();
    Choose(1);
    ASSERT_TRUE(capture->isRunning());
    EXPECT_EQ(w.fTerminer(), 1);
    EXPECT_EQ(settings.held.captureDevice, 1);
    // After fTerminer the capture object is gone, which is what frees the device.
    EXPECT_EQ(capture->object(), nullptr);
}

// ---------------------------------------------------------------- Camera items

TEST_F(LocalSources, CameraItemsFollowTheDevicesCapabilities) {
    cap::TestDeviceConfig everything = cap::defaultTestDevice();  // controls, formats, two inputs
    everything.path = "test:0";
    cap::TestDeviceConfig controls = Camera("test:0");
    controls.controls = everything.controls;
    const struct {
        const char* what;
        cap::TestDeviceConfig device;
        bool camera, format, inputs;
    } cases[] = {
        {"controls, formats and two inputs", everything, true, true, true},
        {"formats only", Camera("test:0"), false, true, false},
        {"controls and formats, one input", controls, true, true, false},
    };
    // Each case is a fresh window. The camera items are hidden until Play, then shown according to
    // what the device offers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        devices = {c.device};
        SourcesWindow& w = Make();
        EXPECT_FALSE(w.menus.smReglagesCamera->isVisible());
        w.source.modeSource = 1;
        Play();
        ASSERT_TRUE(capture->isRunning());
        EXPECT_EQ(w.menus.smReglagesCamera->isVisible(), c.camera);
        EXPECT_EQ(w.menus.smFormatVideo->isVisible(), c.format);
        EXPECT_EQ(w.menus.smCrossBar->isVisible(), c.inputs);
        window.reset();
        Drain();
    }
}

// A capture that answers as told and records the dialogs asked for.
class StandInCapture final : public EmptyCaptureDevice {
public:
    int flags = 0;
    std::int32_t directShow = 0;
    std::vector<int> dialogs;

    void create(CameraBuffer&, const OvExpertBlock&, std::int32_t, QObject*) override { ++created; }
    std::int32_t checkDirectShow() override { return directShow; }
    bool capabilityFlags(int& out) const override {
        out = flags;
        return true;
    }
    void showDialog(int capability) override { dialogs.push_back(capability); }
    int created = 0;
};

// Cases traced: flags 1|4 with camera settings open 1, the lowest of its bits, and 4 alone opens
// 4. Flags 2|8 there open nothing, while the video format command takes 2 or 8 and ignores 1|4.
// The inputs command opens 16 whatever the flags, even 0.
TEST_F(LocalSources, EachCameraCommandOpensTheDialogOfItsFirstCapabilityBit) {
    auto standIn = std::make_unique<StandInCapture>();
    StandInCapture& fake = *standIn;
    TFMain& w = Make(std::move(standIn));
    const struct {
        int flags;
        QAction* command;
        std::vector<int> dialogs;
    } cases[] = {
        {1 | 4, w.menus.smReglagesCamera, {1}}, {4, w.menus.smReglagesCamera, {4}},
        {2 | 8, w.menus.smReglagesCamera, {}},  {2 | 8, w.menus.smFormatVideo, {2}},
        {8, w.menus.smFormatVideo, {8}},        {1 | 4, w.menus.smFormatVideo, {}},
        {0, w.menus.smCrossBar, {16}},          {16, w.menus.smCrossBar, {16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command->text().toStdString() + " with flags " + std::to_string(c.flags));
        fake.flags = c.flags;
        fake.dialogs.clear();
        // Shown first so that the command can be triggered with this capture.
        c.command->setVisible(true);
        c.command->trigger();
        EXPECT_EQ(fake.dialogs, c.dialogs);
    }
}

TEST_F(LocalSources, AnUnusableMediaFrameworkIsNamedAndEndsTheProgram) {
    auto standIn = std::make_unique<StandInCapture>();
    // A negative check result is what makes the window report the media framework as unusable.
    standIn->directShow = -1;
    StandInCapture& fake = *standIn;
    MainWindowCollaborators parts;
    parts.capture = std::move(standIn);
    parts.network = std::make_unique<FakeNetwork>();
    window = std::make_unique<SourcesWindow>(settings, systemCounter(), std::move(parts));
    window->powerSupplyRoot = "/nonexistent";
    // Shown beforehand, so the checks afterwards prove the start-up hid them.
    for (QAction* item : {window->menus.smReglagesCamera, window->menus.smFormatVideo, window->menus.smCrossBar})
        item->setVisible(true);
    // The start-up runs in the message loop, which the listing's failure ends.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    // If the loop never ends, the watchdog exits it with 7 after 10 s, so the test fails instead
    // of hanging. An exit code of 0 means the start-up's failure ended the loop.
    watchdog.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The capture was created once, and exactly one message box named the media framework.
    EXPECT_EQ(fake.created, 1);
    ASSERT_EQ(window->messages.size(), 1);
    EXPECT_TRUE(window->messages.front().startsWith(QStringLiteral("GStreamer initialisation impossible")));
    // The listing still ran: no device, the camera items hidden.
    EXPECT_EQ(window->source.cameraAvailable, 0);
    EXPECT_FALSE(window->menus.smReglagesCamera->isVisible());
    EXPECT_FALSE(window->menus.smCrossBar->isVisible());
}

}  // namespace
