// The remote-command server: one thread with a ZeroMQ reply socket, bound to
// "tcp://<interface>:<port>" only when the command line asked for it. It receives one request
// at a time, answers it through the command table and sends one reply; a request it has read
// is always answered.
//
// Bounded input: a request of more than kMaxRequestBytes, in one part or in several, is answered
// "fail" and never carried out; only its first kMaxRequestBytes are kept. The parts of a
// multipart request are read whole, joined and answered once. The socket itself receives a
// part whole before the server sees it, so it refuses parts above kMaxPartBytes: that bounds
// the memory one part can take, and at most one request per peer waits in the socket. A peer
// that sends such a part is disconnected by the socket and cannot be answered (its request
// socket matches a reply only to the connection it sent on); the server serves on.
//
// Life: construct and start on the main thread; stop() (also run by the destructor) ends the
// hand-over waits first, then the thread, so it never deadlocks with a main thread that is
// closing, and lets a request being answered have its reply first (up to a second). Without
// stop() the thread waits for requests for the whole run.
#pragma once

#include "viewer/remote/RemoteCommands.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <zmq.hpp>

class MainThreadCall;
class RemoteTarget;

class RemoteServer {
public:
    static constexpr std::int64_t kMaxRequestBytes = 64 * 1024;
    static constexpr std::int64_t kMaxPartBytes = 16 * 1024 * 1024;

    enum class ListenState {
        Starting,   // the thread has not reached its socket yet
        NotAsked,   // the server was not asked for: the socket waits unbound
        Listening,  // bound to the endpoint
        Failed,     // the endpoint could not be bound, or the socket not created: silent
        Ended,      // the thread has ended
    };

    // On the main thread; the target must outlive the server.
    RemoteServer(RemoteTarget& target, RemoteOptions options);
    ~RemoteServer();
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    // Starts the remote-command thread, once; false when it cannot be created.
    bool start();
    // Main thread: no more hand-overs, the thread ends, socket and context are closed.
    void stop();

    // The state after the thread's bind step, waiting at most timeout for it.
    ListenState waitForListen(std::chrono::milliseconds timeout) const;

    // "tcp://" interface ":" port.
    static std::string Endpoint(const RemoteOptions& options);

private:
    void run();
    void serve(zmq::socket_t& socket);
    void setState(ListenState state);
    void setAnswering(bool answering);

    RemoteOptions options_;
    RemoteTarget& target_;
    std::unique_ptr<MainThreadCall> mainThread_;
    zmq::context_t context_;
    std::thread thread_;

    mutable std::mutex stateMutex_;
    mutable std::condition_variable stateChanged_;
    ListenState state_ = ListenState::Starting;
    bool answering_ = false;  // between a request and its reply
};
