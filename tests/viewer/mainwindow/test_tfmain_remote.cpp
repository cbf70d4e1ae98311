// The main window as the remote commands' target: the server started with the window at the
// end of the start-up and gone first at shutdown, the program ended at once when its thread
// cannot start, and what each command does to the window. The socket side is the remote
// server's own test; the whole road runs in the program test of tests/viewer/remote.
#include "platform/clock/PerformanceCounter.h"
#include "platform/qt/virtual_keys.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/idle_capture.h"
#include "tests/support/recording_label.h"
#include "tests/support/test_application.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/settings/OvSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ovtest::Drain;

// Shared record of what the window's collaborators were asked to do. The order of entries in list
// is what the start-up and shutdown tests check, and target and identity keep the arguments of the
// latest start call.
struct Calls {
    std::vector<std::string> list;
    RemoteTarget* target = nullptr;
    CommandServerIdentity identity;
};

// Command server that logs its start and its destruction into Calls. start returns the flag given
// at construction, so Make(false) takes the window down the path of a server thread that cannot
// start.
class RecordingServer final : public CommandServer {
public:
    RecordingServer(Calls& calls, bool starts) : calls_(calls), starts_(starts) {}
    // This entry is what the shutdown test expects at the front of the list after fTerminer, ahead
    // of anything logged by the other collaborators.
    ~RecordingServer() override { calls_.list.push_back("server.destroyed"); }
    bool start(RemoteTarget& target, const CommandServerIdentity& identity) override {
        calls_.list.push_back("server.start");
        calls_.target = &target;
        calls_.identity = identity;
        return starts_;
    }

private:
    Calls& calls_;
    bool starts_;
};

// Idle capture whose stop is only logged, so the shutdown test can count that it was stopped
// exactly once.
class RecordingCapture final : public ovtest::IdleCapture {
public:
    explicit RecordingCapture(Calls& calls) : calls_(calls) {}
    std::int32_t stop() override {
        calls_.list.push_back("capture.stop");
        return 0;
    }

private:
    Calls& calls_;
};

// The navigator sees the region as it was when it was asked to follow.
class RecordingNavigator final : public Navigator {
public:
    explicit RecordingNavigator(Calls& calls) : calls_(calls) {}
    // Copies of each region passed to follow. A copy keeps the values as they were at the call, so
    // later changes to the window's own view cannot alter what the test compares.
    std::vector<ViewRegion> followed;
    void follow(const ViewRegion& view, int, int) override {
        calls_.list.push_back("navigator.follow");
        followed.push_back(view);
    }
    void hide() override { calls_.list.push_back("navigator.hide"); }

private:
    Calls& calls_;
};

class MainRemote : public ::testing::Test {
protected:
    void SetUp() override {
        // Called first so that an application object exists before any window is built. The
        // settings are set here, before Make hands them to the window's constructor.
        ovtest::TestApplication();
        settings.files.firstLaunch = false;
        settings.display.showOnLabel = true;
        settings.expert.soundFeedback = false;
    }

    // The window after its start-up sequence, idle.
    TFMain& Make(bool serverStarts = true) {
        MainWindowCollaborators parts;
        parts.capture = std::make_unique<RecordingCapture>(calls);
        parts.commandServer = std::make_unique<RecordingServer>(calls, serverStarts);
        auto nav = std::make_unique<RecordingNavigator>(calls);
        // The fixture keeps a raw pointer after ownership moves into the window. It stays valid
        // while window lives, and TearDown resets window before anything else.
        navigator = nav.get();
        parts.navigator = std::move(nav);
        parts.label = std::make_unique<ovtest::LabelInto>(shown);
        window = std::make_unique<TFMain>(settings, systemCounter(), std::move(parts));
        window->powerSupplyRoot = "/nonexistent";
        window->resize(640, 480);
        // Runs the pending events, so the start-up sequence queued during construction has
        // finished and the window is idle when Make returns.
        Drain();
        return *window;
    }

    void TearDown() override {
        // The window goes first and Drain follows, so events posted during its destruction are
        // handled before the next test.
        window.reset();
        Drain();
    }

    // Shared with the death test's child, which would otherwise leave a folder of its own behind.
    testfiles::TempDir dir{"OV_TEST_MAIN_REMOTE_FOLDER"};
    // Members are built in declaration order, so dir exists before the settings take its path.
    TOvSettings settings{dir.path};
    Calls calls;
    std::vector<QString> shown;
    RecordingNavigator* navigator = nullptr;
    std::unique_ptr<TFMain> window;
};

TEST_F(MainRemote, TheServerStartsLastWithTheWindowAsItsTargetAndTheProductsIdentity) {
    TFMain& w = Make();
    // statusProg is 0 only once the start-up ran to its end, and the server's start must be the
    // last call recorded by then.
    ASSERT_EQ(w.source.statusProg, 0);
    EXPECT_EQ(calls.list.back(), "server.start");
    EXPECT_EQ(calls.target, static_cast<RemoteTarget*>(&w));
    EXPECT_EQ(calls.identity.programName, "Ovelio");
    EXPECT_EQ(calls.identity.version, "4.6.0");
}

TEST_F(MainRemote, ShutdownDestroysTheServerBeforeAnythingElse) {
    TFMain& w = Make();
    // Clearing the list drops the start-up's entries, so front() is the first thing shutdown did.
    calls.list.clear();
    EXPECT_EQ(w.fTerminer(), 1);
    ASSERT_FALSE(calls.list.empty());
    EXPECT_EQ(calls.list.front(), "server.destroyed");
    EXPECT_EQ(std::count(calls.list.begin(), calls.list.end(), "capture.stop"), 1);
}

TEST_F(MainRemote, AServerThreadThatCannotStartEndsTheProgramAtOnceWithOne) {
    // The threadsafe style runs the test binary again in the child, which is why the folder comes
    // from a variable the child shares with the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string ini = dir / "Ovelio.ini";
    // In the child, start returns false: the child must exit with code 1 and print this text on
    // stderr.
    EXPECT_EXIT(Make(false), testing::ExitedWithCode(1), "Remote commands: the thread cannot be started");
    // Nothing was saved on the way out.
    EXPECT_FALSE(testfiles::Exists(ini));
}

TEST_F(MainRemote, StatusReportsTheFiveFields) {
    TFMain& w = Make();
    w.source.modeSource = 3;
    w.source.statusSource = 2;
    w.adjustments.modeParam = 4;
    w.adjustments.iScenario = 7;
    const RemoteStatus status = w.remoteStatus();
    EXPECT_EQ(status.modeSource, 3);
    EXPECT_EQ(status.statusSource, 2);
    EXPECT_EQ(status.statusProg, 0);
    EXPECT_EQ(status.modeParam, 4);
    EXPECT_EQ(status.iScenario, 7);
}

TEST_F(MainRemote, ZoomStaysWithinItsBoundsAndTheNavigatorFollowsThePaintedRegion) {
    TFMain& w = Make();
    const struct {
        float asked, kept;
    } cases[] = {{2.0f, 2.0f}, {20.0f, 8.0f}, {0.5f, 1.0f}, {4.0f, 4.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    int previousHalfWidth = w.view.roiHalfWidth;
    for (const auto& c : cases) {
        navigator->followed.clear();
        w.remoteSetZoom(c.asked);
        EXPECT_EQ(w.view.zoom, c.kept) << c.asked;
        // Exactly one follow per zoom command, made after the paint.
        ASSERT_EQ(navigator->followed.size(), 1u) << c.asked;
        // Painted before the navigator followed: the region it saw is the new zoom's.
        const ViewRegion& seen = navigator->followed.front();
        EXPECT_EQ(seen.zoom, c.kept) << c.asked;
        EXPECT_EQ(seen.roiHalfWidth, w.view.roiHalfWidth) << c.asked;
        EXPECT_NE(seen.roiHalfWidth, previousHalfWidth) << c.asked;
        previousHalfWidth = seen.roiHalfWidth;
    }
}

TEST_F(MainRemote, ArrowsTakeTheKeyHandlersRoadAndOnlyThoseThree) {
    TFMain& w = Make();
    w.adjustments.modeParam = 2;  // the zoom
    w.view.zoom = 2.0f;
    shown.clear();
    // With modeParam on the zoom, Up raises it above 2 and shows exactly one caption, which begins
    // "Zoom  2" with two spaces.
    w.remoteArrowKey(platform::kVkUp);
    EXPECT_GT(w.view.zoom, 2.0f);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.back().startsWith(QStringLiteral("Zoom  2"))) << shown.back().toStdString();
    w.remoteArrowKey(platform::kVkDown);
    EXPECT_NEAR(w.view.zoom, 2.0f, 0.001f);
    calls.list.clear();
    // Left puts the zoom back to 1, and hiding the navigator is the first call it makes.
    w.remoteArrowKey(platform::kVkLeft);
    EXPECT_EQ(w.view.zoom, 1.0f);
    EXPECT_EQ(calls.list.front(), "navigator.hide");
    // Right has no remote command; any other key is refused.
    shown.clear();
    w.view.zoom = 2.0f;
    // Key 0 is included to show that a value matching no key is refused like Right and Return.
    for (const int key : {platform::kVkRight, platform::kVkReturn, 0}) w.remoteArrowKey(key);
    EXPECT_EQ(w.view.zoom, 2.0f);
    EXPECT_TRUE(shown.empty());
}

TEST_F(MainRemote, MessagesGoToTheLabel) {
    TFMain& w = Make();
    shown.clear();
    // The text reaches the label unchanged, including runs of spaces and a lone space.
    w.remoteMessage(QStringLiteral("a b   c"));
    w.remoteMessage(QStringLiteral(" "));
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("a b   c"), QStringLiteral(" ")}));
}

TEST_F(MainRemote, DisplayShowsTheFileByItsWholePath) {
    constexpr int kWidth = 64, kHeight = 48;
    std::string file = testfiles::BmpHeaders(kWidth, kHeight, 24, 0, 40, 0);
    // 64 pixels of 3 bytes give 192-byte rows, a multiple of 4, so 48 rows take 9216 bytes with no
    // row padding.
    file.append(static_cast<std::size_t>(kWidth * 3 * kHeight), '\x20');
    // The name has spaces and non-ASCII letters, so the whole path must pass through UTF-8 intact
    // for the file to be found.
    const std::string path = dir / "mes images été 1.bmp";
    testfiles::WriteBytes(path, file);

    TFMain& w = Make();
    w.view.zoom = 3.0f;
    w.remoteDisplay(QString::fromUtf8(path.c_str()));
    // Showing the file switches to the image mode (1), takes the picture's size and sets the zoom
    // from 3 back to 1. The title uses only the file's name.
    EXPECT_EQ(w.source.modeSource, 1);
    EXPECT_EQ(w.frame.frameWidth, kWidth);
    EXPECT_EQ(w.frame.frameHeight, kHeight);
    EXPECT_EQ(w.view.zoom, 1.0f);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, mes images été 1.bmp"));

    // A path that names nothing: the picture stays.
    w.remoteDisplay(QString::fromUtf8((dir / "absent.bmp").c_str()));
    // Mode and title stay as the first file left them.
    EXPECT_EQ(w.source.modeSource, 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ovelio, mes images été 1.bmp"));
}

}  // namespace
