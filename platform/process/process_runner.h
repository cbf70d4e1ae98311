// Runs an outside program to its end, bounded in time: started from an argument vector (no
// shell), without a window of its own and without our open files, its standard streams on
// /dev/null, in a process group of its own so that everything it starts ends with it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace platform {

struct ProcessOutcome {
    enum class State {
        NotStarted,  // the program could not be started (not found, not executable, ...)
        Exited,      // it ended by itself; exitCode holds its status
        Signalled,   // it was ended by a signal it did not expect from us; signal holds it
        TimedOut     // the time limit ran out; its whole process group was killed
    };
    State state = State::NotStarted;
    int exitCode = -1;
    int signal = 0;
    std::string detail;  // for the developer: why it did not start or did not end in time

    bool started() const { return state != State::NotStarted; }
    bool finishedInTime() const { return state == State::Exited || state == State::Signalled; }
};

// Starts args[0] (looked up in PATH when it holds no '/') with args as its argument vector and
// waits for it at most `limit`. On the limit the process group is killed and reaped, so nothing
// of the run outlives the call; members of the group left behind by a program that ended are
// killed too. The caller's environment and current folder are inherited.
ProcessOutcome RunProcess(const std::vector<std::string>& args, std::chrono::milliseconds limit);

// Path of the first executable file named `name` in PATH (or `name` itself when it holds a
// '/' and is executable); empty when there is none.
std::string FindProgram(const std::string& name);

}  // namespace platform
