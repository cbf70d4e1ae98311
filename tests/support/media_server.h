// The test media server as a child process on 127.0.0.1, and a port where nobody listens; for
// the end-to-end tests of the network player and the network client. OV_TEST_MEDIA_SERVER
// names the server program.
#pragma once

#include "tests/support/closed_port.h"
#include "tests/support/leftover_guard.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace ovtest {

// Started with its arguments, in a process group of its own that the test's leftover guard ends
// after the programs when the test is interrupted; its first line of output
// ("rtsp://127.0.0.1:PORT/") gives the port (0 when it did not start within 15 s). Killed when
// it goes.
class MediaServer {
public:
    explicit MediaServer(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), OV_TEST_MEDIA_SERVER);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (posix_spawn(&pid_, OV_TEST_MEDIA_SERVER, &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ > 0) Leftovers().watchGroup(pid_, LeftoverGuard::Ends::AfterThePrograms);
        close(out[1]);
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        char c;
        while (pid_ > 0 && poll(&p, 1, 15000) == 1 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        const auto colon = line.rfind(':');
        if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
    }
    ~MediaServer() { Stop(); }
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    void Stop() {
        if (pid_ <= 0) return;
        // Its group is its own: the number is held by it until it is reaped.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        ReapChild(pid_, nullptr);
        pid_ = -1;
    }
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::u16string address16() const {
        const std::string a = address();
        return std::u16string(a.begin(), a.end());
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace ovtest
