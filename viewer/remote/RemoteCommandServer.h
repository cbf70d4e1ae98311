// The main window's command server: the remote-command server of this folder behind the
// CommandServer interface. Made from the command line ("-zmq", "-z PORT") when the program
// makes the main window's collaborators; its thread starts when the main window asks.
#pragma once

#include "viewer/mainwindow/CommandServer.h"
#include "viewer/remote/RemoteCommands.h"

#include <memory>
#include <string>

class RemoteServer;

class RemoteCommandServer final : public CommandServer {
public:
    // listen: the command line asked for the server; port: its port text. Only then does the
    // socket listen: on every interface ("*"), or on the one address that OV_REMOTE_INTERFACE
    // names (the tests keep to 127.0.0.1 that way).
    RemoteCommandServer(bool listen, std::string port);
    // Stops the thread: no hand-over waits any more, and the socket and its context close.
    ~RemoteCommandServer() override;

    bool start(RemoteTarget& target, const CommandServerIdentity& identity) override;

    const RemoteOptions& options() const { return options_; }

private:
    RemoteOptions options_;
    std::unique_ptr<RemoteServer> server_;
};
