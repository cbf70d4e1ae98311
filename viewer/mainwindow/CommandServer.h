// What the main window asks of the remote-command server: its thread is started at the end of
// the start-up sequence, with the main window as the target of the commands, and stopped when
// the server is destroyed (first thing in the shutdown work). Whether it listens, and on which
// port, was given when it was created.
#pragma once

#include <string>

class RemoteTarget;

// The texts of the informational commands "name" and "version"; fixed for the run.
struct CommandServerIdentity {
    std::string programName;
    std::string version;
};

class CommandServer {
public:
    virtual ~CommandServer() = default;

    // Starts the remote-command thread once; the target must outlive the server. False when
    // the thread cannot be created.
    virtual bool start(RemoteTarget& target, const CommandServerIdentity& identity) = 0;
};
