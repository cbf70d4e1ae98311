// A shared-memory folder of the test's own: a small tmpfs mounted over /dev/shm in a private
// mount namespace, so that a test can fill it without touching the machine's own /dev/shm.
// Making one needs root (CAP_SYS_ADMIN); everything here runs in forked children, never in the
// test process itself.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace privateshm {

constexpr const char* kFolder = "/dev/shm";

// Moves the calling process into a mount namespace of its own, its mounts made private first so
// that nothing mounted there reaches the machine's, with a tmpfs of `bytes` over /dev/shm.
// False with the reason when it cannot.
inline bool Enter(std::int64_t bytes, std::string& why) {
    if (unshare(CLONE_NEWNS) != 0) {
        why = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
        return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("making the mounts private: ") + std::strerror(errno);
        return false;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=1777";
    if (mount("ov-test-shm", kFolder, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why = std::string("mounting a tmpfs over /dev/shm: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// The size of the file system of /dev/shm as this process sees it.
inline std::int64_t FolderSize() {
    struct statvfs fs {};
    if (statvfs(kFolder, &fs) != 0) return -1;
    return static_cast<std::int64_t>(fs.f_blocks) * static_cast<std::int64_t>(fs.f_frsize);
}

// Fills /dev/shm with the file "filler" until it has no room left; false unless it ended full.
// Only ever called after a check that /dev/shm is the small tmpfs of Enter (at most `limit`
// bytes), and writes no more than that.
inline bool Fill(std::int64_t limit) {
    const std::int64_t size = FolderSize();
    if (size <= 0 || size > limit) return false;
    const int fd = open("/dev/shm/filler", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    static const std::vector<char> zeros(64 * 1024, 0);
    std::int64_t written = 0;
    bool full = false;
    while (written <= limit) {
        const ssize_t n = write(fd, zeros.data(), zeros.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            full = errno == ENOSPC;
            break;
        }
        written += n;
    }
    close(fd);
    return full;
}

// The outcome of a child: empty when it ended well, else what went wrong.
inline std::string WaitChild(pid_t pid, std::chrono::seconds limit, int reportFd) {
    std::string report;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t r = 0;
    while ((r = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (r != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        report = "it did not end within " + std::to_string(limit.count()) + " s; ";
    }
    if (reportFd >= 0) {
        char buffer[512];
        for (ssize_t n; (n = read(reportFd, buffer, sizeof buffer)) > 0;)
            report.append(buffer, static_cast<std::size_t>(n));
        close(reportFd);
    }
    if (WIFSIGNALED(status)) report += std::string("killed by ") + strsignal(WTERMSIG(status));
    return report;
}

// Runs `body` in a forked child and waits at most `limit` for it. Empty when body returned
// nothing; else body's complaint, or what stopped the child (a signal such as SIGBUS, or the
// time limit: the child is then killed).
inline std::string RunInChild(const std::function<std::string()>& body,
                              std::chrono::seconds limit = std::chrono::seconds(120)) {
    int report[2];
    if (pipe(report) != 0) return "pipe";
    const pid_t child = fork();
    if (child < 0) return "fork";
    if (child == 0) {
        close(report[0]);
        const std::string result = body();
        if (write(report[1], result.data(), result.size()) < 0) _exit(3);
        _exit(0);
    }
    close(report[1]);
    return WaitChild(child, limit, report[0]);
}

// RunInChild inside a namespace of its own with a tmpfs of `bytes` over /dev/shm. `skipped`
// gets the reason when the namespace could not be made.
inline std::string RunInside(std::int64_t bytes, const std::function<std::string()>& body, std::string& skipped) {
    const std::string result = RunInChild([&] {
        std::string why;
        return Enter(bytes, why) ? body() : "skip:" + why;
    });
    if (result.rfind("skip:", 0) == 0) {
        skipped = result.substr(5);
        return {};
    }
    return result;
}

// Why no namespace with a tmpfs of its own can be made here; empty when one can.
inline std::string Unavailable() {
    if (geteuid() != 0) return "a mount namespace and a tmpfs of the test's own need root";
    std::string skipped;
    const auto nothing = [] { return std::string(); };
    const std::string failure = RunInside(1 << 20, nothing, skipped);
    return skipped.empty() ? failure : skipped;
}

// Fills the /dev/shm that the process pid sees (a process of the tests' own, inside a namespace
// made by Enter), from a child that joins its mount namespace; empty when it ended full.
inline std::string FillFolderOf(pid_t pid, std::int64_t limit) {
    const std::string ns = "/proc/" + std::to_string(pid) + "/ns/mnt";
    return RunInChild([&] {
        const int fd = open(ns.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || setns(fd, CLONE_NEWNS) != 0) return "joining " + ns + ": " + std::strerror(errno);
        if (!Fill(limit)) return std::string("/dev/shm there is not the test's small tmpfs, or it did not fill");
        return std::string();
    });
}

}  // namespace privateshm
