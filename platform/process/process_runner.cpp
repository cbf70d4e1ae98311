#include "platform/process/process_runner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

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

// Waits for a child of ours to end; its wait status, or -1 when it was not ours to wait for.
int Reap(pid_t pid) {
    int status = 0;
    pid_t rc;
    do {
        rc = waitpid(pid, &status, 0);
    } while (rc < 0 && errno == EINTR);
    return rc == pid ? status : -1;
}

void TakeStatus(int status, ProcessOutcome& outcome) {
    if (status < 0) return;
    if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
}

// ---- The supervising step.
//
// The program does not run as our child but as the child of a small forked step of ours that
// watches both ends: it makes the program the leader of a group of its own, tells us whether it
// started and how it ended, and kills the program's whole group when the program ends (what it
// left behind), when we ask (time limit, stop) and when we are gone. "Gone" is the end of file
// on a socket whose other end only we hold, so it holds however we end, SIGKILL included, and
// whichever of our threads started the run (a parent-death signal follows the thread, and would
// kill the step before it could end the group).
//
// Between the fork and the program's exec only async-signal-safe calls are made: everything the
// step needs is made before the fork.

// What the step sends us, in this order: Started or NotStarted, then Ended.
struct Report {
    int kind;
    int value;  // NotStarted: the exec error; Ended: the program's wait status
};
constexpr int kStarted = 1;
constexpr int kNotStarted = 2;
constexpr int kEnded = 3;

// The step's end of the socket, once it has set up its descriptors.
constexpr int kStepSocket = 3;

struct Launch {
    std::vector<const char*> candidates;  // paths to try, in order, as posix_spawnp would
    char* const* argv;
    char* const* envp;
};

// The paths an exec of `name` tries: `name` itself when it holds a '/', else name in each folder
// of the caller's PATH (an empty entry is the current folder).
std::vector<std::string> ExecCandidates(const std::string& name) {
    if (name.find('/') != std::string::npos) return {name};
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::vector<std::string> candidates;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        candidates.push_back(end > start ? dirs.substr(start, end - start) + "/" + name : name);
        start = end + 1;
    }
    return candidates;
}

void Send(int fd, int kind, int value) {
    const Report report{kind, value};
    ssize_t n;
    do {
        n = send(fd, &report, sizeof report, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
}

bool Receive(int fd, Report& report, int flags) {
    ssize_t n;
    do {
        n = recv(fd, &report, sizeof report, MSG_WAITALL | flags);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof report);
}

// In the program's process: its streams on /dev/null (the step's already are), nothing else of
// ours open but the exec error pipe, then the exec.
[[noreturn]] void ExecProgram(const Launch& launch, int errorPipe) {
    setpgid(0, 0);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    if (errorPipe != 3) {
        dup3(errorPipe, 3, O_CLOEXEC);
    }
    closefrom(4);
    // As posix_spawnp: a candidate that is missing or denied passes to the next, any other
    // failure ends the search; denied when one was denied and none ran.
    int error = ENOENT;
    bool denied = false;
    std::size_t tried = 0;
    for (; tried < launch.candidates.size(); ++tried) {
        execve(launch.candidates[tried], launch.argv, launch.envp);
        error = errno;
        denied = denied || error == EACCES;
        const bool next = error == EACCES || error == ENOENT || error == ENOTDIR || error == ESTALE ||
                          error == ENODEV || error == ETIMEDOUT;
        if (!next) break;
    }
    if (tried == launch.candidates.size() && denied) error = EACCES;
    ssize_t ignored = write(3, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

[[noreturn]] void Supervise(const Launch& launch, int socketEnd) {
    // A group of its own: a terminal's signals to the caller's group do not end it before the
    // program's group.
    setpgid(0, 0);
    // Default handling of every signal but SIGPIPE, then nothing blocked (the caller blocked all
    // around the fork, so none of its handlers ran here).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) {
        if (s != SIGKILL && s != SIGSTOP) sigaction(s, &dfl, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Standard streams on /dev/null, the socket on kStepSocket, every other descriptor closed:
    // none of the caller's (its end of the socket above all) stays open here.
    const int moved = fcntl(socketEnd, F_DUPFD_CLOEXEC, 10);
    if (moved < 0) _exit(127);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) _exit(127);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    dup3(moved, kStepSocket, O_CLOEXEC);
    closefrom(kStepSocket + 1);

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        Send(kStepSocket, kNotStarted, errno);
        _exit(0);
    }
    const pid_t child = fork();
    if (child < 0) {
        Send(kStepSocket, kNotStarted, errno);
        _exit(0);
    }
    if (child == 0) {
        close(errorPipe[0]);
        ExecProgram(launch, errorPipe[1]);
    }
    // Here too, so that the group exists before we might kill it.
    setpgid(child, 0);
    close(errorPipe[1]);
    int execError = 0;
    ssize_t n;
    do {
        n = read(errorPipe[0], &execError, sizeof execError);
    } while (n < 0 && errno == EINTR);
    close(errorPipe[0]);
    if (n == static_cast<ssize_t>(sizeof execError)) {
        Reap(child);
        Send(kStepSocket, kNotStarted, execError);
        _exit(0);
    }
    Send(kStepSocket, kStarted, 0);

    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    for (;;) {
        // Ended: it stays a zombie until reaped below, so its group id still names its group.
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child)
            break;
        pollfd watched[2] = {{kStepSocket, POLLIN, 0}, {pidfd, POLLIN, 0}};
        const int ready = poll(watched, pidfd >= 0 ? 2 : 1, pidfd >= 0 ? -1 : 10);
        if (ready > 0 && watched[0].revents != 0) {
            // Asked to end, or the caller is gone.
            kill(-child, SIGKILL);
            Reap(child);
            _exit(0);
        }
    }
    // What the program left behind in its group goes with it.
    kill(-child, SIGKILL);
    Send(kStepSocket, kEnded, Reap(child));
    _exit(0);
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

    const std::vector<std::string> candidates = ExecCandidates(args[0]);
    Launch launch{{}, argv.data(), envp.empty() ? environ : envp.data()};
    for (const auto& c : candidates) launch.candidates.push_back(c.c_str());

    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        outcome.detail = ErrnoText("socketpair", errno);
        return outcome;
    }
    // No handler of ours may run in the step before it has set its own.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t step = fork();
    if (step == 0) {
        Supervise(launch, sockets[1]);
    }
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    close(sockets[1]);
    const int socket = sockets[0];
    if (step < 0) {
        close(socket);
        outcome.detail = ErrnoText("fork", forkError);
        return outcome;
    }

    Report report{};
    if (!Receive(socket, report, 0) || report.kind != kStarted) {
        Reap(step);
        close(socket);
        outcome.detail = report.kind == kNotStarted ? ErrnoText(args[0].c_str(), report.value)
                                                    : args[0] + ": the supervising step ended before the start";
        return outcome;
    }

    const auto deadline = Clock::now() + (limit.count() > 0 ? limit : std::chrono::milliseconds(0));
    const WaitResult waited = WaitForEnd(step, deadline, options.stopWaiting);
    if (waited != WaitResult::Ended) {
        // The step kills the program's whole group, reaps the program and ends.
        const char stop = 0;
        ssize_t sent;
        do {
            sent = send(socket, &stop, 1, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
    }
    const int stepStatus = Reap(step);
    const bool reported = waited == WaitResult::Ended && Receive(socket, report, MSG_DONTWAIT) && report.kind == kEnded;
    close(socket);
    if (waited != WaitResult::Ended) {
        outcome.state =
            waited == WaitResult::TimedOut ? ProcessOutcome::State::TimedOut : ProcessOutcome::State::Stopped;
        outcome.detail = args[0] + (waited == WaitResult::TimedOut
                                        ? ": no end within " + std::to_string(limit.count()) + " ms; killed"
                                        : ": no longer waited for; killed");
        return outcome;
    }
    // Without a report the step itself was ended from outside: its end stands for the program's.
    TakeStatus(reported ? report.value : stepStatus, outcome);
    outcome.state = outcome.signal != 0 ? ProcessOutcome::State::Signalled : ProcessOutcome::State::Exited;
    return outcome;
}

}  // namespace platform
