// The built program as a user starts it: on an X server of its own (Xvfb), found by its caption
// and closed like a window manager closes a window.
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs argv with the given extra environment; returns the child's pid.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<std::string> all = env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const std::string& mine : env) overridden = overridden || mine.rfind(key + "=", 0) == 0;
        if (!overridden) all.push_back(entry);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : all) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// Waits for the child at most the given time; returns its exit code, or -1000 when it did not end.
int WaitExit(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2000 - WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1000;
}

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 256> buf{};
        while (fgets(buf.data(), buf.size(), p) != nullptr) out += buf.data();
        pclose(p);
    }
    return out;
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ov-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root / "program";
        fs::create_directories(folder);
        fs::create_directories(root / "home");
        // The program folder as a user has it: the program and its library side by side.
        fs::copy_file(fs::path(OV_PROGRAM_DIR) / "OvelioDurozi", folder / "OvelioDurozi");
        fs::copy_file(fs::path(OV_PROGRAM_DIR) / "libovdll.so", folder / "libovdll.so");
        // A room whose camera nobody serves: the start-up plays it, fails and stops the network
        // source, instead of asking for a camera in a message box.
        fs::create_directories(folder / "durozi");
        std::ofstream(folder / "durozi" / "salle.txt") << "cam1 127.0.0.1:" << ovtest::ClosedPort() << " 0 1\r\n";
        env = {"HOME=" + (root / "home").string(), "XDG_RUNTIME_DIR=" + root.string(),
               "XDG_CONFIG_HOME=" + (root / "home" / ".config").string()};
        // Under the leak checker: fontconfig and D-Bus, under the toolkit, keep blocks they never free.
        std::ofstream(root / "lsan.supp") << "leak:libfontconfig.so\nleak:libdbus-1.so\n";
        env.push_back("LSAN_OPTIONS=suppressions=" + (root / "lsan.supp").string());
    }
    void TearDown() override {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            WaitExit(xvfb, std::chrono::seconds(10));
        }
        fs::remove_all(root);
    }

    // Starts an X server of our own; false when none could be had.
    bool StartXvfb() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        xvfb = Spawn({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (xvfb > 0 && poll(&p, 1, 20000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return false;
        display = ":" + number;
        return true;
    }

    std::string Run(const std::string& what) const { return (folder / what).string(); }

    fs::path root, folder;
    std::vector<std::string> env;
    pid_t xvfb = -1;
    std::string display;
};

// Asks the window to close as a window manager does (WM_DELETE_WINDOW).
bool CloseWindow(const std::string& display, unsigned long id) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = id;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(d, id, False, NoEventMask, &ev);
    XFlush(d);
    XCloseDisplay(d);
    return sent != 0;
}

// Ids of the visible main windows, captioned "Ovelio" or "Ovelio, " and a status, waiting until
// there are count of them.
std::vector<unsigned long> FindWindows(const std::string& display, std::size_t count) {
    std::vector<unsigned long> ids;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        ids.clear();
        std::istringstream lines(Capture("DISPLAY=" + display + " xdotool search --onlyvisible --name '^Ovelio(, .*)?$' 2>/dev/null"));
        std::string line;
        while (std::getline(lines, line))
            if (!line.empty()) ids.push_back(std::stoul(line));
        if (ids.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return ids;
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

    // While it runs, a second instance ends at once with 0.
    const pid_t second = Spawn({Run("OvelioDurozi")}, runEnv);
    EXPECT_EQ(WaitExit(second, std::chrono::seconds(30)), 0);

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

TEST_F(ProgramRun, HelpEndsWithZeroBeforeTheLockIsTaken) {
    const pid_t help = Spawn({Run("OvelioDurozi"), "-h", "-m"}, env);
    EXPECT_EQ(WaitExit(help, std::chrono::seconds(30)), 0);
    EXPECT_FALSE(fs::exists(root / "Ovelio.lock"));
    EXPECT_FALSE(fs::exists(folder / "Ovelio.ini"));
}

}  // namespace
