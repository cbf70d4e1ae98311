// What the main window asks of the remote-command server: its thread is started at the end of
// the start-up sequence and stopped when the server is destroyed. Whether it listens, and on
// which port, was given when it was created.
#pragma once

class CommandServer {
public:
    virtual ~CommandServer() = default;

    virtual void start() = 0;
};
