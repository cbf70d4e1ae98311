// The test process's leftover guard: started when the program loads, before any test makes
// anything, and never closed by the program itself: its end of the socket closes when the
// process has gone, however it goes.
#include "tests/support/leftover_guard.h"

#include "tests/support/process_group.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace ovtest {

bool LeftoverGuard::start(const std::string& script) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A group of its own: a Ctrl+C at the terminal, or a kill of the test's group, misses it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    const char* argv[] = {"/bin/bash", script.c_str(), nullptr};
    char* const envp[] = {const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), nullptr};
    pid_t shell = -1;
    const int failed = posix_spawn(&shell, argv[0], &actions, &attributes, const_cast<char* const*>(argv), envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        return false;
    }
    // The shell ends once it has started the watcher in the background.
    int status = 0;
    while (waitpid(shell, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        close(ends[0]);
        return false;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    end_ = ends[0];
    return true;
}

std::string ProcessStart(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return {};
    // After the name in parentheses (which may hold ") "): state, parent, group, ...; the start
    // time is the 19th word.
    const std::size_t close = line.rfind(") ");
    if (close == std::string::npos) return {};
    std::istringstream words(line.substr(close + 2));
    std::string word;
    for (int i = 0; i < 20 && words >> word; ++i) {
        if (i == 19) return word;
    }
    return {};
}

void LeftoverGuard::watchMemoriesOf(pid_t pid) {
    const std::string start = ProcessStart(pid);
    std::string line = "memories-of " + std::to_string(pid);
    if (!start.empty()) line.append(" ").append(start);
    say(line);
}

void LeftoverGuard::watchGroup(pid_t group, Ends ends) {
    const std::string start = ProcessStart(group);
    std::string line = std::string(ends == Ends::WithThePrograms ? "group " : "server ") + std::to_string(group);
    if (!start.empty()) line.append(" ").append(start);
    say(line);
}

void LeftoverGuard::watchFile(const std::string& path, int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return;
    say("file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + " " + path);
}

void LeftoverGuard::leaderEnded(pid_t group) {
    std::string members;
    for (const pid_t pid : RunningInGroup(group)) {
        const std::string start = ProcessStart(pid);
        if (!start.empty()) members.append(" ").append(std::to_string(pid)).append(":").append(start);
    }
    say(std::string(members.empty() ? "ended " : "members ").append(std::to_string(group)).append(members));
}

void LeftoverGuard::say(const std::string& line) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (end_ < 0) return;
    const std::string whole = line + "\n";
    std::size_t sent = 0;
    while (sent < whole.size()) {
        const ssize_t n = send(end_, whole.data() + sent, whole.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

LeftoverGuard& Leftovers() {
    // Never destroyed: a static destructor would close the socket before the process has ended.
    static LeftoverGuard* const guard = [] {
        auto* made = new LeftoverGuard;
        if (made->start(OV_LEFTOVER_GUARD_SCRIPT)) made->watchMemoriesOf(getpid());
        return made;
    }();
    return *guard;
}

pid_t ReapChild(pid_t pid, int* status, int options) {
    siginfo_t info{};
    // WNOWAIT: it stays a zombie, holding its number, while the guard is told.
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (options & WNOHANG)) != 0) {
        if (errno != EINTR) return -1;
    }
    if (info.si_pid != pid) return 0;
    Leftovers().leaderEnded(pid);
    pid_t reaped;
    while ((reaped = waitpid(pid, status, 0)) < 0 && errno == EINTR) {
    }
    return reaped;
}

std::string MakeTempFolder(std::string pattern) {
    if (mkdtemp(pattern.data()) == nullptr) return {};
    Leftovers().watchFolder(pattern);
    return pattern;
}

ProcessFolder::ProcessFolder(std::string pattern) : folder_(MakeTempFolder(std::move(pattern))), maker_(getpid()) {}

ProcessFolder::~ProcessFolder() {
    if (folder_.empty() || getpid() != maker_) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    Leftovers().forgetFolder(folder_);
}

namespace {

// Started as the program loads.
[[maybe_unused]] const LeftoverGuard& kStarted = Leftovers();

// The test process's temporary folder, made as the program loads: TMPDIR and TEST_TMPDIR (where
// GoogleTest puts the output it captures) name it, so that what the process and the programs it
// starts put there (captured output, the converter's run folders) lies in the guard's care. Made
// below the TMPDIR given, else below /tmp; a TEST_TMPDIR given is kept. Removed when the program
// ends, by the guard when it is interrupted.
class OwnTempFolder {
public:
    OwnTempFolder() : folder_(Pattern()) {
        if (folder_.path().empty()) return;
        setenv("TMPDIR", folder_.path().c_str(), 1);
        const char* test = std::getenv("TEST_TMPDIR");
        if (test == nullptr || test[0] == '\0') setenv("TEST_TMPDIR", folder_.path().c_str(), 1);
    }

private:
    static std::string Pattern() {
        const char* given = std::getenv("TMPDIR");
        std::string base = given != nullptr && given[0] == '/' ? given : "/tmp";
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        return base + "/ov-test-XXXXXX";
    }

    ProcessFolder folder_;
};

const OwnTempFolder tempFolder;

}  // namespace

}  // namespace ovtest

// GoogleTest captures output (CaptureStderr) in a file that it makes with mkstemp under /tmp,
// whatever TMPDIR and TEST_TMPDIR say, and removes when the capture ends: not when the test is
// interrupted during it. The test program's mkstemp hands each such file to the guard.
extern "C" int mkstemp(char* name) {
    const int fd = mkostemp(name, 0);
    static constexpr char kCaptured[] = "/tmp/gtest_captured_stream.";
    if (fd >= 0 && std::strncmp(name, kCaptured, sizeof kCaptured - 1) == 0) ovtest::Leftovers().watchFile(name, fd);
    return fd;
}
