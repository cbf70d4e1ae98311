// The port the tests use for refused connections and for their own servers: held for the
// process, refused while nobody listens, and still open to a server that allows reuse.
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

// A TCP socket closed with the object.
struct Socket {
    Socket() : fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd >= 0) close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    // 0, or the errno of the failed bind.
    int bindTo(int port, bool reuse) const {
        const int on = 1;
        if (reuse) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in a = Loopback(port);
        return bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
    }
    // 0, or the errno of the failed connection.
    int connectTo(int port) const {
        const sockaddr_in a = Loopback(port);
        return connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
    }
    int fd;
};

TEST(ClosedPort, IsRefusedAndNoOtherSocketTakesIt) {
    const int port = ovtest::ClosedPort();
    ASSERT_GT(port, 0);
    EXPECT_NE(ovtest::ClosedPort(), port);
    const Socket client;
    EXPECT_EQ(client.connectTo(port), ECONNREFUSED);
    // Taken for the process: a socket of another test cannot bind it.
    const Socket other;
    EXPECT_EQ(other.bindTo(port, false), EADDRINUSE);
}

TEST(ClosedPort, AServerThatAllowsReuseListensOnIt) {
    const int port = ovtest::ClosedPort();
    ASSERT_GT(port, 0);
    const Socket server;
    ASSERT_EQ(server.bindTo(port, true), 0);
    ASSERT_EQ(listen(server.fd, 1), 0);
    const Socket client;
    EXPECT_EQ(client.connectTo(port), 0);
}

}  // namespace
