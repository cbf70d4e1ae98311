// A ZeroMQ REQ client for driving a running program's remote commands: every request waits at
// most a time-out for its reply, and after a time-out the socket is made anew, for a REQ socket
// without its reply takes no other request.
#pragma once

#include <zmq.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace ovtest {

class RemoteClient {
public:
    explicit RemoteClient(std::string endpoint) : endpoint_(std::move(endpoint)) { open(); }

    std::optional<std::string> ask(const std::string& request,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        socket_.set(zmq::sockopt::rcvtimeo, static_cast<int>(timeout.count()));
        socket_.send(zmq::buffer(request), zmq::send_flags::none);
        zmq::message_t reply;
        if (socket_.recv(reply, zmq::recv_flags::none)) return reply.to_string();
        socket_.close();
        open();
        return std::nullopt;
    }

private:
    void open() {
        socket_ = zmq::socket_t(context_, zmq::socket_type::req);
        socket_.set(zmq::sockopt::linger, 0);
        socket_.connect(endpoint_);
    }

    std::string endpoint_;
    zmq::context_t context_;
    zmq::socket_t socket_;
};

}  // namespace ovtest
