// Hand-over from the remote-command thread to the main thread: a call queued to the thread of
// this object (the main thread, where it is created) that the caller waits for and that
// returns the command's reply.
//
// While the main thread holds its work (platform/qt/main_thread_hold.h) a call waits, queued,
// until the hold ends.
//
// Rule: once close() has run (the program is closing: the application is about to quit or the
// server stops), no caller waits any more; a call still queued then never runs, and a call
// that was running finishes without anyone taking its reply. No deadlock at shutdown.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class MainThreadCall : public QObject {
    Q_OBJECT
public:
    explicit MainThreadCall(QObject* parent = nullptr);
    ~MainThreadCall() override;

    // Runs work on this object's thread and returns its reply; nothing when the program closes
    // first. From this object's own thread the work runs at once. An exception thrown by work
    // leaves it with the reply "ok" (the command's own failure) and goes on to the
    // application's exception handler.
    std::optional<std::string> call(std::function<std::string()> work);

    // Any thread: how many callers have handed their call over and wait for it.
    int waiting() const;

    // Any thread: callers stop waiting, now and from now on.
    void close();
    bool closing() const;

private:
    struct Gate;
    std::shared_ptr<Gate> gate_;
};
