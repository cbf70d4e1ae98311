// The built program and the folder of its frame memory: a FIFO that another user planted under a
// dead viewer's name, and a folder with no room left, before the start or while a camera plays.
// Each viewer runs from a folder of its own on an X server of its own and plays a camera of the
// test media server on 127.0.0.1; it is driven and read back through its remote commands. The
// full folders are small tmpfs mounted over /dev/shm in a mount namespace of the viewer's own
// (root only), never the machine's /dev/shm.
#include "platform/bitmap/Bitmap24.h"
#include "platform/image/jpeg_file.h"
#include "tests/platform/sharedmem/private_shm.h"
#include "tests/support/closed_port.h"
#include "tests/support/media_server.h"
#include "tests/support/program_run.h"
#include "tests/support/remote_client.h"
#include "tests/support/root_only.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using programrun::FindWindows;
using programrun::Spawn;
using programrun::WaitExit;

struct Camera {
    std::string alias;
    const ovtest::MediaServer& server;
};

// Where a viewer's frame memory lives: the machine's /dev/shm, or a tmpfs of `bytes` of its own,
// filled before the start when `fillFirst`.
struct Folder {
    std::int64_t bytes = 0;
    bool fillFirst = false;
};

// One viewer on the first camera of its room: its own program folder, settings, room, image
// folder and remote port.
class Viewer {
public:
    Viewer(const std::vector<Camera>& cameras, const std::string& display, const std::string& base, Folder folder) {
        root_ = programrun::MakeProgramRoot("/tmp/ov-shm-viewer-XXXXXX", OV_PROGRAM_DIR);
        if (root_.empty()) return;
        const fs::path program = root_ / "program";
        fs::copy_file(fs::path(OV_PROGRAM_DIR) / "libQNRClientVideoFilter.so", program / "libQNRClientVideoFilter.so");
        fs::create_directories(program / "durozi");
        std::ofstream room(program / "durozi" / "Salle.txt", std::ios::binary);
        for (const Camera& camera : cameras) room << camera.alias << " " << camera.server.address() << " 0 1\r\n";
        room.close();
        std::ofstream(program / "Ovelio.ini", std::ios::binary)
            << "[Client]\r\nconfig reseau active=Salle\r\nalias actif=" << cameras.front().alias << "\r\n";
        const std::string registry = "OV_REGISTRY_FILE=" + (root_ / "registry.reg").string();
        const pid_t registering = Spawn(
            {(fs::path(OV_PROGRAM_DIR) / "ov_regsvr").string(), (program / "libQNRClientVideoFilter.so").string()},
            {registry});
        if (WaitExit(registering, 30s) != 0) return;
        port_ = ovtest::ClosedPort();
        if (port_ <= 0) return;
        const std::vector<std::string> env = {
            "DISPLAY=" + display,
            "QT_QPA_PLATFORM=xcb",
            "LC_ALL=C.UTF-8",
            "OV_REMOTE_INTERFACE=127.0.0.1",
            "OV_SHARED_FRAME_NAME=" + base,
            "HOME=" + (root_ / "home").string(),
            "XDG_RUNTIME_DIR=" + root_.string(),
            "XDG_CONFIG_HOME=" + (root_ / "home" / ".config").string(),
            "LSAN_OPTIONS=suppressions=" + (root_ / "lsan.supp").string(),
            registry,
        };
        const std::string path = (program / "OvelioDurozi").string();
        const std::string portText = std::to_string(port_);
        const std::string errors = (root_ / "errors.txt").string();
        pid_ = fork();
        if (pid_ == 0) {
            // A process group of its own, which the test's leftover guard ends with the test.
            setpgid(0, 0);
            for (const std::string& e : env) {
                const std::size_t equals = e.find('=');
                setenv(e.substr(0, equals).c_str(), e.c_str() + equals + 1, 1);
            }
            const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (err < 0 || dup2(err, 2) != 2) _exit(126);
            std::string why;
            if (folder.bytes > 0 && !privateshm::Enter(folder.bytes, why)) {
                std::fprintf(stderr, "test: %s\n", why.c_str());
                _exit(126);
            }
            if (folder.fillFirst && !privateshm::Fill(folder.bytes)) _exit(126);
            const char* argv[] = {path.c_str(), "-z", portText.c_str(), "-m", nullptr};
            execv(path.c_str(), const_cast<char* const*>(argv));
            _exit(127);
        }
        if (pid_ > 0) {
            // Set from both sides: the guard finds the group made whichever runs first.
            setpgid(pid_, pid_);
            ovtest::Leftovers().watchProgram(pid_);
            remote_ = std::make_unique<ovtest::RemoteClient>("tcp://127.0.0.1:" + portText);
        }
    }
    ~Viewer() {
        remote_.reset();
        if (pid_ > 0) WaitExit(pid_, 0s);
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    ovtest::RemoteClient& remote() { return *remote_; }

    // Whether the program still runs; one that ended is reaped here.
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (ovtest::ReapChild(pid_, &status, WNOHANG) == 0) return true;
        pid_ = -1;
        ended_ = WIFSIGNALED(status) ? std::string("it was killed by ") + strsignal(WTERMSIG(status))
                                     : "it ended with " + std::to_string(WEXITSTATUS(status));
        return false;
    }

    // The size of the picture that a "save" snapshot of its source showed; nothing when none
    // was written.
    std::optional<std::pair<int, int>> SnapshotSize() {
        if (remote_->ask("save") != "ok") return std::nullopt;
        std::string newest;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(root_ / "home" / "Ovelio", ignored))
            if (entry.path().extension() == ".jpg" && entry.path().string() > newest) newest = entry.path().string();
        TBitmap24 picture;
        if (newest.empty() || !platform::ReadJpegFile(newest, picture)) return std::nullopt;
        return std::make_pair(picture.width(), picture.height());
    }

    // Snapshots until one shows a frame of that size; false when none did within a minute.
    bool ShowsFrameOf(int width, int height) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end && Running()) {
            if (SnapshotSize() == std::make_pair(width, height)) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    // Ends it with SIGTERM; its exit code.
    int Terminate() {
        if (pid_ <= 0 || kill(pid_, SIGTERM) != 0) return -1;
        const int code = WaitExit(pid_, 60s);
        pid_ = -1;
        return code;
    }

    // How it ended, when it did, and its error output.
    std::string Errors() {
        Running();
        std::ifstream in(root_ / "errors.txt", std::ios::binary);
        return ended_ + "\n" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    fs::path root_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string ended_;
    std::unique_ptr<ovtest::RemoteClient> remote_;
};

// A pid that ran and is gone.
pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// The frame memories with the given base in the machine's folder of them, removed with it, or
// by the test's leftover guard when the test is interrupted.
struct Sweep {
    explicit Sweep(std::string name) : base(std::move(name)) { ovtest::Leftovers().watchMemories(base + "-"); }
    Sweep(const Sweep&) = delete;
    Sweep& operator=(const Sweep&) = delete;
    std::string base;
    ~Sweep() {
        const std::string start = base + "-";
        if (DIR* folder = opendir("/dev/shm")) {
            std::vector<std::string> found;
            while (const dirent* entry = readdir(folder))
                if (std::strncmp(entry->d_name, start.c_str(), start.size()) == 0) found.push_back(entry->d_name);
            closedir(folder);
            for (const std::string& name : found) unlink(("/dev/shm/" + name).c_str());
        }
    }
};

bool IsStatus(const std::optional<std::string>& reply) { return reply && reply->rfind("modeSource ", 0) == 0; }

TEST(ClientShmProgram, AFifoUnderADeadViewersNameStopsNeitherTheStartNorTheEnd) {
    ovtest::MediaServer server({"--width", "160", "--height", "120", "--fps", "10", "--alias", "board"});
    ASSERT_GT(server.port(), 0);
    programrun::XServer xserver;
    ASSERT_TRUE(xserver.start());
    const std::string base = "ov-shm-fifo-" + std::to_string(getpid());
    const Sweep sweep{base};
    // Planted by another user where one can be had (the case of the fault), else by ours, and
    // the test then ends as one that needs root.
    const bool privileged = geteuid() == 0;
    const uid_t planter = privileged ? 65534 : geteuid();
    const std::string fifo =
        "/dev/shm/" + base + "-" + std::to_string(getuid()) + "-" + std::to_string(DeadPid()) + "-0123456789abcdef";
    const std::string planted = privateshm::RunInChild([&] {
        if (planter != geteuid() &&
            (setresgid(planter, planter, planter) != 0 || setresuid(planter, planter, planter) != 0))
            return std::string("setresuid");
        return mkfifo(fifo.c_str(), 0666) == 0 ? std::string() : std::string("mkfifo: ") + std::strerror(errno);
    });
    ASSERT_EQ(planted, "");

    Viewer viewer({{"board", server}}, xserver.display(), base, Folder{});
    ASSERT_TRUE(viewer.started());
    EXPECT_TRUE(IsStatus(viewer.remote().ask("status"))) << "no answer to a remote request:\n" << viewer.Errors();
    EXPECT_TRUE(viewer.ShowsFrameOf(160, 120)) << viewer.Errors();
    EXPECT_EQ(viewer.Terminate(), 1) << "SIGTERM did not end it:\n" << viewer.Errors();

    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(st.st_uid, planter);
    if (!privileged)
        OV_SKIP_ROOT_TEST("planting a FIFO as another user needs root; one of the test's own user was tried");
}

// The frame memory with its pages and some room: a 3840 x 2160 frame behind the header.
constexpr std::int64_t kMemoryFolder = 40 << 20;
constexpr std::int64_t kFullFolder = 4 << 20;

TEST(ClientShmProgram, AFolderFullBeforeTheStartStopsTheCameraAndTheViewerLivesOn) {
    if (const std::string why = privateshm::Unavailable(); !why.empty()) OV_SKIP_ROOT_TEST(why);
    ovtest::MediaServer server({"--width", "160", "--height", "120", "--fps", "10", "--alias", "board"});
    ASSERT_GT(server.port(), 0);
    programrun::XServer xserver;
    ASSERT_TRUE(xserver.start());
    const std::string base = "ov-shm-full-" + std::to_string(getpid());

    Viewer viewer({{"board", server}}, xserver.display(), base, Folder{kFullFolder, true});
    ASSERT_TRUE(viewer.started());
    // The camera's start failed as a network failure does.
    EXPECT_EQ(FindWindows(xserver.display(), "^Ovelio, video source stopped$", 1).size(), 1u)
        << "the camera never stopped:\n"
        << viewer.Errors();
    EXPECT_TRUE(IsStatus(viewer.remote().ask("status"))) << viewer.Errors();
    EXPECT_TRUE(viewer.Running()) << viewer.Errors();
    EXPECT_EQ(viewer.Terminate(), 1) << viewer.Errors();
    const std::string errors = viewer.Errors();
    EXPECT_NE(errors.find("cannot be created: No space left on device"), std::string::npos) << errors;
}

TEST(ClientShmProgram, AFolderFilledWhileACameraPlaysLeavesTheViewerShowingFrames) {
    if (const std::string why = privateshm::Unavailable(); !why.empty()) OV_SKIP_ROOT_TEST(why);
    // A small camera plays when the folder fills; the large one then needs pages of the memory
    // that no frame has touched yet.
    ovtest::MediaServer small({"--width", "160", "--height", "120", "--fps", "10", "--alias", "small"});
    ovtest::MediaServer large({"--width", "1280", "--height", "720", "--fps", "10", "--alias", "large"});
    ASSERT_GT(small.port(), 0);
    ASSERT_GT(large.port(), 0);
    programrun::XServer xserver;
    ASSERT_TRUE(xserver.start());
    const std::string base = "ov-shm-filled-" + std::to_string(getpid());

    Viewer viewer({{"small", small}, {"large", large}}, xserver.display(), base, Folder{kMemoryFolder, false});
    ASSERT_TRUE(viewer.started());
    ASSERT_TRUE(viewer.ShowsFrameOf(160, 120)) << viewer.Errors();
    ASSERT_EQ(privateshm::FillFolderOf(viewer.pid(), kMemoryFolder), "");
    EXPECT_TRUE(viewer.ShowsFrameOf(160, 120)) << viewer.Errors();
    // Ctrl+F2: the room's second camera.
    ASSERT_EQ(viewer.remote().ask("sendkeys ^{F2}"), "ok");
    EXPECT_TRUE(viewer.ShowsFrameOf(1280, 720)) << viewer.Errors();
    EXPECT_TRUE(viewer.Running()) << viewer.Errors();
    EXPECT_EQ(viewer.Terminate(), 1) << viewer.Errors();
}

}  // namespace
