/*
 * Posts an application message as a queued event whose type is the message number.
 */
#include "platform/qt/app_messages.h"

#include <QCoreApplication>

namespace platform {

void PostAppMessage(QObject* receiver, int message) {
    if (!IsAppMessage(message)) return;
    QObject* target = receiver != nullptr ? receiver : QCoreApplication::instance();
    // Before the application object exists, nothing is posted.
    if (target == nullptr) return;
    QCoreApplication::postEvent(target, new QEvent(static_cast<QEvent::Type>(message)));
}

}  // namespace platform
