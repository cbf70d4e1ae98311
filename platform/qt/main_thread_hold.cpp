#include "platform/qt/main_thread_hold.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <utility>
#include <vector>

namespace platform {

namespace {

struct Kept {
    QPointer<QObject> context;
    std::function<void()> work;
};

// The event-loop level of each hold, innermost last. Holds are scoped, so the levels never fall.
std::vector<int>& levels() {
    static std::vector<int> list;
    return list;
}

std::vector<Kept>& kept() {
    static std::vector<Kept> list;
    return list;
}

int loopLevel() { return QThread::currentThread()->loopLevel(); }

void release() {
    std::vector<Kept> released;
    released.swap(kept());
    for (Kept& k : released) {
        if (k.context.isNull()) continue;
        QObject* context = k.context.data();
        QMetaObject::invokeMethod(
            context,
            [context, work = std::move(k.work)]() mutable {
                MainThreadHold::runWhenReleased(context, std::move(work));
            },
            Qt::QueuedConnection);
    }
}

// A dialog's event loop started under a hold waits for the user: before it sleeps, what the
// hold kept goes to it.
void watchNestedLoops() {
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr || dispatcher == watched) return;
    watched = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
        if (!kept().empty() && !MainThreadHold::on()) release();
    });
}

}  // namespace

MainThreadHold::MainThreadHold() {
    watchNestedLoops();
    levels().push_back(loopLevel());
}

MainThreadHold::~MainThreadHold() {
    levels().pop_back();
    if (!on()) release();
}

bool MainThreadHold::on() { return !levels().empty() && levels().back() >= loopLevel(); }

void MainThreadHold::processEvents() {
    QCoreApplication::processEvents(on() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
}

void MainThreadHold::runWhenReleased(QObject* context, std::function<void()> work) {
    if (!on()) {
        work();
        return;
    }
    kept().push_back(Kept{context, std::move(work)});
}

}  // namespace platform
