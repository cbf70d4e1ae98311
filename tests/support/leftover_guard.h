// A guard for what a test leaves behind when it is killed before its own cleanup (Ctrl+C, a
// time-out, SIGKILL): the process groups it started, its X server, its frame memories in
// /dev/shm and its temporary folder. The guard is a shell that does not belong to the test: it
// runs in a process group of its own (a Ctrl+C at the terminal does not reach it, nor does a
// kill of the test's group), and its parent ends at once, so that a kill of the test's process
// tree does not reach it either. It holds one end of a socket whose other end only the test holds
// (close-on-exec: none of the test's children inherits it). It reads what it is to watch from
// there; when the socket closes without "done", the test has died, and the guard ends the process
// groups (SIGTERM, SIGKILL after ten seconds), then the X server (it listens on the abstract
// socket alone, which goes with it), removes the frame memories and the folder. After "done" it
// ends doing nothing: the test cleaned up itself.
#pragma once

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <string>

namespace ovtest {

class LeftoverGuard {
public:
    LeftoverGuard() = default;
    LeftoverGuard(const LeftoverGuard&) = delete;
    LeftoverGuard& operator=(const LeftoverGuard&) = delete;
    ~LeftoverGuard() { release(); }

    // Starts the guard of the folder `root` (removed whole) and of the frame memories whose base
    // name is `memoryBase` (/dev/shm/<memoryBase>-*). False when it could not be started.
    bool start(const std::string& root, const std::string& memoryBase) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        const std::string memories = "/dev/shm/" + memoryBase + "-";
        const char* argv[] = {"/bin/bash", "-c", kScript, "leftover-guard", root.c_str(), memories.c_str(), nullptr};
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
        // The shell ends once it has started the guard in the background.
        int status = 0;
        while (waitpid(shell, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            close(ends[0]);
            return false;
        }
        end_ = ends[0];
        return true;
    }

    // The process group `group` (a child started in a group of its own) is ended with the test.
    void watchGroup(pid_t group) { say("group " + std::to_string(group)); }

    // That group has ended: its number, free again, is no longer the test's.
    void forgetGroup(pid_t group) { say("ended " + std::to_string(group)); }

    // The X server `pid` is ended with the test.
    void watchXServer(pid_t pid) { say("xserver " + std::to_string(pid)); }

    // The test has cleaned up itself: the guard ends and touches nothing.
    void release() {
        if (end_ < 0) return;
        say("done");
        close(end_);
        end_ = -1;
    }

private:
    void say(const std::string& line) {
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

    // $1: the folder; $2: the frame memories' path prefix; fd 3: the test's socket.
    static constexpr const char* kScript = R"GUARD(
trap '' INT HUP PIPE
root=$1 memories=$2
# Whether a process of these still runs: each a pid, or "-" and a process group (a zombie has
# ended; nobody may reap the test's orphans soon).
running() {
  local f line fields
  for f in /proc/[0-9]*/stat; do
    read -r line <"$f" 2>/dev/null || continue
    # After the name in parentheses: state, parent, group (numbers and a letter, split as words).
    fields=(${line##*) })
    [ "${fields[0]}" = Z ] && continue
    for g in "$@"; do
      case $g in
        -*) [ "${fields[2]}" = "${g#-}" ] && return 0 ;;
        *) [ "${f#/proc/}" = "$g/stat" ] && return 0 ;;
      esac
    done
  done
  return 1
}
# Ends these (pids, or "-" and a group): SIGTERM, then SIGKILL after ten seconds.
end_them() {
  [ $# -gt 0 ] || return 0
  kill -TERM -- "$@" 2>/dev/null
  for _ in $(seq 100); do
    running "$@" || return 0
    sleep 0.1
  done
  kill -KILL -- "$@" 2>/dev/null
  for _ in $(seq 50); do
    running "$@" || return 0
    sleep 0.1
  done
}
(
  groups=() xserver=""
  while read -r what a b; do
    case $what in
      group) groups+=("-$a") ;;
      ended) for i in "${!groups[@]}"; do [ "${groups[i]}" = "-$a" ] && unset "groups[i]"; done ;;
      xserver) xserver=$a ;;
      done) exit 0 ;;
    esac
  done
  end_them "${groups[@]}"
  [ -n "$xserver" ] && end_them "$xserver"
  rm -f -- "$memories"*
  rm -rf -- "$root"
) <&3 3<&- &
)GUARD";

    int end_ = -1;
};

}  // namespace ovtest
