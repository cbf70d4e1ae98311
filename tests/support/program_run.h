// Helpers of the tests that run the built program as a user starts it: child processes with an
// environment of their own, an X server of their own (Xvfb), and its windows found by caption.
// Each child, each X server and each program folder is in the care of the test's leftover guard
// (tests/support/leftover_guard.h) as it is made: a test that is interrupted leaves none of them.
#pragma once

#include "tests/support/leftover_guard.h"
#include "tests/support/process_group.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace programrun {

// Runs args with this process's environment changed by env: "NAME=value" sets, a bare name
// unsets. The child leads a process group of its own, which the guard ends with the test, and
// its frame memories go with the test too. Returns the child's pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   posix_spawn_file_actions_t* actions = nullptr,
                   ovtest::LeftoverGuard::Ends ends = ovtest::LeftoverGuard::Ends::WithThePrograms) {
    std::vector<std::string> all = env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const std::string& mine : env) overridden = overridden || mine.rfind(key + "=", 0) == 0 || mine == key;
        if (!overridden) all.push_back(entry);
    }
    all.erase(
        std::remove_if(all.begin(), all.end(), [](const std::string& e) { return e.find('=') == std::string::npos; }),
        all.end());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : all) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return -1;
    ovtest::Leftovers().watchProgram(pid, ends);
    return pid;
}

// Waits for the child at most limit; its exit code, -2000 - n when signal n ended it, or -1000
// when it did not end (its group is then killed).
inline int WaitExit(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (ovtest::ReapChild(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2000 - WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Its group is its own (Spawn): the number is held by it until it is reaped.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    ovtest::ReapChild(pid, nullptr);
    return -1000;
}

// The standard output of a shell command.
inline std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 256> buf{};
        while (fgets(buf.data(), buf.size(), p) != nullptr) out += buf.data();
        pclose(p);
    }
    return out;
}

// A new temporary folder (pattern as for mkdtemp) holding "program", the program folder as a user
// has it (the program and its library, copied from programDir, side by side), an empty "home",
// and "lsan.supp", the leak checker's suppressions for the program: fontconfig and D-Bus, under
// the toolkit, keep blocks they never free. Empty when the folder could not be made.
inline std::filesystem::path MakeProgramRoot(std::string pattern, const std::filesystem::path& programDir) {
    namespace fs = std::filesystem;
    const fs::path root = ovtest::MakeTempFolder(std::move(pattern));
    if (root.empty()) return {};
    fs::create_directories(root / "program");
    fs::create_directories(root / "home");
    fs::copy_file(programDir / "OvelioDurozi", root / "program" / "OvelioDurozi");
    fs::copy_file(programDir / "libovdll.so", root / "program" / "libovdll.so");
    std::ofstream(root / "lsan.supp") << "leak:libfontconfig.so\nleak:libdbus-1.so\n";
    return root;
}

// The display numbers XServer draws its servers from, and one outside them that nobody serves.
constexpr int kFirstOwnDisplay = 1000;
constexpr int kLastOwnDisplay = 29999;
constexpr int kUnservedDisplay = 31999;
static_assert(kUnservedDisplay < kFirstOwnDisplay || kUnservedDisplay > kLastOwnDisplay);

// ":N" of kUnservedDisplay.
inline std::string DisplayNobodyServes() { return std::string(":").append(std::to_string(kUnservedDisplay)); }

// An X server of the test's own, ended with the object.
class XServer {
public:
    // Whether the server resets when its last client leaves, as `xvfb-run` leaves it.
    enum class Reset { Never, WhenLastClientLeaves };

    explicit XServer(Reset reset = Reset::Never) : reset_(reset) {}
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitExit(pid_, std::chrono::seconds(10));
        }
    }

    // False when none could be had. The display number is drawn at random far above the ones
    // other servers on the machine take first (they count up from 0 and from 99), so that a
    // server started or stopped beside ours never meets its sockets.
    bool start() {
        std::mt19937 draw(std::random_device{}());
        std::uniform_int_distribution<int> numbers(kFirstOwnDisplay, kLastOwnDisplay);
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (startOn(numbers(draw))) return true;
        }
        return false;
    }

    // ":N"
    const std::string& display() const { return display_; }

    // The server's process, -1 before start() succeeded.
    pid_t pid() const { return display_.empty() ? -1 : pid_; }

private:
    bool startOn(int wanted) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        // With a display given, the server writes its number on fd 3 once it listens. No reset
        // when its last client leaves, unless asked: the next program would find it restarting.
        // It listens on the abstract socket alone, which goes with it: a socket in the file
        // system would leave "/tmp/.X11-unix" behind.
        const std::string name = std::string(":").append(std::to_string(wanted));
        std::vector<std::string> args = {"/usr/bin/Xvfb", name,        "-displayfd", "3",         "-screen", "0",
                                         "1280x1024x24",  "-nolisten", "tcp",        "-nolisten", "unix"};
        if (reset_ == Reset::Never) args.push_back("-noreset");
        pid_ = Spawn(args, {}, &actions, ovtest::LeftoverGuard::Ends::AfterThePrograms);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (pid_ > 0 && poll(&p, 1, 20000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            // Taken by another server: this one ended, or is ended now.
            if (pid_ > 0) {
                kill(pid_, SIGTERM);
                WaitExit(pid_, std::chrono::seconds(10));
            }
            pid_ = -1;
            return false;
        }
        display_ = std::string(":").append(number);
        return true;
    }

    Reset reset_;
    pid_t pid_ = -1;
    std::string display_;
};

// Ids of the visible windows whose caption matches the pattern (xdotool's regular expression),
// waiting at most limit until there are count of them.
inline std::vector<unsigned long> FindWindows(const std::string& display, const std::string& pattern,
                                              std::size_t count,
                                              std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::vector<unsigned long> ids;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        ids.clear();
        std::istringstream lines(
            Capture("DISPLAY=" + display + " xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null"));
        std::string line;
        while (std::getline(lines, line))
            if (!line.empty()) ids.push_back(std::stoul(line));
        if (ids.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return ids;
}

// Whether, within limit, no visible window's caption matches the pattern any more.
inline bool WindowsGone(const std::string& display, const std::string& pattern,
                        std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (Capture("DISPLAY=" + display + " xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null")
                .empty())
            return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The caption of a window, without its line end.
inline std::string WindowName(const std::string& display, unsigned long id) {
    std::string name = Capture("DISPLAY=" + display + " xdotool getwindowname " + std::to_string(id) + " 2>/dev/null");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// The caption of a window once it reads `expected`, or the last one read after `limit` (a loaded
// machine and the sanitizers slow the program down; a caption that is right comes at once).
inline std::string WindowNameBecomes(const std::string& display, unsigned long id, const std::string& expected,
                                     std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::string name;
    for (auto i = limit / std::chrono::milliseconds(100); i > 0; --i) {
        name = WindowName(display, id);
        if (name == expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return name;
}

}  // namespace programrun
