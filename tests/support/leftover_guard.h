// The guard of what a test program leaves behind when it ends before its own cleanup (Ctrl+C, a
// time-out, SIGKILL, a failure on the way): the process groups it started, its frame memories in
// /dev/shm and its temporary folders. The guard (tests/support/leftover_guard.sh) is a shell
// outside the test's process tree and group; it holds one end of a socket whose other end only
// the test process holds (close-on-exec: no program that the test starts inherits it). When the
// socket closes, the test has gone, and the guard ends and removes what the test handed it and
// had not cleaned up itself. Every test program has one, started as the program loads: the
// process's own frame memories are in its care from the start, and the support code hands it
// each program, X server, media server, program folder and temporary folder as it makes them.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>

namespace ovtest {

class LeftoverGuard {
public:
    // Whether a group is ended with the programs or after them, as an X server or a media server
    // that the programs use.
    enum class Ends { WithThePrograms, AfterThePrograms };

    LeftoverGuard() = default;
    LeftoverGuard(const LeftoverGuard&) = delete;
    LeftoverGuard& operator=(const LeftoverGuard&) = delete;

    // Starts the guard `script`; false when it could not be started (the guard then takes care of
    // nothing).
    bool start(const std::string& script);

    // The folder is removed whole.
    void watchFolder(const std::string& path) { say("folder " + path); }
    // It was removed: a folder of that name later is not the test's.
    void forgetFolder(const std::string& path) { say("forget-folder " + path); }

    // The file `path`, open as `fd`, is removed while it is that file still.
    void watchFile(const std::string& path, int fd);

    // The frame memories whose names in /dev/shm begin with `start`.
    void watchMemories(const std::string& start) { say("memories " + start); }
    // The frame memories that process `pid` makes (named "<base>-<uid>-<pid>-<16 hex digits>").
    // Only while the number is that process's: the guard tells it by its start time.
    void watchMemoriesOf(pid_t pid);

    // The process group `group` (a child started in a group of its own) is ended.
    // Only while the number is that group's: the guard tells it by the start times of its leader
    // and of the members it has seen.
    void watchGroup(pid_t group, Ends ends = Ends::WithThePrograms);
    // That group has ended: its number, free again, is no longer the test's.
    void forgetGroup(pid_t group) { say("ended " + std::to_string(group)); }
    // The leader of group `group` has ended and is not reaped yet, so that the number is still
    // its group's: the group has ended when nothing of it runs, else the guard hears which of
    // its members run.
    void leaderEnded(pid_t group);

    // A program started as the leader of a group of its own: its group and its frame memories.
    void watchProgram(pid_t pid, Ends ends = Ends::WithThePrograms) {
        watchGroup(pid, ends);
        watchMemoriesOf(pid);
    }

private:
    void say(const std::string& line);

    std::mutex mutex_;
    int end_ = -1;
};

// The start time of process `pid` (field 22 of /proc/PID/stat), empty when it has gone.
std::string ProcessStart(pid_t pid);

// The test process's guard, started with the process.
LeftoverGuard& Leftovers();

// Reaps the child `pid` as waitpid does (with WNOHANG in `options`, only when it has ended),
// telling the guard first, while the number is still the child's, whether its group has ended: a
// child handed to the guard as the leader of a group of its own.
pid_t ReapChild(pid_t pid, int* status, int options = 0);

// A new temporary folder (pattern as for mkdtemp) in the guard's care; empty when it could not be
// made.
std::string MakeTempFolder(std::string pattern);

// A temporary folder of the test process for its whole run (pattern as for mkdtemp), in the
// guard's care: removed when the process that made it ends, not when a forked child of it exits;
// by the guard when the process is interrupted. Its path is empty when it could not be made.
class ProcessFolder {
public:
    explicit ProcessFolder(std::string pattern);
    ~ProcessFolder();
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;

    const std::string& path() const { return folder_; }

private:
    std::string folder_;
    pid_t maker_ = -1;
};

}  // namespace ovtest
