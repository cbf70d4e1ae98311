// Two viewers of one user, each started with "-m" from a folder of its own on one X server and
// each playing a camera of its own from the test media server on 127.0.0.1: each must show only
// its own camera, and when one quits the other must go on showing live frames. What a viewer
// shows is read back through its remote "save" command: the snapshot of its source picture.
#include "include/ov/frame.h"
#include "platform/bitmap/Bitmap24.h"
#include "platform/image/jpeg_file.h"
#include "tests/support/closed_port.h"
#include "tests/support/frame_memories.h"
#include "tests/support/media_server.h"
#include "tests/support/program_run.h"
#include "tests/support/remote_client.h"
#include "tests/support/scene_match.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using programrun::Spawn;
using programrun::WaitExit;

// What a snapshot showed.
struct Shown {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // bottom-up rows at the frame row step
};

// One viewer: its own program folder, settings, room, image folder and remote port.
class Viewer {
public:
    Viewer(const std::string& alias, const ovtest::MediaServer& server, const std::vector<std::string>& common) {
        root_ = programrun::MakeProgramRoot("/tmp/ov-viewers-XXXXXX", OV_PROGRAM_DIR);
        if (root_.empty()) return;
        const fs::path folder = root_ / "program";
        fs::copy_file(fs::path(OV_PROGRAM_DIR) / "libQNRClientVideoFilter.so", folder / "libQNRClientVideoFilter.so");
        fs::create_directories(folder / "durozi");
        std::ofstream(folder / "durozi" / "Salle.txt", std::ios::binary)
            << alias << " " << server.address() << " 0 1\r\n";
        std::ofstream(folder / "Ovelio.ini", std::ios::binary)
            << "[Client]\r\nconfig reseau active=Salle\r\nalias actif=" << alias << "\r\n";
        const std::string registry = "OV_REGISTRY_FILE=" + (root_ / "registry.reg").string();
        const pid_t registering = Spawn(
            {(fs::path(OV_PROGRAM_DIR) / "ov_regsvr").string(), (folder / "libQNRClientVideoFilter.so").string()},
            {registry});
        if (WaitExit(registering, 30s) != 0) return;
        port_ = ovtest::ClosedPort();
        std::vector<std::string> env = common;
        env.insert(env.end(), {"HOME=" + (root_ / "home").string(), "XDG_RUNTIME_DIR=" + root_.string(),
                               "XDG_CONFIG_HOME=" + (root_ / "home" / ".config").string(),
                               "LSAN_OPTIONS=suppressions=" + (root_ / "lsan.supp").string(), registry});
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (root_ / "errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_ = Spawn({(folder / "OvelioDurozi").string(), "-z", std::to_string(port_), "-m"}, env, &actions);
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ > 0) remote_ = std::make_unique<ovtest::RemoteClient>("tcp://127.0.0.1:" + std::to_string(port_));
    }
    ~Viewer() {
        remote_.reset();
        if (pid_ > 0) WaitExit(pid_, 0s);
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    bool started() const { return pid_ > 0 && port_ > 0; }
    pid_t pid() const { return pid_; }

    // Asks for a snapshot and reads it back; nothing when none was written.
    std::optional<Shown> Snapshot() {
        if (remote_->ask("save") != "ok") return std::nullopt;
        // The newest picture of the image folder: its name holds the time to the second.
        std::string newest;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(root_ / "home" / "Ovelio", ignored))
            if (entry.path().extension() == ".jpg" && entry.path().string() > newest) newest = entry.path().string();
        TBitmap24 picture;
        if (newest.empty() || !platform::ReadJpegFile(newest, picture)) return std::nullopt;
        Shown shown{picture.width(), picture.height(), {}};
        shown.pixels.assign(picture.bits(), picture.bits() + picture.byteCount());
        return shown;
    }

    std::optional<std::string> Ask(const std::string& request) { return remote_->ask(request); }

    // Asks the viewer to quit; its exit code.
    int Quit() {
        if (remote_->ask("quit") != "ok") return -1;
        const int code = WaitExit(pid_, 60s);
        pid_ = -1;
        return code;
    }

    std::string Errors() const {
        std::ifstream in(root_ / "errors.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    fs::path root_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::unique_ptr<ovtest::RemoteClient> remote_;
};

// Snapshots until one shows a frame of the camera's size, or the time is up.
std::optional<Shown> FirstFrame(Viewer& viewer, int width, int height) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
        const std::optional<Shown> shown = viewer.Snapshot();
        if (shown && shown->width == width && shown->height == height) return shown;
        std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
}

// The objects of the frame memories with the given base, in the system's folder of them.
std::vector<std::string> FrameMemories(const std::string& base) { return ovtest::FrameMemoryNames(base + "-"); }

// Removes the frame memories with the given base when it goes: what a failed run may leave.
struct MemorySweep {
    std::string base;
    ~MemorySweep() {
        ovtest::RemoveFrameMemories(base + "-");
    }
};

// The environment of viewers on the X server whose frame memories are named alike, as those of
// two viewers of one user are.
std::vector<std::string> ViewerEnvironment(const programrun::XServer& xserver, const std::string& memoryBase) {
    return {"DISPLAY=" + xserver.display(), "QT_QPA_PLATFORM=xcb", "LC_ALL=C.UTF-8", "OV_REMOTE_INTERFACE=127.0.0.1",
            "OV_SHARED_FRAME_NAME=" + memoryBase};
}

// The scene of the test media server, JPEG aside.
constexpr double kSceneTolerance = 6.0;

TEST(ClientProgram, TwoViewersEachShowTheirOwnCameraAndOneQuittingLeavesTheOtherLive) {
    ovtest::MediaServer left({"--width", "160", "--height", "120", "--fps", "10", "--alias", "left"});
    ovtest::MediaServer right({"--width", "320", "--height", "240", "--fps", "10", "--alias", "right"});
    ASSERT_GT(left.port(), 0);
    ASSERT_GT(right.port(), 0);
    programrun::XServer xserver;
    ASSERT_TRUE(xserver.start());
    // Both viewers are of one user and name their memories alike, as two viewers of one user do.
    const std::string base = "ov-viewers-test-" + std::to_string(getpid());
    const MemorySweep sweep{base};
    const std::vector<std::string> common = ViewerEnvironment(xserver, base);
    struct Camera {
        const char* alias;
        const ovtest::MediaServer& server;
        int width;
        int height;
    };
    const Camera cameras[] = {{"left", left, 160, 120}, {"right", right, 320, 240}};
    std::vector<std::unique_ptr<Viewer>> viewers;
    for (const Camera& camera : cameras) {
        viewers.push_back(std::make_unique<Viewer>(camera.alias, camera.server, common));
        ASSERT_TRUE(viewers.back()->started()) << camera.alias;
    }
    for (std::size_t i = 0; i < 2; ++i)
        ASSERT_TRUE(FirstFrame(*viewers[i], cameras[i].width, cameras[i].height))
            << cameras[i].alias << " never showed its camera:\n"
            << viewers[i]->Errors();

    // Each shows its own camera, snapshot after snapshot, never the other's.
    for (int round = 0; round < 8; ++round) {
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(std::string(cameras[i].alias) + " round " + std::to_string(round));
            const std::optional<Shown> shown = viewers[i]->Snapshot();
            ASSERT_TRUE(shown);
            ASSERT_EQ(shown->width, cameras[i].width);
            ASSERT_EQ(shown->height, cameras[i].height);
            EXPECT_LT(ovtest::BestSceneMatch(shown->pixels.data(), shown->width, shown->height), kSceneTolerance);
        }
        std::this_thread::sleep_for(150ms);
    }

    // The second viewer quits; the first one's picture goes on moving, of its own camera.
    ASSERT_EQ(viewers[1]->Quit(), 1);
    const std::optional<Shown> before = viewers[0]->Snapshot();
    ASSERT_TRUE(before);
    bool moved = false;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!moved && std::chrono::steady_clock::now() < end) {
        // A second later: the snapshot then has a name of its own.
        std::this_thread::sleep_for(1100ms);
        const std::optional<Shown> now = viewers[0]->Snapshot();
        ASSERT_TRUE(now);
        ASSERT_EQ(now->width, cameras[0].width);
        ASSERT_EQ(now->height, cameras[0].height);
        moved = now->pixels != before->pixels;
    }
    EXPECT_TRUE(moved) << "the remaining viewer's picture stayed frozen";

    // Each viewer removed its own memory when it ended.
    ASSERT_EQ(viewers[0]->Quit(), 1);
    EXPECT_EQ(FrameMemories(base), std::vector<std::string>{});
}

// A camera that sends raw video sampled 4:4:4 (AYUV once depayloaded): the viewer shows it
// upright, and goes on showing it, snapshot after snapshot.
TEST(ClientProgram, RawFourFourFourCameraIsShownUprightAndSaved) {
    constexpr int width = 320;
    constexpr int height = 240;
    ovtest::MediaServer server({"--width", std::to_string(width), "--height", std::to_string(height), "--fps", "10",
                                "--codec", "raw444", "--alias", "yuv"});
    ASSERT_GT(server.port(), 0);
    programrun::XServer xserver;
    ASSERT_TRUE(xserver.start());
    const std::string base = "ov-raw444-test-" + std::to_string(getpid());
    const MemorySweep sweep{base};
    Viewer viewer("yuv", server, ViewerEnvironment(xserver, base));
    ASSERT_TRUE(viewer.started());
    ASSERT_TRUE(FirstFrame(viewer, width, height)) << "the camera was never shown:\n" << viewer.Errors();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::this_thread::sleep_for(500ms);
        const std::optional<Shown> shown = viewer.Snapshot();
        ASSERT_TRUE(shown) << viewer.Errors();
        ASSERT_EQ(shown->width, width);
        ASSERT_EQ(shown->height, height);
        const double upright = ovtest::BestSceneMatch(shown->pixels.data(), width, height);
        EXPECT_LT(upright, kSceneTolerance);
        std::vector<std::uint8_t> flipped(shown->pixels.size());
        const std::int64_t step = ov::frameRowStep(width);
        for (int y = 0; y < height; ++y)
            std::memcpy(flipped.data() + y * step, shown->pixels.data() + (height - 1 - y) * step,
                        static_cast<std::size_t>(step));
        EXPECT_GT(ovtest::BestSceneMatch(flipped.data(), width, height), 2 * upright);
    }
    EXPECT_EQ(viewer.Quit(), 1);
}

// A camera whose description announces a raw frame far larger than the viewer takes: its stream
// is refused as a failed connection ("Ovelio, video source stopped"), with one line on the error
// output, and the viewer lives on and answers. 50000 x 50000 overflows 32 bits in its pixel count.
TEST(ClientProgram, CameraAnnouncingAGiantRawFrameIsStoppedAndTheViewerLivesOn) {
    programrun::XServer xserver;
    ASSERT_TRUE(xserver.start());
    for (const char* size : {"20000x20000", "50000x50000"}) {
        SCOPED_TRACE(size);
        ovtest::MediaServer server(
            {"--width", "160", "--height", "120", "--fps", "10", "--alias", "giant", "--announce", size});
        ASSERT_GT(server.port(), 0);
        const std::string base = "ov-giant-test-" + std::to_string(getpid());
        const MemorySweep sweep{base};
        Viewer viewer("giant", server, ViewerEnvironment(xserver, base));
        ASSERT_TRUE(viewer.started());
        EXPECT_EQ(programrun::FindWindows(xserver.display(), "^Ovelio, video source stopped$", 1).size(), 1u)
            << "the camera never stopped:\n"
            << viewer.Errors();
        const std::optional<std::string> status = viewer.Ask("status");
        EXPECT_TRUE(status && status->rfind("modeSource ", 0) == 0) << viewer.Errors();
        // While it runs: what a checker of the build may add at the end is not the camera's.
        const std::string errors = viewer.Errors();
        EXPECT_EQ(viewer.Quit(), 1) << viewer.Errors();
        // Besides the start's own line on the local cameras (there are none here).
        std::vector<std::string> lines;
        std::istringstream in(errors);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("capture: ", 0) != 0) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << errors;
        EXPECT_EQ(lines[0].rfind("UMediaPlayer: rtsp://127.0.0.1:", 0), 0u) << errors;
    }
}

}  // namespace
