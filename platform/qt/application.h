// The application object. Its default exception handler shows an error that escapes an event
// handler and lets the event loop go on: no exception crosses the toolkit's event loop.
#pragma once

#include <QApplication>

namespace platform {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace platform
