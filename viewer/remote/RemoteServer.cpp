#include "viewer/remote/RemoteServer.h"

#include "viewer/remote/MainThreadCall.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace {

// A port the endpoint can name: decimal digits for 1 to 65535. Port 0 would have the system
// choose one that nobody knows.
bool IsPortNumber(const std::string& port) {
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (const char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

void ReportListenFailure(const std::string& endpoint, const char* error) {
    std::fprintf(stderr, "Remote commands: cannot listen on %s: %s\n", endpoint.c_str(), error);
}

}  // namespace

RemoteServer::RemoteServer(RemoteTarget& target, RemoteOptions options)
    : options_(std::move(options)), target_(target), mainThread_(std::make_unique<MainThreadCall>()) {}

RemoteServer::~RemoteServer() { stop(); }

std::string RemoteServer::Endpoint(const RemoteOptions& options) {
    return "tcp://" + options.interfaceAddress + ":" + options.port;
}

bool RemoteServer::start() {
    if (thread_.joinable()) return true;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void RemoteServer::stop() {
    mainThread_->close();
    if (!thread_.joinable()) return;
    {
        // The hand-over answers "fail" at once now; let that reply leave before the context goes.
        std::unique_lock lock(stateMutex_);
        stateChanged_.wait_for(lock, std::chrono::seconds(1), [this] { return !answering_; });
    }
    // A blocking receive or send ends with ETERM; the thread then closes its socket.
    context_.shutdown();
    thread_.join();
    context_.close();
}

RemoteServer::ListenState RemoteServer::waitForListen(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(stateMutex_);
    stateChanged_.wait_for(lock, timeout, [this] { return state_ != ListenState::Starting; });
    return state_;
}

void RemoteServer::setState(ListenState state) {
    {
        std::lock_guard lock(stateMutex_);
        state_ = state;
    }
    stateChanged_.notify_all();
}

void RemoteServer::setAnswering(bool answering) {
    {
        std::lock_guard lock(stateMutex_);
        answering_ = answering;
    }
    stateChanged_.notify_all();
}

void RemoteServer::run() {
    try {
        zmq::socket_t socket(context_, zmq::socket_type::rep);
        // Requests over kMaxRequestBytes are read and refused below; the socket's own limit is
        // far above it, so that such a request is still answered, and only bounds the memory.
        socket.set(zmq::sockopt::maxmsgsize, kMaxPartBytes);
        socket.set(zmq::sockopt::rcvhwm, 1);
        // Time for the last reply (the one to "quit") to leave when the server stops.
        socket.set(zmq::sockopt::linger, 500);
        if (!options_.listen) {
            setState(ListenState::NotAsked);
        } else {
            const std::string endpoint = Endpoint(options_);
            if (!IsPortNumber(options_.port)) {
                ReportListenFailure(endpoint, "not a port number");
                setState(ListenState::Failed);
            } else {
                try {
                    socket.bind(endpoint);
                    setState(ListenState::Listening);
                } catch (const zmq::error_t& error) {
                    // Silent for the client: the socket simply never receives a request.
                    ReportListenFailure(endpoint, error.what());
                    setState(ListenState::Failed);
                }
            }
        }
        serve(socket);
    } catch (const zmq::error_t& error) {
        if (error.num() != ETERM) std::fprintf(stderr, "Remote commands: %s\n", error.what());
    }
    setAnswering(false);
    setState(ListenState::Ended);
}

void RemoteServer::serve(zmq::socket_t& socket) {
    const RemoteContext context{options_, target_, *mainThread_};
    // Receives one part, again after a signal; throws on any other failure (ETERM at stop).
    auto receive = [&socket](zmq::message_t& part) {
        for (;;) {
            try {
                if (socket.recv(part, zmq::recv_flags::none)) return;
            } catch (const zmq::error_t& error) {
                if (error.num() != EINTR) throw;
            }
        }
    };
    for (;;) {
        std::string request;
        bool tooLong = false;
        zmq::message_t part;
        receive(part);
        setAnswering(true);
        for (;;) {
            if (!tooLong && request.size() + part.size() <= static_cast<std::size_t>(kMaxRequestBytes)) {
                request.append(part.data<char>(), part.size());
            } else {
                tooLong = true;
            }
            if (!part.more()) break;
            receive(part);
        }

        std::string reply = "fail";
        try {
            if (!tooLong) reply = AnswerRequest(context, request);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Remote commands: %s\n", error.what());
        }
        for (;;) {
            try {
                socket.send(zmq::buffer(reply), zmq::send_flags::none);
                setAnswering(false);
                break;
            } catch (const zmq::error_t& error) {
                if (error.num() != EINTR) throw;
            }
        }
    }
}
