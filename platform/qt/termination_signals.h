// The termination signals (SIGTERM, SIGHUP, SIGINT) as a signal of the main thread, so that a
// program asked to end by the system, a closing terminal or the desktop session runs its own
// ordered shutdown. The handler does nothing but write the signal's number into a pipe (the
// self-pipe pattern, async-signal-safe), which a socket notifier on the main thread reads, and
// raise a flag that a long wait of the main thread, away from its loop, can look at.
#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one instance at a time. The handlers that were there before come
    // back when it is destroyed.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or a handler could not be had (the signals then keep their defaults).
    bool installed() const { return installed_; }
    // True once one of the signals was caught by these handlers; any thread, at any time, also
    // before the main thread's loop has read the pipe.
    bool requested() const;

signals:
    // On the main thread, once for every signal caught.
    void received(int signalNumber);

private:
    void readPipe();

    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
    int pipe_[2] = {-1, -1};
    struct sigaction previous_[3] = {};
    bool installed_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform
