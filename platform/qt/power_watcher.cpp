/*
 * Polls the AC line status every five seconds and posts a power broadcast to the application only
 * when the value read differs from the last.
 */
#include "platform/qt/power_watcher.h"

#include "platform/power/power_status.h"
#include "platform/qt/app_messages.h"

#include <QCoreApplication>
#include <utility>

namespace platform {

// The first reading only sets the baseline, so starting up never posts a broadcast.
PowerWatcher::PowerWatcher(QObject* parent, std::string root)
    : QObject(parent), root_(std::move(root)), last_(ReadAcLineStatus(root_)) {
    connect(&timer_, &QTimer::timeout, this, &PowerWatcher::Poll);
    timer_.start(kPollMilliseconds);
}

void PowerWatcher::Poll() {
    const int status = ReadAcLineStatus(root_);
    if (status == last_) return;
    last_ = status;
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::postEvent(QCoreApplication::instance(), new PowerBroadcastEvent(kPbtPowerStatusChange));
}

}  // namespace platform
