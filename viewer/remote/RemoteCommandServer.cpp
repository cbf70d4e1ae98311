/*
 * Keeps the listen options from the command line and OV_REMOTE_INTERFACE, and creates the
 * RemoteServer in start() with the program's name and version; when its thread cannot start, the
 * server is dropped so a later start() tries again.
 */
#include "viewer/remote/RemoteCommandServer.h"

#include "viewer/remote/RemoteServer.h"

#include <cstdlib>
#include <utility>

RemoteCommandServer::RemoteCommandServer(bool listen, std::string port) {
    options_.listen = listen;
    options_.port = std::move(port);
    const char* address = std::getenv("OV_REMOTE_INTERFACE");
    if (address != nullptr && *address != '\0') options_.interfaceAddress = address;
}

RemoteCommandServer::~RemoteCommandServer() = default;

bool RemoteCommandServer::start(RemoteTarget& target, const CommandServerIdentity& identity) {
    if (server_) return true;
    options_.programName = identity.programName;
    options_.version = identity.version;
    server_ = std::make_unique<RemoteServer>(target, options_);
    if (server_->start()) return true;
    server_.reset();
    return false;
}
