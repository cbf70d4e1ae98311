// The built program as a user starts it: on an X server of its own (Xvfb), found by its caption
// and closed like a window manager closes a window.
#include "tests/support/closed_port.h"
#include "tests/support/program_run.h"
#include "tests/support/remote_client.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "tests/support/close_window.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using programrun::CloseWindow;
using programrun::Spawn;
using programrun::WaitExit;

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        root = programrun::MakeProgramRoot("/tmp/ov-run-XXXXXX", OV_PROGRAM_DIR);
        ASSERT_FALSE(root.empty());
        folder = root / "program";
        // A room whose camera nobody serves: the start-up plays it, fails and stops the network
        // source, instead of asking for a camera in a message box.
        fs::create_directories(folder / "durozi");
        std::ofstream(folder / "durozi" / "salle.txt") << "cam1 127.0.0.1:" << ovtest::ClosedPort() << " 0 1\r\n";
        env = {"HOME=" + (root / "home").string(), "XDG_RUNTIME_DIR=" + root.string(),
               "XDG_CONFIG_HOME=" + (root / "home" / ".config").string(),
               "LSAN_OPTIONS=suppressions=" + (root / "lsan.supp").string()};
    }
    void TearDown() override {
        if (!root.empty()) fs::remove_all(root);
    }

    // Starts an X server of our own; false when none could be had.
    bool StartXvfb() {
        if (!xserver.start()) return false;
        display = xserver.display();
        return true;
    }

    std::string Run(const std::string& what) const { return (folder / what).string(); }

    fs::path root, folder;
    std::vector<std::string> env;
    programrun::XServer xserver;
    std::string display;
};

// Ids of the visible main windows, captioned "Ovelio" or "Ovelio, " and a status, waiting until
// there are count of them.
std::vector<unsigned long> FindWindows(const std::string& display, std::size_t count) {
    return programrun::FindWindows(display, "^Ovelio(, .*)?$", count);
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program to its end with its standard output and error in files; its exit code.
int RunToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& out,
             const fs::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = Spawn(args, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid <= 0) return -3000;
    return WaitExit(pid, std::chrono::seconds(30));
}

TEST_F(ProgramRun, StartsShowsOvelioAndEndsWithOneWhenClosed) {
    ASSERT_TRUE(StartXvfb());
    std::vector<std::string> runEnv = env;
    runEnv.push_back("DISPLAY=" + display);
    runEnv.push_back("QT_QPA_PLATFORM=xcb");
    const pid_t program = Spawn({Run("OvelioDurozi")}, runEnv);
    ASSERT_GT(program, 0);

    // The main window appears after the one-second splash.
    const std::vector<unsigned long> first = FindWindows(display, 1);
    ASSERT_EQ(first.size(), 1u) << "no window captioned Ovelio";

    // While it runs, a second instance ends at once with 0, and says why no window came.
    EXPECT_EQ(RunToEnd({Run("OvelioDurozi")}, runEnv, root / "out.txt", root / "err.txt"), 0);
    EXPECT_EQ(ReadFile(root / "err.txt"),
              "OvelioDurozi: Ovelio is running already; -m starts a second one beside it\n");
    EXPECT_EQ(ReadFile(root / "out.txt"), "");

    ASSERT_TRUE(CloseWindow(display, first[0]));
    EXPECT_EQ(WaitExit(program, std::chrono::seconds(60)), 1);
    // The settings were written beside the program; the first launch made the image folder.
    EXPECT_TRUE(fs::exists(folder / "Ovelio.ini"));
    EXPECT_TRUE(fs::is_directory(root / "home" / "Ovelio"));
}

TEST_F(ProgramRun, SecondInstanceRunsWithMinusMOrAnExistingFile) {
    ASSERT_TRUE(StartXvfb());
    std::vector<std::string> runEnv = env;
    runEnv.push_back("DISPLAY=" + display);
    runEnv.push_back("QT_QPA_PLATFORM=xcb");
    const std::string picture = (root / "mes photos" / "tableau 1.jpg").string();
    fs::create_directories(root / "mes photos");
    std::ofstream(picture) << "not opened";

    const pid_t first = Spawn({Run("OvelioDurozi")}, runEnv);
    ASSERT_EQ(FindWindows(display, 1).size(), 1u);
    const pid_t withM = Spawn({Run("OvelioDurozi"), "-m"}, runEnv);
    ASSERT_EQ(FindWindows(display, 2).size(), 2u);
    const pid_t withFile = Spawn({Run("OvelioDurozi"), picture}, runEnv);
    const std::vector<unsigned long> windows = FindWindows(display, 3);
    ASSERT_EQ(windows.size(), 3u);

    for (unsigned long w : windows) EXPECT_TRUE(CloseWindow(display, w));
    for (pid_t p : {first, withM, withFile}) EXPECT_EQ(WaitExit(p, std::chrono::seconds(60)), 1);
}

TEST_F(ProgramRun, TerminationSignalsRunTheOrderedShutdownAndKeepTheSettings) {
    ASSERT_TRUE(StartXvfb());
    std::vector<std::string> runEnv = env;
    runEnv.push_back("DISPLAY=" + display);
    runEnv.push_back("QT_QPA_PLATFORM=xcb");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove(folder / "Ovelio.ini");
        const pid_t program = Spawn({Run("OvelioDurozi")}, runEnv);
        ASSERT_GT(program, 0);
        // Running, its lock taken: the previous run released it.
        ASSERT_EQ(FindWindows(display, 1).size(), 1u);
        ASSERT_EQ(kill(program, signal), 0);
        EXPECT_EQ(WaitExit(program, std::chrono::seconds(60)), 1);
        // Both writes of the shutdown ran: the run's settings are kept, and the next start is
        // no first launch.
        const std::string ini = ReadFile(folder / "Ovelio.ini");
        EXPECT_NE(ini.find("[Premier lancement]\r\nvaleur=0\r\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("[Fenetre]\r\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("[Demarrage]\r\n"), std::string::npos) << ini;
    }
}

TEST_F(ProgramRun, WithoutAGraphicalDisplayItSaysSoAndEndsWithTheErrorCode) {
    const std::string nobody = programrun::DisplayNobodyServes();
    ASSERT_FALSE(fs::exists(std::string("/tmp/.X11-unix/X").append(nobody.substr(1))));
    struct {
        const char* name;
        std::vector<std::string> display;
        std::string detail;
    } const cases[] = {
        {"no DISPLAY", {"DISPLAY"}, "DISPLAY is not set"},
        {"a DISPLAY nobody serves",
         {std::string("DISPLAY=").append(nobody)},
         std::string("\"").append(nobody).append("\" cannot be opened")},
        {"the X platform asked for", {"DISPLAY", "QT_QPA_PLATFORM=xcb"}, "DISPLAY is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> runEnv = env;
        runEnv.insert(runEnv.end(), {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"});
        // A value given after a bare name sets the variable.
        runEnv.insert(runEnv.end(), c.display.begin(), c.display.end());
        const int code = RunToEnd({Run("OvelioDurozi")}, runEnv, root / "out.txt", root / "err.txt");
        EXPECT_EQ(code, 255) << "-2000 - n: ended by signal n";
        const std::string err = ReadFile(root / "err.txt");
        EXPECT_NE(err.find("no graphical display was found"), std::string::npos) << err;
        EXPECT_NE(err.find(c.detail), std::string::npos) << err;
        EXPECT_NE(err.find("xvfb-run"), std::string::npos) << err;
        EXPECT_EQ(err.find("einstall"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(folder / "Ovelio.ini"));
    }
}

TEST_F(ProgramRun, HelpPrintsTheUsageOnTheStandardOutputAndEnds) {
    std::vector<std::string> runEnv = env;
    runEnv.push_back("DISPLAY");  // "-h" needs no display
    EXPECT_EQ(RunToEnd({Run("OvelioDurozi"), "-h"}, runEnv, root / "out.txt", root / "err.txt"), 0);
    const std::string out = ReadFile(root / "out.txt");
    for (const char* word :
         {"Usage: OvelioDurozi", "-zmq", "-z PORT", "-m ", "-h ", "every network interface", "start programs"})
        EXPECT_NE(out.find(word), std::string::npos) << word << " missing in:\n" << out;
    EXPECT_EQ(ReadFile(root / "err.txt"), "");
}

TEST_F(ProgramRun, HelpEndsWithZeroBeforeTheLockIsTaken) {
    const pid_t help = Spawn({Run("OvelioDurozi"), "-h", "-m"}, env);
    EXPECT_EQ(WaitExit(help, std::chrono::seconds(30)), 0);
    EXPECT_FALSE(fs::exists(root / "Ovelio.lock"));
    EXPECT_FALSE(fs::exists(folder / "Ovelio.ini"));
}

// Busy loops of the test's own, one a processor, each ending by itself within a minute and a
// half, or at once when the test ends first: a loaded machine stretches the moments between the
// steps of a start. Ended with the object.
class BusyLoops {
public:
    BusyLoops() {
        const pid_t parent = getpid();
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
            const pid_t child = fork();
            if (child == 0) {
                // Killed with the thread that made it, even when the test is killed.
                if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(0);
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
                while (std::chrono::steady_clock::now() < end) {
                }
                _exit(0);
            }
            if (child > 0) children_.push_back(child);
        }
    }
    ~BusyLoops() {
        for (const pid_t child : children_) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<pid_t> children_;
};

// Starts the program from its folder under root on a fresh X server that resets when its last
// client leaves, with no other client on that server, waits until the program answers a remote
// request (it answers once its main window is shown), then ends it. Empty when all went so; else
// what went wrong and what the program said.
std::string StartOnAResettingServer(const fs::path& root) {
    programrun::XServer xserver(programrun::XServer::Reset::WhenLastClientLeaves);
    if (!xserver.start()) return "no X server could be had";
    const std::string port = std::to_string(ovtest::ClosedPort());
    const fs::path errors = root / "errors.txt";
    const std::vector<std::string> env = {"HOME=" + (root / "home").string(),
                                          "XDG_RUNTIME_DIR=" + root.string(),
                                          "XDG_CONFIG_HOME=" + (root / "home" / ".config").string(),
                                          "LSAN_OPTIONS=suppressions=" + (root / "lsan.supp").string(),
                                          "DISPLAY=" + xserver.display(),
                                          "QT_QPA_PLATFORM=xcb",
                                          "OV_REMOTE_INTERFACE=127.0.0.1"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t program = Spawn({(root / "program" / "OvelioDurozi").string(), "-z", port}, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (program <= 0) return "the program could not be started";

    ovtest::RemoteClient remote("tcp://127.0.0.1:" + port);
    std::string ended;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        int status = 0;
        if (ovtest::ReapChild(program, &status, WNOHANG) == program) {
            ended = WIFSIGNALED(status) ? std::string("it was killed by ") + strsignal(WTERMSIG(status))
                                        : "it ended with " + std::to_string(WEXITSTATUS(status));
            break;
        }
        if (std::chrono::steady_clock::now() > end) {
            WaitExit(program, std::chrono::seconds(0));
            ended = "it did not answer within a minute";
            break;
        }
        const std::optional<std::string> reply = remote.ask("status", std::chrono::milliseconds(500));
        if (reply && reply->rfind("modeSource ", 0) == 0) {
            kill(program, SIGTERM);
            const int code = WaitExit(program, std::chrono::seconds(60));
            if (code == 1) return {};
            ended = "it answered, then SIGTERM ended it with " + std::to_string(code);
            break;
        }
    }
    return ended + "; it said:\n" + ReadFile(errors);
}

// As under `xvfb-run -a`: the server resets when the program's display check leaves it, unless
// the program holds a connection until its toolkit has its own. Repeated starts, four at a time,
// on a loaded machine.
TEST(ProgramRunResettingServer, EveryStartReachesItsMainWindow) {
    constexpr int kSlots = 4;
    constexpr int kStartsPerSlot = 5;
    std::vector<fs::path> roots;
    for (int i = 0; i < kSlots; ++i) {
        roots.push_back(programrun::MakeProgramRoot("/tmp/ov-reset-XXXXXX", OV_PROGRAM_DIR));
        ASSERT_FALSE(roots.back().empty());
        // A room whose camera nobody serves: no message box asks for a camera.
        fs::create_directories(roots.back() / "program" / "durozi");
        std::ofstream(roots.back() / "program" / "durozi" / "salle.txt")
            << "cam1 127.0.0.1:" << ovtest::ClosedPort() << " 0 1\r\n";
    }
    std::vector<std::vector<std::string>> failures(kSlots);
    {
        const BusyLoops load;
        std::vector<std::thread> slots;
        for (int i = 0; i < kSlots; ++i) {
            slots.emplace_back([&, i] {
                for (int n = 0; n < kStartsPerSlot; ++n) {
                    const std::string failed = StartOnAResettingServer(roots[static_cast<std::size_t>(i)]);
                    if (!failed.empty()) failures[static_cast<std::size_t>(i)].push_back(failed);
                }
            });
        }
        for (std::thread& slot : slots) slot.join();
    }
    for (const fs::path& root : roots) fs::remove_all(root);
    std::size_t failed = 0;
    for (const auto& slot : failures) {
        failed += slot.size();
        for (const std::string& f : slot) ADD_FAILURE() << f;
    }
    EXPECT_EQ(failed, 0u) << "of " << kSlots * kStartsPerSlot << " starts";
}

}  // namespace
