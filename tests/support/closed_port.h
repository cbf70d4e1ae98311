// A port on 127.0.0.1 where nobody listens now, for tests of refused connections and for servers
// the test starts on it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ovtest {

// The port, or 0 when none could be had. A socket stays bound to it, never listening, for the
// rest of the process: a connection to it is refused, and the system gives it to no other socket
// that asks for a free port, in this process or another, so tests running side by side cannot
// take it in between. A server that allows the address to be reused, as ZeroMQ's does, may still
// listen on it: the held socket allows that too.
inline int ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    const int reuse = 1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    const bool bound = setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0 &&
                       bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0;
    if (!bound) {
        close(s);
        return 0;
    }
    return ntohs(a.sin_port);
}

}  // namespace ovtest
