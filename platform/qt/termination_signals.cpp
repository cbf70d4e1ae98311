#include "platform/qt/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The pipe's writing end as the handler sees it: a lock-free atomic, safe to read there.
std::atomic<int> writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
// Raised by the handler; lock-free, so safe to write there.
std::atomic<bool> caught{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onTerminationSignal(int number) {
    // Only async-signal-safe work here: a lock-free store and one write(2), errno kept for the
    // interrupted code.
    const int saved = errno;
    const int fd = writeEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        caught.store(true);
        const auto byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);  // a full pipe drops it
    }
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (writeEnd.load() >= 0) return;  // another instance holds the handlers
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    caught.store(false);
    writeEnd.store(pipe_[1]);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        installed_ = ::sigaction(kSignals[i], &action, &previous_[i]) == 0 && installed_;
}

TerminationSignals::~TerminationSignals() {
    if (pipe_[1] < 0) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
    writeEnd.store(-1);
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

bool TerminationSignals::requested() const { return pipe_[1] >= 0 && caught.load(); }

void TerminationSignals::readPipe() {
    unsigned char bytes[16];
    for (;;) {
        const ssize_t got = ::read(pipe_[0], bytes, sizeof bytes);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) emit received(bytes[i]);
    }
}

}  // namespace platform
