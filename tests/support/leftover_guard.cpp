// The test process's leftover guard: started when the program loads, before any test makes
// anything, and never closed by the program itself: its end of the socket closes when the
// process has gone, however it goes.
#include "tests/support/leftover_guard.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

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

std::string MakeTempFolder(std::string pattern) {
    if (mkdtemp(pattern.data()) == nullptr) return {};
    Leftovers().watchFolder(pattern);
    return pattern;
}

namespace {

// Started as the program loads.
[[maybe_unused]] const LeftoverGuard& kStarted = Leftovers();

}  // namespace

}  // namespace ovtest
