// The application object. Its default exception handler shows an error that escapes an event
// handler and lets the event loop go on: no exception crosses the toolkit's event loop. Its
// message loop ends when its main window closes, or when it is told to terminate.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace platform {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The application's main window: once it has closed the message loop ends, whatever other
    // top-level windows stay open (the toolkit's own rule would wait for the last of them).
    void setMainWindow(QWidget* window);
    // Ends the message loop, and the nested loops of open dialogs, without asking any window to
    // close. Asked before the loop runs, the loop ends as soon as it is run.
    void terminate();
    // Runs the message loop until the main window closes or terminate() is called (that call
    // ends one run).
    int run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> mainWindow_;
    bool terminating_ = false;
};

}  // namespace platform
