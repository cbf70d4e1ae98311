#include "platform/qt/main_thread_hold.h"

#include <QPointer>

#include <utility>
#include <vector>

namespace platform {

namespace {

struct Kept {
    QPointer<QObject> context;
    std::function<void()> work;
};

int depth = 0;

std::vector<Kept>& kept() {
    static std::vector<Kept> list;
    return list;
}

}  // namespace

MainThreadHold::MainThreadHold() { ++depth; }

MainThreadHold::~MainThreadHold() {
    if (--depth > 0) return;
    std::vector<Kept> released;
    released.swap(kept());
    for (Kept& k : released) {
        if (k.context.isNull()) continue;
        QObject* context = k.context.data();
        QMetaObject::invokeMethod(
            context, [context, work = std::move(k.work)]() mutable { runWhenReleased(context, std::move(work)); },
            Qt::QueuedConnection);
    }
}

bool MainThreadHold::on() { return depth > 0; }

void MainThreadHold::runWhenReleased(QObject* context, std::function<void()> work) {
    if (depth == 0) {
        work();
        return;
    }
    kept().push_back(Kept{context, std::move(work)});
}

}  // namespace platform
