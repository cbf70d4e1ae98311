// The main window and its collaborators: what it asks of each one and when, with recording
// stand-ins in place of the empty implementations; and the menu record.
#include "platform/clock/PerformanceCounter.h"
#include "platform/qt/app_messages.h"
#include "tests/support/test_application.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/settings/OvSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <memory>
#include <string>
#include <vector>

namespace {

using ovtest::Drain;

// Every call any collaborator receives, in order.
struct Calls {
    std::vector<std::string> list;
    // Counts exact matches by a linear scan; a name never recorded gives 0.
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& c : list) n += c == name ? 1 : 0;
        return n;
    }
};

class RecordingNetwork final : public NetworkClient {
public:
    explicit RecordingNetwork(Calls& calls) : calls_(calls) {}
    // Returned by IsAvailable. One test sets it false after Make but before Drain and then sees
    // networkAvailable 0, so the value is read while the start-up messages are drained, not in the
    // constructor.
    bool available = true;
    bool IsAvailable() const override { return available; }
    void SetCamera(int) override {}
    void Start() override { calls_.list.push_back("network.Start"); }
    void Stop() override { calls_.list.push_back("network.Stop"); }
    bool Playing() const override { return false; }
    void CountProcessedFrame() override { calls_.list.push_back("network.CountProcessedFrame"); }
    void SetSourceBitmap(TBitmap24&, std::uint8_t&) override {}

private:
    Calls& calls_;
};

class RecordingCapture final : public CaptureDevice {
public:
    explicit RecordingCapture(Calls& calls) : calls_(calls) {}
    // A negative value makes capabilityFlags return false and leave its argument untouched. Any
    // value from 0 up is copied out: 0 hides the three camera items, and 1 | 2 | 16 shows them.
    int flags = -1;  // -1: no device
    bool capabilityFlags(int& out) const override {
        if (flags < 0) return false;
        out = flags;
        return true;
    }
    std::int32_t deviceIndex() const override { return -1; }
    std::int32_t stop() override {
        calls_.list.push_back("capture.stop");
        return 0;
    }
    void release() override { calls_.list.push_back("capture.release"); }
    // No device is listed.
    void create(CameraBuffer&, const OvExpertBlock&, std::int32_t, QObject*) override {}
    std::int32_t checkDirectShow() override { return 0; }
    // Clearing the list, together with countDevices returning 0, makes the window see an empty
    // device list.
    void listDevices(QStringList& names) override { names.clear(); }
    std::int32_t countDevices() override { return 0; }
    bool selectDevice(std::int32_t) override { return false; }
    std::int32_t startCapture() override { return 1; }
    std::int32_t run() override { return 1; }
    bool isRunning() override { return false; }
    bool deviceBound() const override { return false; }
    void showDialog(int) override {}

private:
    Calls& calls_;
};

std::int32_t Copy(const unsigned char*, std::int32_t, unsigned char*, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t, std::int32_t) {
    return 0;
}

class RecordingPluginHost final : public PluginHost {
public:
    explicit RecordingPluginHost(Calls& calls, int count) : calls_(calls), count_(count) {}
    std::size_t unloaded = 0;
    void load(std::vector<PluginEntry>& plugins, QMenu&, const SelectMode&) override {
        calls_.list.push_back("plugins.load");
        for (int i = 0; i < count_; ++i) plugins.push_back(PluginEntry{std::string("plugin"), nullptr, &Copy});
    }
    void unload(std::vector<PluginEntry>& plugins) override {
        calls_.list.push_back("plugins.unload");
        // Taken before the clear, so the shutdown test can check that all 3 loaded entries reached
        // unload.
        unloaded = plugins.size();
        plugins.clear();
    }

private:
    Calls& calls_;
    int count_;
};

class RecordingServer final : public CommandServer {
public:
    explicit RecordingServer(Calls& calls) : calls_(calls) {}
    // Reports success every time, so start-up always goes on past the server.
    bool start(RemoteTarget&, const CommandServerIdentity&) override {
        calls_.list.push_back("server.start");
        return true;
    }

private:
    Calls& calls_;
};

class RecordingNavigator final : public Navigator {
public:
    explicit RecordingNavigator(Calls& calls) : calls_(calls) {}
    int width = 0, height = 0;
    // Keeps the frame size it was given: 720 x 576 unrotated, and 576 x 720 once rotation is 1.
    void follow(const ViewRegion&, int frameWidth, int frameHeight) override {
        calls_.list.push_back("navigator.follow");
        width = frameWidth;
        height = frameHeight;
    }

private:
    Calls& calls_;
};

class RecordingLabel final : public OnScreenLabel {
public:
    explicit RecordingLabel(Calls& calls) : calls_(calls) {}
    QString text;
    void Apparence(const QString&, std::uint32_t, std::uint32_t) override { calls_.list.push_back("label.Apparence"); }
    // Keeps the last text, so a test can check that "&Negative" arrives as "Negative".
    void Afficher(const QString& t) override {
        calls_.list.push_back("label.Afficher");
        text = t;
    }
    void Placer() override { calls_.list.push_back("label.Placer"); }
    void dismiss() override { calls_.list.push_back("label.dismiss"); }

private:
    Calls& calls_;
};

class Collaborators : public ::testing::Test {
protected:
    // The application object is made ready before any window exists, and firstLaunch is cleared
    // before Make reads the settings.
    void SetUp() override {
        ovtest::TestApplication();
        settings.files.firstLaunch = false;
    }

    // The window with recording collaborators; the statistics window stays the empty one.
    TFMain& Make(int pluginCount = 0) {
        MainWindowCollaborators parts;
        auto net = std::make_unique<RecordingNetwork>(calls);
        network = net.get();
        parts.network = std::move(net);
        auto cap = std::make_unique<RecordingCapture>(calls);
        capture = cap.get();
        parts.capture = std::move(cap);
        auto host = std::make_unique<RecordingPluginHost>(calls, pluginCount);
        pluginHost = host.get();
        parts.pluginHost = std::move(host);
        // The server is not kept: the tests only read the calls it records.
        parts.commandServer = std::make_unique<RecordingServer>(calls);
        auto nav = std::make_unique<RecordingNavigator>(calls);
        navigator = nav.get();
        parts.navigator = std::move(nav);
        auto lab = std::make_unique<RecordingLabel>(calls);
        label = lab.get();
        parts.label = std::move(lab);
        window = std::make_unique<TFMain>(settings, systemCounter(), std::move(parts));
        window->powerSupplyRoot = "/nonexistent";
        return *window;
    }

    // The window goes first, while settings and calls, which it refers to, still exist. Drain then
    // delivers whatever the destruction left posted.
    void TearDown() override {
        window.reset();
        Drain();
    }

    TOvSettings settings{std::string()};
    Calls calls;
    RecordingNetwork* network = nullptr;
    RecordingCapture* capture = nullptr;
    RecordingPluginHost* pluginHost = nullptr;
    RecordingNavigator* navigator = nullptr;
    RecordingLabel* label = nullptr;
    // Declared last, so even without TearDown it is destroyed before settings and calls.
    std::unique_ptr<TFMain> window;
};

// Plug-ins are loaded inside the constructor, since there are 2 entries before any Drain. The
// server starts only once the posted start-up work runs, and it is the last recorded call.
TEST_F(Collaborators, StartUpLoadsThePluginsThenStartsTheServerLast) {
    TFMain& w = Make(2);
    EXPECT_EQ(w.plugins.size(), 2u);
    EXPECT_EQ(w.adjustments.lastScenario, 7);
    EXPECT_EQ(calls.count("server.start"), 0);  // not before the start-up message
    Drain();
    // statusProg 0 after the drain means start-up has finished. The checks below depend on that,
    // so failing here stops the test.
    ASSERT_EQ(w.source.statusProg, 0);
    EXPECT_EQ(calls.count("plugins.load"), 1);
    EXPECT_EQ(calls.count("server.start"), 1);
    EXPECT_EQ(calls.list.back(), "server.start");
    EXPECT_EQ(w.source.networkAvailable, 1);
    EXPECT_EQ(w.source.modeSource, 3);
    EXPECT_TRUE(w.menus.smAideDurozi->isVisible());
}

TEST_F(Collaborators, AHeldModeIsCheckedAgainstTheLoadedPlugins) {
    settings.expert.holdAdjustments = true;
    // Each case is plug-in count, held mode, resulting mode. A held mode is kept only in the cases
    // {1, 6} and {2, 7}; {0, 6} and {2, 8} fall back to 0.
    const struct { int plugins, held, expected; } cases[] = {{0, 6, 0}, {1, 6, 6}, {2, 7, 7}, {2, 8, 0}};
    for (const auto& c : cases) {
        settings.held.processingMode = c.held;
        EXPECT_EQ(Make(c.plugins).adjustments.iScenario, c.expected) << c.plugins << " plug-ins, mode " << c.held;
        // Each case builds a fresh window; calls is not cleared between cases.
        window.reset();
    }
}

TEST_F(Collaborators, WithoutTheNetworkClientTheSourceStaysUndefined) {
    TFMain& w = Make();
    network->available = false;
    Drain();
    EXPECT_EQ(w.source.networkAvailable, 0);
    EXPECT_EQ(w.source.modeSource, 0);
    EXPECT_FALSE(w.menus.smAideDurozi->isVisible());
}

TEST_F(Collaborators, ControlsMessageStartsTheNetworkCameraAgain) {
    Make();
    Drain();
    calls.list.clear();
    // calls is cleared beforehand, so only the Start caused by this message is counted. The
    // message is posted with no target and acts only in the following Drain.
    platform::PostAppMessage(nullptr, platform::kWmApp + 106);
    Drain();
    EXPECT_EQ(calls.count("network.Start"), 1);
}

TEST_F(Collaborators, EveryProcessedFrameIsCountedOnceWhateverTheSource) {
    TFMain& w = Make();
    Drain();
    calls.list.clear();
    // Source kinds 0, 1 and 3 each add exactly one count.
    for (int kind : {0, 1, 3}) {
        w.source.modeSource = static_cast<std::uint8_t>(kind);
        w.fMessageImage();
    }
    EXPECT_EQ(calls.count("network.CountProcessedFrame"), 3);
    // A frame dropped while one is processed is not counted.
    w.source.statusProg = 3;
    w.fMessageImage();
    EXPECT_EQ(calls.count("network.CountProcessedFrame"), 3);
    w.source.statusProg = 0;
}

TEST_F(Collaborators, ShutdownStopsAndFreesTheCaptureThenUnloadsThePlugins) {
    TFMain& w = Make(3);
    Drain();
    calls.list.clear();
    // fTerminer returns 1. Comparing the whole list means shutdown makes exactly these three
    // recorded calls, capture before plug-ins, and nothing else.
    EXPECT_EQ(w.fTerminer(), 1);
    const std::vector<std::string> expected = {"capture.stop", "capture.release", "plugins.unload"};
    EXPECT_EQ(calls.list, expected);
    EXPECT_EQ(pluginHost->unloaded, 3u);
    EXPECT_TRUE(w.plugins.empty());
}

TEST_F(Collaborators, CameraItemsFollowTheCaptureFlags) {
    TFMain& w = Make();
    // Made visible first, so the call with no device can be seen leaving them as they are.
    for (QAction* item : {w.menus.smReglagesCamera, w.menus.smFormatVideo, w.menus.smCrossBar}) item->setVisible(true);
    w.fMenusCamera();  // no device: left as they are
    EXPECT_TRUE(w.menus.smReglagesCamera->isVisible());
    capture->flags = 0;
    w.fMenusCamera();
    EXPECT_FALSE(w.menus.smReglagesCamera->isVisible());
    EXPECT_FALSE(w.menus.smFormatVideo->isVisible());
    EXPECT_FALSE(w.menus.smCrossBar->isVisible());
    capture->flags = 1 | 2 | 16;
    w.fMenusCamera();
    EXPECT_TRUE(w.menus.smReglagesCamera->isVisible());
    EXPECT_TRUE(w.menus.smFormatVideo->isVisible());
    EXPECT_TRUE(w.menus.smCrossBar->isVisible());
}

TEST_F(Collaborators, NavigatorFollowsTheTurnedFrame) {
    TFMain& w = Make();
    Drain();
    calls.list.clear();
    // A left-button press alone updates the navigator once, with the unturned 720 x 576 frame.
    w.fFormMouseDown(Qt::LeftButton, 10, 10);
    EXPECT_EQ(calls.count("navigator.follow"), 1);
    EXPECT_EQ(navigator->width, 720);
    EXPECT_EQ(navigator->height, 576);
    // With rotation 1, the next drag reports the turned frame, width and height swapped.
    w.view.rotation = 1;
    w.fFormMouseMove(Qt::LeftButton, 20, 20);
    EXPECT_EQ(calls.count("navigator.follow"), 2);
    EXPECT_EQ(navigator->width, 576);
    EXPECT_EQ(navigator->height, 720);
    w.fFormMouseMove(Qt::NoButton, 30, 30);  // no drag: no update
    EXPECT_EQ(calls.count("navigator.follow"), 2);
}

TEST_F(Collaborators, LabelShowsMessagesIsPlacedOnResizeAndDismissedByTheTimer) {
    TFMain& w = Make();
    // Shown first so that the later resize reaches the window as a real resize and places the
    // label.
    w.show();
    Drain();
    calls.list.clear();
    // Mode 1 goes to the label: Apparence once and Afficher once, with the first ampersand
    // dropped.
    w.fDisplayMessage(QStringLiteral("&Negative"), 1);
    EXPECT_EQ(label->text, QStringLiteral("Negative"));
    EXPECT_EQ(calls.count("label.Apparence"), 1);
    w.fDisplayMessage(QStringLiteral("camera  |  "), 0);  // a status text never reaches the label
    EXPECT_EQ(calls.count("label.Afficher"), 1);
    // Checked with at least one, since one resize may be delivered as more than one event.
    w.resize(w.width() + 40, w.height() + 30);
    Drain();
    EXPECT_GE(calls.count("label.Placer"), 1);
    // Calling the timer handler directly dismisses the label once, without waiting for the timer.
    w.fTimer1Timer();
    EXPECT_EQ(calls.count("label.dismiss"), 1);
}

}  // namespace
