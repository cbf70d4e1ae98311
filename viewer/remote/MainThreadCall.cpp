/*
 * Lets a thread other than this object's own hand a function to this object's thread and block
 * until its reply comes back, or until close() releases every waiter. Callers and the queued
 * lambdas share one Gate, whose mutex guards both the closing flag and each call's Job. A Job goes
 * from Queued to Running to Done, or becomes Abandoned once its caller has stopped waiting. The
 * lambdas hold the gate and the job by shared pointer, so both stay valid when a lambda runs after
 * its caller has returned.
 */
#include "viewer/remote/MainThreadCall.h"

#include "platform/qt/main_thread_hold.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

struct MainThreadCall::Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool closing = false;
    int waiting = 0;
};

namespace {

struct Job {
    enum class State { Queued, Running, Done, Abandoned };
    State state = State::Queued;
    std::string reply;
};

}  // namespace

MainThreadCall::MainThreadCall(QObject* parent) : QObject(parent), gate_(std::make_shared<Gate>()) {
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { close(); });
    }
}

MainThreadCall::~MainThreadCall() { close(); }

void MainThreadCall::close() {
    {
        std::lock_guard lock(gate_->mutex);
        gate_->closing = true;
    }
    gate_->changed.notify_all();
}

int MainThreadCall::waiting() const {
    std::lock_guard lock(gate_->mutex);
    return gate_->waiting;
}

bool MainThreadCall::closing() const {
    std::lock_guard lock(gate_->mutex);
    return gate_->closing;
}

std::optional<std::string> MainThreadCall::call(std::function<std::string()> work) {
    // Queuing and then waiting on this thread would block the very thread that must run the work.
    if (QThread::currentThread() == thread()) return work();

    auto job = std::make_shared<Job>();
    {
        std::lock_guard lock(gate_->mutex);
        if (gate_->closing) return std::nullopt;
    }
    auto finish = [gate = gate_, job](std::string reply) {
        {
            std::lock_guard lock(gate->mutex);
            if (job->state == Job::State::Abandoned) return;
            job->reply = std::move(reply);
            job->state = Job::State::Done;
        }
        gate->changed.notify_all();
    };
    auto run = [gate = gate_, job, finish, work = std::move(work)] {
        {
            std::lock_guard lock(gate->mutex);
            if (job->state == Job::State::Abandoned) return;
            job->state = Job::State::Running;
        }
        std::string reply;
        try {
            reply = work();
        } catch (...) {
            // Marks the job Done with "ok" first, so the caller is released instead of waiting for
            // close().
            finish("ok");
            throw;
        }
        finish(std::move(reply));
    };
    // A command that arrives while the main thread is busy with one of its own that lets events
    // run (a wait for a document) runs after it, as it would if the thread were busy.
    const bool queued = QMetaObject::invokeMethod(
        this, [this, run = std::move(run)] { platform::MainThreadHold::runWhenReleased(this, run); },
        Qt::QueuedConnection);
    if (!queued) return std::nullopt;

    std::unique_lock lock(gate_->mutex);
    ++gate_->waiting;
    gate_->changed.wait(lock, [&] { return job->state == Job::State::Done || gate_->closing; });
    --gate_->waiting;
    if (job->state == Job::State::Done) return std::move(job->reply);
    // A run still queued sees Abandoned and skips the work; one already running drops its reply.
    job->state = Job::State::Abandoned;
    return std::nullopt;
}
