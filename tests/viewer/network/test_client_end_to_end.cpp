// The main window with the real network client against the test media server on 127.0.0.1:
// the start-up plays the saved camera over TCP and its frames reach the source bitmap with their
// size, upright, and (lossless payload) with their exact pixels; a wrong alias, a closed port
// and a server stopped mid-stream each stop the network source through exactly one WM_APP+109.
#include "tests/platform/sharedmem/shm_fixture.h"

#include "include/ov/app_messages.h"
#include "platform/capture/test_provider.h"
#include "platform/clock/PerformanceCounter.h"
#include "platform/qt/app_messages.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/leftover_guard.h"
#include "tests/support/media_server.h"
#include "tests/support/recording_label.h"
#include "tests/support/scene_match.h"
#include "tests/support/test_application.h"
#include "tests/support/transform_registry.h"
#include "viewer/capture/LocalCapture.h"
#include "viewer/mainwindow/TFMain.h"
#include "viewer/mainwindow/main_menu.h"
#include "viewer/network/NetworkCameras.h"
#include "viewer/network/RoomFile.h"
#include "viewer/network/TClient.h"
#include "viewer/remote/MainThreadCall.h"
#include "viewer/remote/RemoteCommands.h"
#include "viewer/remote/SendKeys.h"
#include "viewer/settings/OvSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Counts WM_APP+109 wherever it is posted; installed after the window's hook, so it sees each
// one before the hook takes it.
class StopCounter : public QObject {
public:
    StopCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~StopCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == ov::kMsgStopNetwork) ++count;
        return false;
    }
};

using ovtest::RecordingLabel;

// Runs the event loop until `done` holds or the time is up; whether it held.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limit.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done && done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done && done();
}

// A remote peer seen from a modal dialog's own event loop: once a dialog shows, `opened` runs
// there and the peer sends its requests, one after the other, from a thread of its own; once all
// are answered, or after ten seconds, `closing` runs and the dialog is closed.
class PeerInADialog {
public:
    PeerInADialog(RemoteTarget& target, std::vector<std::string> requests, std::function<void()> opened,
                  std::function<void()> closing)
        : context_{options_, target, mainThread_}, requests_(std::move(requests)) {
        watcher_.setInterval(10);
        QObject::connect(&watcher_, &QTimer::timeout, [this, opened, closing] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            if (!peer_.joinable()) {
                open_.start();
                if (opened) opened();
                peer_ = std::thread([this] {
                    for (const auto& request : requests_) replies_.push_back(AnswerRequest(context_, request));
                    answered_ = true;
                });
                return;
            }
            if (!answered_ && open_.elapsed() < 10000) return;
            answeredWhileOpen_ = answered_;
            if (closing) closing();
            watcher_.stop();
            dialog->reject();
            closed_ = true;
        });
        watcher_.start();
    }
    ~PeerInADialog() { finish(); }
    PeerInADialog(const PeerInADialog&) = delete;
    PeerInADialog& operator=(const PeerInADialog&) = delete;

    bool closed() const { return closed_; }
    bool answered() const { return answered_; }
    bool answeredWhileOpen() const { return answeredWhileOpen_; }
    // A request still waiting comes back; then the replies, in the order asked.
    const std::vector<std::string>& finish() {
        mainThread_.close();
        if (peer_.joinable()) peer_.join();
        return replies_;
    }

private:
    RemoteOptions options_;
    MainThreadCall mainThread_;
    const RemoteContext context_;
    const std::vector<std::string> requests_;
    std::vector<std::string> replies_;
    std::thread peer_;
    std::atomic<bool> answered_{false};
    bool answeredWhileOpen_ = false, closed_ = false;
    QElapsedTimer open_;
    QTimer watcher_;
};

class ClientEndToEnd : public SharedFrameFixture {
protected:
    void SetUp() override {
        ovtest::TestApplication();
        SharedFrameFixture::SetUp();
        folder_ = ovtest::MakeTempFolder((fs::temp_directory_path() / "ovclientXXXXXX").string());
        ASSERT_NO_FATAL_FAILURE(ovtest::RegisterTransform(folder_, OV_TRANSFORM_LIBRARY));
        settings.files.firstLaunch = false;
        NetworkCameras() = NetworkCameraTable{};
    }
    void TearDown() override {
        window.reset();
        cameraServer.reset();
        RunUntil(nullptr, std::chrono::milliseconds(0));
        NetworkCameras() = NetworkCameraTable{};
        unsetenv("OV_REGISTRY_FILE");
        fs::remove_all(folder_);
        SharedFrameFixture::TearDown();
    }

    void SetCamera(std::size_t row, const std::string& alias, const std::string& address) {
        NetworkCameras()[row].alias.Assign(alias);
        NetworkCameras()[row].address.Assign(address);
        NetworkCameras()[row].visible = 1;
    }

    // The main window with the network client as the program makes it, its start-up run; with
    // `devices`, the capture object lists those generated local cameras.
    TFMain& Start(std::vector<platform::capture::TestDeviceConfig> devices = {}) {
        MainWindowCollaborators parts;
        if (!devices.empty()) {
            auto local = std::make_unique<LocalCapture>([devices] {
                return std::unique_ptr<platform::capture::DeviceProvider>(
                    std::make_unique<platform::capture::TestDeviceProvider>(devices));
            });
            capture = local.get();
            parts.capture = std::move(local);
        }
        TClient::Environment environment;
        environment.showMessage = [this](const QString& text) { messages << text; };
        auto network = std::make_unique<TClient>(std::move(environment));
        client = network.get();
        parts.network = std::move(network);
        auto recording = std::make_unique<RecordingLabel>();
        label = recording.get();
        parts.label = std::move(recording);
        // The cameras set above as the current room's file, in a program folder of the test's own:
        // the start-up reads the room and captions the network entries from it.
        fs::create_directories(folder_ + "/durozi");
        WriteRoomFileBytes(folder_ + "/durozi/Salle.txt", FormatRoomFile(NetworkCameras()));
        settings.expert.lastRoom.Assign("Salle");
        window = std::make_unique<TFMain>(settings, systemCounter(), std::move(parts));
        window->programFolder = QString::fromStdString(folder_ + "/");
        window->powerSupplyRoot = "/nonexistent";
        stops = std::make_unique<StopCounter>();
        RunUntil([this] { return window->source.statusProg == 0; }, std::chrono::seconds(10));
        return *window;
    }

    // The window playing the room's camera, a raw 160x120 stream at 25 frames a second, once its
    // first frames have arrived; snapshots go to saveFolder.
    void StartPlaying(const std::string& saveFolder) {
        cameraServer = std::make_unique<ovtest::MediaServer>(
            std::vector<std::string>{"--width", "160", "--height", "120", "--fps", "25", "--codec", "raw"});
        ASSERT_GT(cameraServer->port(), 0);
        SetCamera(0, "cam1", cameraServer->address());
        settings.images.saveFolder.AssignWhole(saveFolder);
        Start();
        ASSERT_TRUE(FrameOfSize(160, 120));
    }

    bool FrameOfSize(int width, int height) {
        return RunUntil(
            [&] {
                return client->lastTaken() >= 2 && window->frame.sourceBitmap.width() == width &&
                       window->frame.sourceBitmap.height() == height;
            },
            std::chrono::seconds(20));
    }

    // One WM_APP+109, and no second one within a while.
    void ExpectOneStop() {
        EXPECT_TRUE(RunUntil([this] { return stops->count > 0; }, std::chrono::seconds(20)));
        RunUntil(nullptr, std::chrono::milliseconds(1500));
        EXPECT_EQ(stops->count, 1);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Ovelio, video source stopped"));
        ASSERT_FALSE(label->texts.isEmpty());
        EXPECT_EQ(label->texts.back(), QStringLiteral("Disconnection"));
        EXPECT_EQ(window->menus.smCamera->text(), QStringLiteral("Activate the camera"));
        EXPECT_FALSE(client->Playing());
        EXPECT_EQ(window->source.modeSource, 3);  // a stop keeps the kind
    }

    std::string folder_;
    TOvSettings settings{std::string()};
    std::unique_ptr<TFMain> window;
    TClient* client = nullptr;
    LocalCapture* capture = nullptr;
    RecordingLabel* label = nullptr;
    std::unique_ptr<StopCounter> stops;
    QStringList messages;
    std::unique_ptr<ovtest::MediaServer> cameraServer;
};

TEST_F(ClientEndToEnd, SavedCameraPlaysAtStartUpWithTheExactPixelsBottomUp) {
    constexpr int width = 321;  // odd: every row carries padding
    constexpr int height = 181;
    ovtest::MediaServer server(
        {"--width", "321", "--height", "181", "--fps", "25", "--codec", "raw", "--alias", "cam2"});
    ASSERT_GT(server.port(), 0);
    SetCamera(0, "cam1", "127.0.0.1:" + std::to_string(ovtest::ClosedPort()));
    SetCamera(1, "cam2", server.address());
    settings.expert.lastAlias.Assign("CAM2");  // letter case aside, the second camera's entry
    TFMain& w = Start();

    EXPECT_EQ(client->cameraIndex(), 1);
    EXPECT_TRUE(client->Playing());
    EXPECT_EQ(w.source.modeSource, 3);
    EXPECT_EQ(w.source.statusSource, 2);
    EXPECT_EQ(w.windowTitle().left(8), QStringLiteral("Ovelio, "));
    ASSERT_FALSE(label->texts.isEmpty());
    EXPECT_EQ(label->texts.front(), QStringLiteral("Connection"));
    EXPECT_EQ(w.menus.smCamera->text(), QStringLiteral("Deactivate the camera"));
    EXPECT_TRUE(w.menus.smSourceDurozi[1]->isChecked());
    EXPECT_FALSE(w.menus.smSourceDurozi[0]->isChecked());
    EXPECT_TRUE(w.menus.separatorCamera->isVisible());
    EXPECT_EQ(settings.expert.lastAlias.Str(), "cam2");

    for (int round = 0; round < 3; ++round) {
        const std::int32_t before = client->lastTaken();
        ASSERT_TRUE(RunUntil([&] { return client->lastTaken() > before; }, std::chrono::seconds(20)));
        ASSERT_TRUE(FrameOfSize(width, height));
        EXPECT_EQ(ovtest::BestSceneMatch(w.frame.sourceBitmap.bits(), width, height), 0.0) << "round " << round;
    }
    // The pipeline took the frame's size and processed the frames.
    EXPECT_TRUE(RunUntil([&] { return w.frame.frameWidth == width && w.frame.frameHeight == height; },
                         std::chrono::seconds(5)));
    EXPECT_EQ(stops->count, 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ClientEndToEnd, H264CameraChosenFromTheMenuArrivesUprightWithItsSize) {
    constexpr int width = 640;
    constexpr int height = 360;
    ovtest::MediaServer server({"--width", "640", "--height", "360", "--codec", "h264"});
    ASSERT_GT(server.port(), 0);
    // Camera 1's alias fits the room file but not the player: its start shows the message and
    // plays nothing, without a connection.
    SetCamera(0, "an-alias-longer-than-the-player-takes", server.address());
    SetCamera(1, "board", server.address());
    TFMain& w = Start();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(client->Playing());

    w.menus.smSourceDurozi[1]->trigger();
    EXPECT_EQ(client->cameraIndex(), 1);
    EXPECT_TRUE(client->Playing());
    EXPECT_TRUE(w.menus.smSourceDurozi[1]->isChecked());
    EXPECT_FALSE(w.menus.smSourceDurozi[0]->isChecked());
    ASSERT_TRUE(FrameOfSize(width, height));
    const std::uint8_t* pixels = w.frame.sourceBitmap.bits();
    const double upright = ovtest::BestSceneMatch(pixels, width, height);
    EXPECT_LT(upright, 6.0);
    std::vector<std::uint8_t> flipped(static_cast<std::size_t>(w.frame.sourceBitmap.byteCount()));
    const auto step = ov::frameRowStep(width);
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + y * step, pixels + (height - 1 - y) * step, static_cast<std::size_t>(step));
    EXPECT_GT(ovtest::BestSceneMatch(flipped.data(), width, height), 3 * upright + 5);
    EXPECT_EQ(stops->count, 0);
}

// The local camera's entry in the "Camera" menu.
QAction* LocalCameraEntry(const TFMain& w, int tag) {
    for (QAction* item : w.menus.mSource->actions())
        if (menuItemOwner(item) == MenuItemOwner::CaptureDevices && !item->isSeparator() && menuItemTag(item) == tag)
            return item;
    return nullptr;
}

// "Play" toggles the network camera; choosing the local camera stops the network one and the
// reverse; "Play" from a still image prefers the network camera 1.
TEST_F(ClientEndToEnd, SourceSelectionBetweenTheNetworkAndTheLocalCamera) {
    ovtest::MediaServer server({"--width", "160", "--height", "120", "--codec", "raw"});
    ASSERT_GT(server.port(), 0);
    SetCamera(0, "cam1", server.address());
    platform::capture::TestDeviceConfig camera;
    camera.path = "test:0";
    camera.name = "camera test:0";
    camera.capabilities = {platform::capture::testCapability(64, 48, {30})};
    TFMain& w = Start({camera});
    ASSERT_NE(capture, nullptr);
    QAction* local = LocalCameraEntry(w, 0);
    ASSERT_NE(local, nullptr);
    const auto play = [&w] { w.menus.smCamera->trigger(); };

    struct Expected {
        const char* what;
        std::uint8_t modeSource;
        bool network;    // the network camera plays
        bool localRuns;  // the local camera runs
        QString caption;
        QString label;
        QString play;
    };
    const QString active = QStringLiteral("Ovelio, video source active");
    const QString stopped = QStringLiteral("Ovelio, video source stopped");
    const QString activate = QStringLiteral("Activate the camera");
    const QString deactivate = QStringLiteral("Deactivate the camera");
    const auto check = [&](const Expected& e) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(w.source.modeSource, e.modeSource);
        EXPECT_EQ(client->Playing(), e.network);
        EXPECT_EQ(capture->isRunning(), e.localRuns);
        EXPECT_EQ(w.fEtatSource(w.source.modeSource), (e.network || e.localRuns) ? 2 : 1);
        EXPECT_EQ(w.windowTitle(), e.caption);
        ASSERT_FALSE(label->texts.isEmpty());
        EXPECT_EQ(label->texts.back(), e.label);
        EXPECT_EQ(w.menus.smCamera->text(), e.play);
        EXPECT_EQ(w.menus.smSourceDurozi[0]->isChecked(), e.modeSource == 3);
        EXPECT_EQ(local->isChecked(), e.modeSource == 2);
    };

    check({"the saved room's first camera plays at start-up", 3, true, false, active, "Connection", deactivate});
    ASSERT_TRUE(FrameOfSize(160, 120));
    play();
    check({"Play stops the network camera", 3, false, false, stopped, "Disconnection", activate});
    EXPECT_EQ(w.source.statusSource, 1);
    play();
    check({"Play starts it again", 3, true, false, active, "Connection", deactivate});
    EXPECT_EQ(w.source.statusSource, 2);
    local->trigger();
    check({"the local camera stops the network one", 2, false, true, active, activate, deactivate});
    w.menus.smSourceDurozi[0]->trigger();
    check({"the network camera stops the local one", 3, true, false, active, "Connection", deactivate});
    ASSERT_TRUE(FrameOfSize(160, 120));
    play();
    w.source.modeSource = 1;  // a still image is shown
    play();
    check({"Play from a still image prefers the network camera", 3, true, false, active, "Connection", deactivate});
    EXPECT_EQ(stops->count, 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ClientEndToEnd, WrongAliasStopsTheSourceOnce) {
    ovtest::MediaServer server({"--alias", "cam1", "--width", "160", "--height", "120"});
    ASSERT_GT(server.port(), 0);
    SetCamera(0, "cam9", server.address());
    Start();
    ExpectOneStop();
}

TEST_F(ClientEndToEnd, ClosedPortStopsTheSourceOnce) {
    SetCamera(0, "cam1", "127.0.0.1:" + std::to_string(ovtest::ClosedPort()));
    Start();
    ExpectOneStop();
}

TEST_F(ClientEndToEnd, ServerStoppedMidStreamStopsTheSourceOnce) {
    ovtest::MediaServer server({"--width", "160", "--height", "120"});
    ASSERT_GT(server.port(), 0);
    SetCamera(0, "cam1", server.address());
    Start();
    ASSERT_TRUE(FrameOfSize(160, 120));
    EXPECT_EQ(stops->count, 0);
    server.Stop();
    ExpectOneStop();
    // A second stop of a stopped camera is harmless.
    window->fMarcheArretSource(3, 1);
    EXPECT_FALSE(client->Playing());
}

TEST_F(ClientEndToEnd, FrameMemoryThatCannotBeMadeStopsTheSourceOnce) {
    ovtest::MediaServer server({"--width", "160", "--height", "120"});
    ASSERT_GT(server.port(), 0);
    SetCamera(0, "cam1", server.address());
    // A base name longer than the system takes: no frame memory can be made.
    setenv("OV_SHARED_FRAME_NAME", std::string(300, 'm').c_str(), 1);
    Start();
    ExpectOneStop();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(client->lastTaken(), 0);
    // Once it can be made, the camera's next start makes it and plays.
    setenv("OV_SHARED_FRAME_NAME", mapName_.c_str(), 1);
    window->menus.smSourceDurozi[0]->trigger();
    EXPECT_TRUE(client->Playing());
    EXPECT_TRUE(FrameOfSize(160, 120));
    EXPECT_EQ(stops->count, 1);
}

// Where the test scene's red mark starts in a bottom-up frame: the scene frame it shows.
std::int64_t SceneFrameOfTheMark(const std::uint8_t* pixels, int width, int height) {
    const int border = std::max(1, std::min(width, height) / 60);
    const int size = std::max(2, std::min(width, height) / 12);
    const std::uint8_t* row = pixels + (border + 1 + size / 2) * ov::frameRowStep(width);
    for (int x = 0; x < width; ++x)
        if (row[3 * x] == 30 && row[3 * x + 1] == 30 && row[3 * x + 2] == 220) return x / std::max(1, width / 80);
    return -1;
}

TEST_F(ClientEndToEnd, CameraLargerThanTheFrameMemoryShowsThePartThatFits) {
    constexpr int width = 4096;
    constexpr int height = 2160;
    ovtest::MediaServer server({"--width", "4096", "--height", "2160", "--fps", "2", "--codec", "raw"});
    ASSERT_GT(server.port(), 0);
    SetCamera(0, "cam1", server.address());
    TFMain& w = Start();
    ASSERT_TRUE(FrameOfSize(width, height));
    // The rows that lie wholly within the memory are the camera's, bottom up; the rows above
    // them keep the white fill.
    const std::int64_t step = ov::frameRowStep(width);
    const int whole = static_cast<int>(ov::kSharedFramePixelCapacity / step);
    ASSERT_LT(whole, height);
    const std::uint8_t* pixels = w.frame.sourceBitmap.bits();
    const std::int64_t n = SceneFrameOfTheMark(pixels, width, height);
    ASSERT_GE(n, 0) << "no mark in the rows shown";
    const std::vector<std::uint8_t> scene = ovtest::BottomUpScene(width, height, n);
    EXPECT_EQ(ovtest::MeanDifference(pixels, scene.data(), width, whole), 0.0);
    const std::uint8_t* first = pixels + whole * step;
    const std::int64_t rest = (height - whole) * step;
    EXPECT_EQ(std::count(first, first + rest, 255), rest);
    EXPECT_EQ(stops->count, 0);
}

// Closing the expert options starts the network camera again whatever the source: while a still
// picture is the source, its frames must neither replace the picture nor change the frame size.
TEST_F(ClientEndToEnd, StillPictureStaysWhenTheExpertOptionsCloseWithTheCameraRunning) {
    ovtest::MediaServer server({"--width", "160", "--height", "120", "--fps", "25", "--codec", "raw"});
    ASSERT_GT(server.port(), 0);
    SetCamera(0, "cam1", server.address());
    TFMain& w = Start();
    ASSERT_TRUE(FrameOfSize(160, 120));

    const std::string path = folder_ + "/tableau.bmp";
    testfiles::WriteBytes(path, testfiles::SmallBitmapFile());
    w.remoteDisplay(QString::fromStdString(path));
    ASSERT_EQ(w.source.modeSource, 1);
    ASSERT_EQ(w.frame.sourceBitmap.width(), 64);
    const std::vector<std::uint8_t> picture(w.frame.sourceBitmap.bits(),
                                            w.frame.sourceBitmap.bits() + w.frame.sourceBitmap.byteCount());
    const QString caption = w.windowTitle();

    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        // The dialog is closed as the user would, once it shows.
        QTimer closer;
        closer.setInterval(10);
        bool closed = false;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            closer.stop();
            closed = true;
            if (confirm)
                dialog->accept();
            else
                dialog->reject();
        });
        closer.start();
        w.menus.smPrExpert->trigger();
        ASSERT_TRUE(closed);
        // The camera runs again and its frames are taken.
        ASSERT_TRUE(client->Playing());
        const std::int32_t before = client->lastTaken();
        ASSERT_TRUE(RunUntil([&] { return client->lastTaken() >= before + 3; }, std::chrono::seconds(20)));
        RunUntil([&] { return w.source.statusProg == 0; }, std::chrono::seconds(5));

        EXPECT_EQ(w.source.modeSource, 1);
        EXPECT_EQ(w.frame.sourceBitmap.width(), 64);
        EXPECT_EQ(w.frame.sourceBitmap.height(), 48);
        EXPECT_EQ(w.frame.frameWidth, 64);
        EXPECT_EQ(w.frame.frameHeight, 48);
        ASSERT_EQ(static_cast<std::size_t>(w.frame.sourceBitmap.byteCount()), picture.size());
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), w.frame.sourceBitmap.bits()));
        EXPECT_EQ(w.windowTitle(), caption);
    }
    EXPECT_EQ(stops->count, 0);
}

// The remote keystrokes are handed over just before a poll, which lets pending events run while
// it holds the source bitmap: F8 opens the modal expert options dialog. While it is open, the
// remote commands are answered, and the snapshot asked for is taken, the bitmap free again.
TEST_F(ClientEndToEnd, ARemoteKeyMeetingThePollOpensItsDialogWithTheCommandsAnswered) {
    ASSERT_NO_FATAL_FAILURE(StartPlaying(folder_ + "/"));
    TFMain& w = *window;
    // Once the dialog shows, a peer asks for the status and a snapshot.
    PeerInADialog peer(w, {"status", "save"}, nullptr, nullptr);

    PostKeyStrokes(&w, ParseSendKeys(QStringLiteral("{F8}")).keys);
    client->Timer1Timer();
    EXPECT_TRUE(RunUntil([&] { return peer.closed() && peer.answered(); }, std::chrono::seconds(30)));
    const std::vector<std::string> replies = peer.finish();
    EXPECT_TRUE(peer.answeredWhileOpen()) << "the commands waited for the dialog to close";
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(replies[0].starts_with("modeSource 3\nstatusSource 2\n")) << replies[0];
    EXPECT_EQ(replies[1], "ok");
    EXPECT_EQ(w.source.sourceBitmapBusy, 0);
}

// The user's key meets a frame message pending when the poll runs: the frame procedure lets the
// pending events run inside the poll, where the source bitmap is busy. The key waits in the
// window system until the poll has ended, as typed keys arrive: Ctrl+S then takes its snapshot,
// and F8 opens the expert options with the bitmap free.
TEST_F(ClientEndToEnd, AUsersKeyMeetingAFrameInsideThePollRunsAfterThePoll) {
    const std::string shots = folder_ + "/shots/";
    ASSERT_NO_FATAL_FAILURE(StartPlaying(shots));
    TFMain& w = *window;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == &w; }, std::chrono::seconds(5)));
    const auto snapshots = [&] {
        std::error_code ec;
        return std::distance(fs::directory_iterator(shots, ec), fs::directory_iterator());
    };

    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool opensADialog;
    } cases[] = {
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, false},
        {"F8", Qt::Key_F8, Qt::NoModifier, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(RunUntil([&] { return w.source.statusProg == 0; }, std::chrono::seconds(5)));
        const auto before = snapshots();
        const qsizetype notSaved = label->texts.count(QStringLiteral("Image not saved"));
        // A dialog that opens is closed at once; whether the bitmap was busy then is noted.
        int dialogs = 0;
        bool openedBusy = false;
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            ++dialogs;
            openedBusy = openedBusy || w.source.sourceBitmapBusy != 0;
            dialog->reject();
        });
        closer.start();

        // Typed (queued in the window system as the keyboard's keys are), then a frame message
        // pending, then the poll.
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            w.windowHandle(), QEvent::KeyPress, c.key, c.modifiers);
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            w.windowHandle(), QEvent::KeyRelease, c.key, c.modifiers);
        platform::PostAppMessage(&w, ov::kMsgFrame);
        client->Timer1Timer();

        if (c.opensADialog) {
            EXPECT_TRUE(RunUntil([&] { return dialogs > 0; }, std::chrono::seconds(10)));
            EXPECT_EQ(dialogs, 1);
            EXPECT_FALSE(openedBusy) << "the dialog opened inside the poll";
        } else {
            EXPECT_TRUE(RunUntil([&] { return snapshots() == before + 1; }, std::chrono::seconds(10)));
            EXPECT_EQ(label->texts.count(QStringLiteral("Image not saved")), notSaved);
        }
        closer.stop();
    }
    EXPECT_EQ(w.source.sourceBitmapBusy, 0);
}

// A dialog may still open inside the poll by another route (here a message handled among the
// pending ones), its event loop running under the busy source bitmap. A picture or a document
// asked for there is refused before anything changes and the peer hears "fail", never "ok" for
// nothing: the camera plays on and no document is paged. Once the dialog is gone, it is shown.
TEST_F(ClientEndToEnd, APictureAskedForInADialogOpenedInsideThePollIsRefusedWithNothingChanged) {
    ASSERT_NO_FATAL_FAILURE(StartPlaying(folder_ + "/shots/"));
    TFMain& w = *window;
    const std::string picture = folder_ + "/tableau.bmp";
    testfiles::WriteBytes(picture, testfiles::SmallBitmapFile());
    const std::string document = folder_ + "/cours.pdf";
    testfiles::WriteBytes(document, testfiles::SmallBitmapFile());
    bool busyWhileOpen = false, playingWhileOpen = false, pagingWhileOpen = true;
    PeerInADialog peer(
        w, {"display " + picture, "display " + document, "save"},
        [&] { busyWhileOpen = w.source.sourceBitmapBusy != 0; },
        [&] {
            playingWhileOpen = client->Playing();
            pagingWhileOpen = w.files.pdfPaging;
        });

    QMetaObject::invokeMethod(
        &w,
        [&w] {
            QDialog box(&w);
            box.exec();
        },
        Qt::QueuedConnection);
    client->Timer1Timer();
    EXPECT_TRUE(RunUntil([&] { return peer.closed(); }, std::chrono::seconds(30)));
    const std::vector<std::string> replies = peer.finish();
    ASSERT_TRUE(busyWhileOpen) << "the dialog did not open inside the poll";
    EXPECT_TRUE(peer.answeredWhileOpen());
    // The picture, the document and the snapshot.
    EXPECT_EQ(replies, (std::vector<std::string>{"fail", "fail", "fail"}));
    EXPECT_TRUE(playingWhileOpen);
    EXPECT_FALSE(pagingWhileOpen);
    EXPECT_TRUE(label->texts.contains(QStringLiteral("Impossible to load or modify the bitmap")));
    EXPECT_TRUE(label->texts.contains(QStringLiteral("Image not saved")));

    // The bitmap free again, the same picture is shown.
    EXPECT_EQ(w.source.sourceBitmapBusy, 0);
    EXPECT_TRUE(w.remoteDisplay(QString::fromStdString(picture)));
    EXPECT_EQ(w.source.modeSource, 1);
    EXPECT_EQ(w.frame.sourceBitmap.width(), 64);
}

// A registry that cannot be trusted, or none at all: the player cannot make its video transform,
// so no frame would ever arrive; the user sees a network failure, not an active camera.
TEST_F(ClientEndToEnd, ARefusedOrMissingRegistryStopsTheSourceAsANetworkFailure) {
    ovtest::MediaServer server({"--width", "160", "--height", "120", "--codec", "raw"});
    ASSERT_GT(server.port(), 0);
    SetCamera(0, "cam1", server.address());
    const std::string registry = folder_ + "/registry.reg";
    // HOME back as it was, whatever happens below.
    struct SavedHome {
        std::string value = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
        ~SavedHome() {
            if (!value.empty()) setenv("HOME", value.c_str(), 1);
        }
    } savedHome;
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::string said;  // on the error output
    } cases[] = {
        {"a registry writable by its group", [&] { ASSERT_EQ(chmod(registry.c_str(), 0660), 0); },
         "Component registry: refused " + registry},
        {"no home folder",
         [&] {
             unsetenv("OV_REGISTRY_FILE");
             unsetenv("HOME");
             unsetenv("XDG_CONFIG_HOME");
         },
         "UMediaPlayer: no video transform, so the network camera stops: no home folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        testing::internal::CaptureStderr();
        Start();
        ExpectOneStop();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("UMediaPlayer: no video transform, so the network camera stops: "), std::string::npos)
            << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(client->lastTaken(), 0);
        window.reset();
        RunUntil(nullptr, std::chrono::milliseconds(0));
    }
}

}  // namespace
