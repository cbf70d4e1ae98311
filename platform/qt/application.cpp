#include "platform/qt/application.h"

#include "platform/qt/message_box.h"

#include <QTimer>

#include <exception>

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
    return false;
}

void Application::setMainWindow(QWidget* window) {
    if (mainWindow_) mainWindow_->removeEventFilter(this);
    mainWindow_ = window;
    setQuitOnLastWindowClosed(window == nullptr);
    if (window != nullptr) window->installEventFilter(this);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mainWindow_ && event->type() == QEvent::Close) {
        // Once the close has gone through (the window may still refuse it), the loop ends.
        QTimer::singleShot(0, this, [this] {
            if (mainWindow_ && !mainWindow_->isVisible()) terminate();
        });
    }
    return QApplication::eventFilter(watched, event);
}

void Application::terminate() {
    terminating_ = true;
    // exit(), not quit(): quit() would first ask every window to close, and one that refuses
    // would keep the program running.
    QCoreApplication::exit(0);
}

int Application::run() {
    // A request to terminate ends this one run.
    const int result = terminating_ ? 0 : QApplication::exec();
    terminating_ = false;
    return result;
}

}  // namespace platform
