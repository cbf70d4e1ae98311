/*
 * Both functions build a modal box titled with the application's display name, with one OK button,
 * and block in exec until it closes.
 */
#include "platform/qt/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

void ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.exec();
}

void ShowException(const QString& what) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), what, QMessageBox::Ok);
    box.exec();
}

}  // namespace platform
