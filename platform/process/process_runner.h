// Runs an outside program to its end, bounded in time: started from an argument vector (no
// shell), without a window of its own and without our open files, its standard streams on
// /dev/null, in a process group of its own so that everything it starts ends with it, also when
// the caller itself is killed.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ProcessOutcome {
    enum class State {
        NotStarted,  // the program could not be started (not found, not executable, ...)
        Exited,      // it ended by itself; exitCode holds its status
        Signalled,   // it was ended by a signal it did not expect from us; signal holds it
        TimedOut,    // the time limit ran out; its whole process group was killed
        Stopped      // the caller stopped waiting before its end; its whole process group was killed
    };
    State state = State::NotStarted;
    int exitCode = -1;
    int signal = 0;
    std::string detail;  // for the developer: why it did not start or did not end in time

    bool started() const { return state != State::NotStarted; }
    bool finishedInTime() const { return state == State::Exited || state == State::Signalled; }
};

// What a run takes besides its arguments and time limit.
struct RunOptions {
    // Variables given to the program alone, each "NAME=value", in place of the caller's of that
    // name. The caller's environment is only read, never changed: other threads may read it.
    std::vector<std::string> environment;
    // Asked about every 50 ms while the program runs, on the calling thread; true stops the
    // wait as the time limit does (the program's group is killed; state Stopped).
    std::function<bool()> stopWaiting;
};

// Starts args[0] (looked up in PATH when it holds no '/') with args as its argument vector and
// waits for it at most `limit`. On the limit the process group is killed and reaped, so nothing
// of the run outlives the call; members of the group left behind by a program that ended are
// killed too, and so is the whole group when the calling process dies during the run (a small
// supervising process of ours, its parent, watches for that). The caller's environment, changed
// by options.environment, and current folder are inherited.
ProcessOutcome RunProcess(const std::vector<std::string>& args, std::chrono::milliseconds limit,
                          const RunOptions& options = {});

// Path of the first executable file named `name` in PATH (or `name` itself when it holds a
// '/' and is executable); empty when there is none.
std::string FindProgram(const std::string& name);

}  // namespace platform
