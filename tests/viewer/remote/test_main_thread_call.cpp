// The hand-over to the main thread under load, its closing while callers wait, and its hold while
// the main thread is busy with a command, which a dialog opened under it does not keep.
#include "platform/qt/main_thread_hold.h"
#include "tests/support/test_application.h"
#include "viewer/remote/MainThreadCall.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(MainThreadCall, EveryCallRunsOnTheMainThreadAndReturnsItsOwnReply) {
    ovtest::TestApplication();
    MainThreadCall handOver;
    constexpr int kThreads = 4;
    constexpr int kCalls = 300;
    int counter = 0;  // main thread only
    std::atomic<int> wrong = 0;
    std::atomic<int> finished = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                const std::string expected = std::to_string(t) + ":" + std::to_string(i);
                const auto reply = handOver.call([&, expected] {
                    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++wrong;
                    ++counter;
                    return expected;
                });
                if (reply != expected) ++wrong;
            }
            ++finished;
        });
    }
    while (finished < kThreads) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(counter, kThreads * kCalls);
}

TEST(MainThreadCall, ClosingReleasesTheCallersAndDropsWhatIsQueued) {
    ovtest::TestApplication();
    MainThreadCall handOver;
    constexpr int kThreads = 4;
    int ran = 0;                    // main thread only
    std::atomic<int> answered = 0;  // calls that got their reply
    std::atomic<int> refused = 0;   // calls that got nothing
    std::atomic<int> finished = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&] {
            for (;;) {
                if (handOver.call([&] { ++ran; return std::string("ok"); })) {
                    ++answered;
                } else {
                    ++refused;
                    break;
                }
            }
            ++finished;
        });
    }
    const auto until = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The main thread stops serving with calls queued, then closes: every caller comes back.
    std::this_thread::sleep_for(50ms);
    handOver.close();
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(finished, kThreads);
    EXPECT_EQ(refused, kThreads);
    EXPECT_GT(answered, 0);
    // What was queued when it closed never runs.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, answered);
    // And no caller waits after closing.
    std::optional<std::string> late = "not called";
    std::thread([&] { late = handOver.call([] { return std::string("late"); }); }).join();
    EXPECT_EQ(late, std::nullopt);
}

// Whether a caller has handed its call over within a generous time.
bool HandedOver(const MainThreadCall& handOver) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (handOver.waiting() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    return handOver.waiting() > 0;
}

TEST(MainThreadCall, ACallDuringAHoldRunsInOrderOnceTheLastHoldEnds) {
    ovtest::TestApplication();
    MainThreadCall handOver;
    std::vector<int> ran;  // main thread only
    std::atomic<int> answered = 0;
    std::vector<std::thread> callers;
    {
        const platform::MainThreadHold outer;
        {
            const platform::MainThreadHold inner;
            // One caller at a time, as the remote-command thread calls: each waits for its reply.
            callers.emplace_back([&] {
                for (int i = 0; i < 2; ++i) {
                    if (handOver.call([&ran, i] {
                            ran.push_back(i);
                            return std::string("ok");
                        }) == "ok")
                        ++answered;
                }
            });
            // The call is queued; the events run inside the hold, as a wait lets them run, and
            // deliver it: it is kept.
            ASSERT_TRUE(HandedOver(handOver));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(ran.empty()) << "ran inside the hold";
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran.empty()) << "ran before the last hold ended";
        EXPECT_EQ(answered, 0);
    }
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (answered < 2 && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    handOver.close();  // a caller still waiting comes back
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
}

// A dialog that opens under a hold anyway (a key handled while a poll lets events run): its own
// event loop runs what the hold kept and what comes while it is open; once it closes, the hold
// keeps calls again.
TEST(MainThreadCall, ADialogOpenedUnderAHoldRunsTheCallsWhileItIsOpen) {
    ovtest::TestApplication();
    MainThreadCall handOver;
    std::vector<std::string> ran;  // main thread only
    const auto call = [&](const std::string& name) {
        return std::thread([&, name] {
            handOver.call([&ran, name] {
                ran.push_back(name);
                return std::string("ok");
            });
        });
    };
    std::thread before, during, after;
    std::vector<std::string> ranWhileOpen;
    {
        const platform::MainThreadHold hold;
        before = call("before");
        ASSERT_TRUE(HandedOver(handOver));
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(ran.empty());

        QDialog dialog;
        QTimer watcher;
        watcher.setInterval(5);
        QElapsedTimer open;
        open.start();
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (!during.joinable() && ran.size() == 1) during = call("during");
            // Closed once both have run, or after a generous time.
            if (ran.size() < 2 && open.elapsed() < 10000) return;
            ranWhileOpen = ran;
            watcher.stop();
            dialog.reject();
        });
        watcher.start();
        dialog.exec();

        after = call("after");
        ASSERT_TRUE(HandedOver(handOver));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, ranWhileOpen) << "ran inside the hold once the dialog had closed";
    }
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (ran.size() < 3 && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    handOver.close();
    for (std::thread* caller : {&before, &during, &after})
        if (caller->joinable()) caller->join();
    EXPECT_EQ(ranWhileOpen, (std::vector<std::string>{"before", "during"}));
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "during", "after"}));
}

}  // namespace
