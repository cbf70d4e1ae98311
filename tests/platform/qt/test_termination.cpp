// The end of the message loop: the main window's close whatever other windows stay open, and
// the termination signals caught on the main thread.
#include "platform/qt/application.h"
#include "platform/qt/termination_signals.h"
#include "tests/support/test_application.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDialog>
#include <QMainWindow>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

platform::Application& App() { return ovtest::TestApplication(); }

using ovtest::Drain;

// A window that refuses to close, as a dialog with unsaved input may.
class Stubborn : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

// Runs the application's loop with a guard that ends it after a while; true when it ended
// before the guard.
bool RunEndsBeforeTheGuard(int guardMs = 10000) {
    bool guard = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&guard] {
        guard = true;
        QCoreApplication::exit(2);
    });
    timer.start(guardMs);
    App().run();
    return !guard;
}

TEST(ApplicationLoop, ClosingTheMainWindowEndsTheLoopWhateverOtherWindowsStayOpen) {
    App();
    QMainWindow main;
    main.show();
    QWidget other;  // a second top-level window, like the statistics window or the navigator
    other.show();
    Stubborn stubborn;  // one that would refuse a quit's request to close
    stubborn.show();
    QDialog dialog(&main);  // a dialog of the main window, open and not modal
    dialog.show();
    App().setMainWindow(&main);
    Drain();

    QTimer::singleShot(0, &main, [&main] { main.close(); });
    EXPECT_TRUE(RunEndsBeforeTheGuard());
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(other.isVisible());
    EXPECT_TRUE(stubborn.isVisible());

    // Another window's close does not end the loop.
    App().setMainWindow(&main);
    main.show();
    QTimer::singleShot(0, &other, [&other] { other.close(); });
    EXPECT_FALSE(RunEndsBeforeTheGuard(500));
    App().setMainWindow(nullptr);
}

TEST(ApplicationLoop, TerminateEndsNestedLoopsAndALoopNotYetRun) {
    App();
    QDialog dialog;
    int dialogResult = -1;
    QTimer::singleShot(0, &dialog, [&] {
        QTimer::singleShot(0, &dialog, [] { App().terminate(); });
        dialogResult = dialog.exec();  // a modal dialog's own loop
    });
    EXPECT_TRUE(RunEndsBeforeTheGuard());
    EXPECT_EQ(dialogResult, QDialog::Rejected);

    // Asked while no loop runs (before it starts): the loop ends as soon as it runs.
    App().terminate();
    EXPECT_TRUE(RunEndsBeforeTheGuard());
}

TEST(TerminationSignals, EachSignalArrivesOnTheMainThreadFromAnyThread) {
    App();
    platform::TerminationSignals signals_;
    ASSERT_TRUE(signals_.installed());
    std::vector<int> received;
    bool onMainThread = true;
    QObject::connect(&signals_, &platform::TerminationSignals::received, [&](int n) {
        received.push_back(n);
        onMainThread = onMainThread && QThread::currentThread() == App().thread();
    });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    std::thread other([] { ::kill(::getpid(), SIGINT); });
    other.join();
    for (int i = 0; i < 20 && received.size() < 3; ++i) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
    EXPECT_TRUE(onMainThread);
}

TEST(TerminationSignals, ASignalIsKnownAtOnceWithoutTheLoop) {
    App();
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        platform::TerminationSignals signals_;
        ASSERT_TRUE(signals_.installed());
        EXPECT_FALSE(signals_.requested());
        // Asked from another thread while this one runs no loop, as a long wait does.
        std::thread other([signal] { ::kill(::getpid(), signal); });
        other.join();
        for (int i = 0; i < 100 && !signals_.requested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(signals_.requested()) << signal;
        // An instance that holds no handlers knows of none.
        const platform::TerminationSignals second;
        EXPECT_FALSE(second.requested());
    }
    Drain();
}

extern "C" void customHandler(int) {}

TEST(TerminationSignals, TheHandlersBeforeComeBackAndOnlyOneInstanceHoldsThem) {
    App();
    struct sigaction mine = {};
    mine.sa_handler = customHandler;
    sigemptyset(&mine.sa_mask);
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(SIGHUP, &mine, &before), 0);
    {
        platform::TerminationSignals first;
        EXPECT_TRUE(first.installed());
        platform::TerminationSignals second;
        EXPECT_FALSE(second.installed());
        struct sigaction now = {};
        ASSERT_EQ(::sigaction(SIGHUP, nullptr, &now), 0);
        EXPECT_NE(now.sa_handler, &customHandler);
    }
    struct sigaction after = {};
    ASSERT_EQ(::sigaction(SIGHUP, &before, &after), 0);
    EXPECT_EQ(after.sa_handler, &customHandler);
}

TEST(TerminationSignals, ASignalEndsTheLoopThroughTerminate) {
    App();
    platform::TerminationSignals signals_;
    QObject::connect(&signals_, &platform::TerminationSignals::received, &App(), [](int) { App().terminate(); });
    QWidget window;
    window.show();
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_TRUE(RunEndsBeforeTheGuard());
    EXPECT_TRUE(window.isVisible());  // nothing was asked to close: the program's teardown follows
}

}  // namespace
