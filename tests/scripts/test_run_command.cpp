// The run command (scripts/run.sh) while a viewer that it started runs: a second run without -m
// says so in one line and changes nothing; a run with -m plays a server of its own and, once it
// ends, leaves the first viewer's room naming the first viewer's server. The viewers run from a
// copy of the release build's program folder (OV_RUN_PROGRAM_FOLDER; the user's own is never
// touched), for a user whose home holds no registry yet: the run command registers the video
// transform itself. They run on an X server of the test's own and answer remote commands on
// 127.0.0.1; a camera plays when the snapshots that a viewer saves change from one to the next.
// Everything of the test lies in its own folder and in frame memories of its own name; the test's
// leftover guard removes them, and ends the runs and the X server, when the test is killed.
#include "tests/support/closed_port.h"
#include "tests/support/frame_memories.h"
#include "tests/support/leftover_guard.h"
#include "tests/support/process_group.h"
#include "tests/support/program_run.h"
#include "tests/support/remote_client.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/close_window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using programrun::WaitExit;
using Client = ovtest::RemoteClient;

const fs::path kTop = OV_SOURCE_DIR;
const fs::path kProgram = OV_PROGRAM_DIR;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The base name of the test's frame memories (/dev/shm/<base>-<uid>-<pid>-<random>).
std::string MemoryBase() { return "ov-run-command-test-" + std::to_string(getpid()); }

class RunCommand : public ::testing::Test {
protected:
    void SetUp() override {
        root = ovtest::MakeTempFolder("/tmp/ov-run-command-XXXXXX");
        ASSERT_FALSE(root.empty());
        program = root / "program";
        settingsFile = program / "Ovelio.ini";
        roomFile = program / "durozi" / "Demonstration.txt";
        // The viewers are the run command's children: their frame memories by their name.
        ovtest::Leftovers().watchMemories(MemoryBase() + "-");
        fs::create_directories(root / "home");
        fs::create_directories(root / "tmp");
        // The program folder as the build makes it, without the user's settings and rooms: the
        // demonstration room is the only one, and the first start a first launch. The folder above
        // it is private (mkdtemp), or the plug-ins and the transform would be refused.
        fs::create_directories(program / "durozi");
        for (const fs::directory_entry& entry : fs::directory_iterator(kProgram)) {
            const std::string name = entry.path().filename().string();
            if (name == "Ovelio.ini" || name == "durozi") continue;
            fs::copy(entry.path(), program / name, fs::copy_options::recursive);
        }
        // No registry in the home folder, nor one named by the environment: the run command
        // registers the transform of its program folder itself.
        env = {"HOME=" + (root / "home").string(),
               "XDG_RUNTIME_DIR=" + root.string(),
               "XDG_CONFIG_HOME=" + (root / "home" / ".config").string(),
               "TMPDIR=" + (root / "tmp").string(),
               "QT_QPA_PLATFORM=xcb",
               "OV_REMOTE_INTERFACE=127.0.0.1",
               "OV_SHARED_FRAME_NAME=" + MemoryBase(),
               "OV_RUN_PROGRAM_FOLDER=" + program.string(),
               "OV_REGISTRY_FILE"};
        ASSERT_TRUE(xserver.start());
        env.push_back("DISPLAY=" + xserver.display());
    }

    void TearDown() override {
        for (const pid_t run : runs) {
            if (run <= 0) continue;
            // The run command, its server and its program end as on a termination signal at the
            // terminal: the program as on Quit, then the run command, which stops its server.
            if (ovtest::ReapChild(run, nullptr, WNOHANG) == 0) {
                kill(-run, SIGTERM);
                WaitExit(run, 30s);
            }
            if (!ovtest::RunningInGroupAfterTwoSeconds(run).empty()) kill(-run, SIGKILL);
            // Nothing of it runs any more, or it is killed.
            if (ovtest::RunningInGroupAfterTwoSeconds(run).empty()) ovtest::Leftovers().forgetGroup(run);
        }
        // A viewer killed keeps its frame memory.
        ovtest::RemoveFrameMemories(MemoryBase() + "-");
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Starts `bash scripts/run.sh` with these words, its output in <name>.out and <name>.err.
    pid_t StartRun(const std::vector<std::string>& words, const std::string& name) {
        std::vector<std::string> args{"/bin/bash", (kTop / "scripts" / "run.sh").string()};
        args.insert(args.end(), words.begin(), words.end());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (root / (name + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, (root / (name + ".err")).c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // In a process group of its own: what it starts ends with it.
        const pid_t pid = programrun::Spawn(args, env, &actions);
        posix_spawn_file_actions_destroy(&actions);
        if (pid > 0) runs.push_back(pid);
        return pid;
    }

    // Waits until the viewer of that run answers a remote request; false when the run ended first
    // or it did not answer within five minutes (the run command may configure the build first).
    static bool Answers(Client& viewer, pid_t run) {
        const auto end = std::chrono::steady_clock::now() + 300s;
        while (std::chrono::steady_clock::now() < end) {
            if (ovtest::ReapChild(run, nullptr, WNOHANG) != 0) return false;
            const std::optional<std::string> reply = viewer.ask("status", 1s);
            if (reply && reply->rfind("modeSource ", 0) == 0) return true;
        }
        return false;
    }

    // The newest snapshot that the viewer saves now (its bytes); empty when none was written.
    std::string Snapshot(Client& viewer) const {
        if (viewer.ask("save") != "ok") return {};
        fs::path newest;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(root / "home" / "Ovelio", ignored))
            if (entry.path().extension() == ".jpg" && entry.path().filename() > newest.filename())
                newest = entry.path();
        return newest.empty() ? std::string() : ReadFile(newest);
    }

    // Whether the viewer's camera plays: snapshots more than a second apart (their names tell the
    // second) differ within half a minute, as the moving mark of the scene comes with new frames.
    bool Plays(Client& viewer) const {
        std::string previous = Snapshot(viewer);
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(1100ms);
            const std::string next = Snapshot(viewer);
            if (!previous.empty() && !next.empty() && next != previous) return true;
            previous = next;
        }
        return false;
    }

    // The viewer reads its room file again, as after the expert options (Alt+E), closed unchanged.
    bool ReadsItsRoomAgain(Client& viewer) const {
        if (viewer.ask("sendkeys %e") != "ok") return false;
        const std::vector<unsigned long> dialog =
            programrun::FindWindows(xserver.display(), "^Expert options$", 1, std::chrono::seconds(30));
        return dialog.size() == 1 && programrun::CloseWindow(xserver.display(), dialog[0]);
    }

    // The first viewer, started by the run command, answering and playing.
    void StartFirstViewer() {
        const std::string port = std::to_string(ovtest::ClosedPort());
        firstRun = StartRun({"-z", port}, "first");
        ASSERT_GT(firstRun, 0);
        first = std::make_unique<Client>("tcp://127.0.0.1:" + port);
        ASSERT_TRUE(Answers(*first, firstRun)) << ReadFile(root / "first.out") << ReadFile(root / "first.err");
        ASSERT_TRUE(Plays(*first)) << ReadFile(root / "first.err");
    }

    fs::path root;
    fs::path program;
    fs::path settingsFile;
    fs::path roomFile;
    std::vector<std::string> env;
    programrun::XServer xserver;
    std::vector<pid_t> runs;
    pid_t firstRun = -1;
    std::unique_ptr<Client> first;
};

TEST_F(RunCommand, ASecondRunWithoutMinusMSaysSoInOneLineAndLeavesTheFirstViewerAlone) {
    ASSERT_NO_FATAL_FAILURE(StartFirstViewer());
    const std::string room = ReadFile(roomFile);
    const std::string settings = ReadFile(settingsFile);
    ASSERT_NE(room, "");

    const pid_t second = StartRun({}, "second");
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitExit(second, 300s), 0);
    const std::string said = ReadFile(root / "second.err");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("running already"), std::string::npos) << said;
    EXPECT_NE(said.find("bash scripts/run.sh -m"), std::string::npos) << said;
    // That line is all: no build step (the build has nothing to do), no server of its own.
    EXPECT_EQ(ReadFile(root / "second.out"), "");
    EXPECT_EQ(ReadFile(roomFile), room);
    EXPECT_EQ(ReadFile(settingsFile), settings);

    // The first viewer's room still names its own server.
    ASSERT_TRUE(ReadsItsRoomAgain(*first));
    EXPECT_TRUE(Plays(*first));
}

TEST_F(RunCommand, AMinusMRunPlaysAServerOfItsOwnAndLeavesTheFirstViewersCameraPlayingAfterItEnds) {
    ASSERT_NO_FATAL_FAILURE(StartFirstViewer());
    const std::string room = ReadFile(roomFile);
    ASSERT_NE(room, "");

    const std::string port = std::to_string(ovtest::ClosedPort());
    const pid_t second = StartRun({"-m", "-z", port}, "second");
    ASSERT_GT(second, 0);
    Client viewer("tcp://127.0.0.1:" + port);
    ASSERT_TRUE(Answers(viewer, second)) << ReadFile(root / "second.out") << ReadFile(root / "second.err");
    EXPECT_NE(ReadFile(root / "second.out").find("demonstration camera"), std::string::npos);
    EXPECT_TRUE(Plays(viewer));
    EXPECT_EQ(viewer.ask("quit"), "ok");
    EXPECT_EQ(WaitExit(second, 60s), 0) << ReadFile(root / "second.err");

    EXPECT_EQ(ReadFile(roomFile), room) << "the room names the server of the second run, which has stopped";
    ASSERT_TRUE(ReadsItsRoomAgain(*first));
    EXPECT_TRUE(Plays(*first));
}

}  // namespace
