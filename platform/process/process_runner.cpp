#include "platform/process/process_runner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

std::string ErrnoText(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// How often a caller's stop check is asked while the child runs.
constexpr std::chrono::milliseconds kStopCheckPeriod {50};

enum class WaitResult { Ended, TimedOut, Stopped };

// Waits until the child has ended (leaving it a zombie, so its pid and group id cannot be
// reused yet), the deadline passes or the stop check says so.
WaitResult WaitForEnd(pid_t pid, Clock::time_point deadline, const std::function<bool()>& stopWaiting) {
    // A descriptor that becomes readable when the child ends (the system header of this C
    // library lacks C linkage for pidfd_open, so the call is made directly).
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const long longest = stopWaiting ? kStopCheckPeriod.count() : 1000;
    WaitResult result = WaitResult::Ended;
    for (;;) {
        siginfo_t info {};
        int rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (rc == 0 && info.si_pid == pid) break;
        if (rc != 0 && errno != EINTR) break;  // ECHILD: someone else reaped it; nothing to wait for
        const auto now = Clock::now();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (now >= deadline) {
            result = WaitResult::TimedOut;
            break;
        }
        if (stopWaiting && stopWaiting()) {
            result = WaitResult::Stopped;
            break;
        }
        if (pidfd >= 0) {
            pollfd p {pidfd, POLLIN, 0};
            poll(&p, 1, static_cast<int>(left.count() < longest ? left.count() : longest));
        } else {
            // Kernels without pidfd: look again every few milliseconds.
            usleep(5000);
        }
    }
    if (pidfd >= 0) close(pidfd);
    return result;
}

// Whether `change` ("NAME=value") sets the variable `name`.
bool Sets(const std::string& change, std::string_view name) {
    return change.size() > name.size() && change.compare(0, name.size(), name) == 0 && change[name.size()] == '=';
}

// The caller's environment with `changes` ("NAME=value") in place of the entries of their names.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> all;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        bool changed = false;
        for (const std::string& c : changes) changed = changed || Sets(c, name);
        if (!changed) all.emplace_back(entry);
    }
    all.insert(all.end(), changes.begin(), changes.end());
    return all;
}

void Reap(pid_t pid, ProcessOutcome& outcome) {
    int status = 0;
    pid_t rc;
    do {
        rc = waitpid(pid, &status, 0);
    } while (rc < 0 && errno == EINTR);
    if (rc != pid) return;
    if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        // An empty entry means the current folder.
        const std::string dir = end > start ? dirs.substr(start, end - start) : std::string(".");
        const std::string candidate = dir + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

ProcessOutcome RunProcess(const std::vector<std::string>& args, std::chrono::milliseconds limit,
                          const RunOptions& options) {
    ProcessOutcome outcome;
    if (args.empty() || args[0].empty()) {
        outcome.detail = "no program named";
        return outcome;
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Made before the child exists: the caller's own environment is never changed for it.
    std::vector<std::string> environment;
    std::vector<char*> envp;
    if (!options.environment.empty()) {
        environment = ChangedEnvironment(options.environment);
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Standard streams on /dev/null, every other descriptor of ours closed in the child.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A group of its own (the group id is the child's pid), default signal handling and an
    // empty signal mask whatever the caller set up.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        outcome.detail = ErrnoText(args[0].c_str(), rc);
        return outcome;
    }

    const auto deadline = Clock::now() + (limit.count() > 0 ? limit : std::chrono::milliseconds(0));
    const WaitResult waited = WaitForEnd(pid, deadline, options.stopWaiting);
    // The leader is alive or a zombie here, so its group id still names our group only.
    kill(-pid, SIGKILL);
    Reap(pid, outcome);
    if (waited != WaitResult::Ended) {
        outcome.state =
            waited == WaitResult::TimedOut ? ProcessOutcome::State::TimedOut : ProcessOutcome::State::Stopped;
        outcome.exitCode = -1;
        outcome.signal = 0;
        outcome.detail = args[0] + (waited == WaitResult::TimedOut
                                        ? ": no end within " + std::to_string(limit.count()) + " ms; killed"
                                        : ": no longer waited for; killed");
    } else if (outcome.signal != 0) {
        outcome.state = ProcessOutcome::State::Signalled;
    } else {
        outcome.state = ProcessOutcome::State::Exited;
    }
    return outcome;
}

}  // namespace platform
