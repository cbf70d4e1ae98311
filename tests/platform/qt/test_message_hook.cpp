/*
 * Checks the hook that sees application messages, arrow keys and power broadcasts before their
 * receivers do. HookTest builds a MessageHook for each test whose callback records every
 * HookMessage and, only while letThrough is set, marks it unhandled so it goes on to its receiver.
 * Messages are posted with PostAppMessage and delivered by Drain, while keys are sent directly
 * with SendKey. Arrow keys of the program's own windows reach the hook as key-down messages with a
 * virtual key code and Shift and Ctrl flags. Open menus, a menu bar opened with Alt and the
 * toolkit's standard dialogs keep their arrows.
 */
#include "tests/support/test_application.h"
#include "platform/qt/app_messages.h"
#include "platform/qt/application.h"
#include "platform/qt/message_hook.h"
#include "platform/qt/power_watcher.h"
#include "platform/power/power_status.h"
#include "tests/support/leftover_guard.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using platform::HookMessage;

// Every test calls App first, so that an application object exists before any widget is made or
// any event is posted.
platform::Application& App() { return ovtest::TestApplication(); }

// Counts the events that get past the hook to their receiver.
class Receiver : public QObject {
public:
    int seen = 0;
    // Only application messages and power broadcasts are counted, so the other events a QObject
    // gets never change seen.
    bool event(QEvent* e) override {
        if (platform::IsAppMessage(static_cast<int>(e->type())) || e->type() == platform::kPowerBroadcastEvent) ++seen;
        return QObject::event(e);
    }
};

// Records each key that reaches the line edit itself, so that a test can tell whether the hook
// took a key before the widget saw it.
class KeyEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::vector<int> keys;
protected:
    void keyPressEvent(QKeyEvent* e) override {
        keys.push_back(e->key());
        QLineEdit::keyPressEvent(e);
    }
};

class HookTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // The callback leaves handled as the hook passed it unless letThrough is set; setting it
        // false lets the message go on to its receiver.
        hook = std::make_unique<platform::MessageHook>([this](const HookMessage& m, bool& handled) {
            received.push_back(m);
            if (letThrough) handled = false;
        });
    }
    // The hook is dropped at the end of each test, so that no callback writing into this test's
    // received outlives the test.
    void TearDown() override { hook.reset(); }

    // Delivers the events posted so far, then runs one pass of the event loop for whatever those
    // left pending.
    void Drain() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // sendEvent delivers at once, so whatever the hook took is already in received when this
    // returns.
    void SendKey(QWidget* to, int key, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(to, &press);
    }

    std::unique_ptr<platform::MessageHook> hook;
    std::vector<HookMessage> received;
    bool letThrough = false;
};

// Each message of the range goes to a plain object, to a widget and to no receiver at all, and
// each must reach the hook exactly once. The hook handles all of them, so plain.seen stays 0.
TEST_F(HookTest, EveryApplicationMessageReachesTheHookWhateverItsReceiver) {
    Receiver plain;
    QWidget widget;
    for (int m = platform::kFirstAppMessage; m <= platform::kLastAppMessage; ++m) {
        for (QObject* to : std::vector<QObject*>{&plain, &widget, nullptr}) {
            received.clear();
            platform::PostAppMessage(to, m);
            Drain();
            ASSERT_EQ(received.size(), 1u) << m;
            EXPECT_EQ(received[0].message, m);
        }
    }
    EXPECT_EQ(plain.seen, 0);  // every one consumed by the hook
}

// Fifty messages from another thread cycle through ten ids (first, first + 1, up to first + 9,
// then round again), and after join and Drain they must arrive in the order they were posted.
TEST_F(HookTest, MessagesPostedFromOtherThreadsArriveInOrder) {
    Receiver target;
    std::thread producer([&] {
        for (int i = 0; i < 50; ++i) platform::PostAppMessage(&target, platform::kFirstAppMessage + (i % 10));
    });
    producer.join();
    Drain();
    ASSERT_EQ(received.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(received[static_cast<size_t>(i)].message, platform::kFirstAppMessage + (i % 10));
}

TEST_F(HookTest, UnhandledMessageGoesOnToItsReceiver) {
    Receiver target;
    letThrough = true;
    platform::PostAppMessage(&target, platform::kFirstAppMessage + 3);
    Drain();
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(target.seen, 1);
}

// The two ids just outside the range, one below the first and one above the last, are never
// posted, so the hook sees nothing.
TEST_F(HookTest, MessagesOutsideTheRangeAreNotPosted) {
    Receiver target;
    platform::PostAppMessage(&target, platform::kFirstAppMessage - 1);
    platform::PostAppMessage(&target, platform::kLastAppMessage + 1);
    Drain();
    EXPECT_TRUE(received.empty());
}

TEST_F(HookTest, ArrowKeysOfAnyOwnWindowGoToTheHookWithShiftAndCtrl) {
    QMainWindow main;
    auto* mainEdit = new KeyEdit(&main);
    main.setCentralWidget(mainEdit);
    main.show();
    // A dialog of the program's own, unlike the toolkit's standard dialogs, which keep their
    // arrows.
    QDialog own;
    auto* dialogEdit = new KeyEdit(&own);
    own.show();

    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int vk;
        bool shift, ctrl;
    };
    // Ctrl+Shift+Down sets both flags. Each case must reach the hook for the main window's edit
    // and for the dialog's edit alike.
    const std::vector<Case> cases = {
        {Qt::Key_Left, Qt::NoModifier, platform::kVkLeft, false, false},
        {Qt::Key_Up, Qt::ShiftModifier, platform::kVkUp, true, false},
        {Qt::Key_Right, Qt::ShiftModifier, platform::kVkRight, true, false},
        {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, platform::kVkDown, true, true},
    };
    for (KeyEdit* edit : {mainEdit, dialogEdit}) {
        for (const Case& c : cases) {
            received.clear();
            SendKey(edit, c.key, c.mods);
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0].message, platform::kWmKeyDown);
            EXPECT_EQ(received[0].wParam, c.vk);
            EXPECT_EQ(received[0].shift, c.shift);
            EXPECT_EQ(received[0].ctrl, c.ctrl);
        }
        EXPECT_TRUE(edit->keys.empty());  // the window itself never saw them
    }
}

// A letter, Alt with an arrow and PageDown all reach the edit, in order, and none of them reaches
// the hook.
TEST_F(HookTest, OtherKeysAndAltArrowsTakeTheWindowsOwnRoad) {
    QMainWindow main;
    auto* edit = new KeyEdit(&main);
    main.setCentralWidget(edit);
    main.show();
    SendKey(edit, Qt::Key_A, Qt::NoModifier);
    SendKey(edit, Qt::Key_Right, Qt::AltModifier);
    SendKey(edit, Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(edit->keys, (std::vector<int>{Qt::Key_A, Qt::Key_Right, Qt::Key_PageDown}));
}

TEST_F(HookTest, ArrowsKeepNavigatingAnOpenMenu) {
    QMainWindow main;
    auto* edit = new KeyEdit(&main);
    main.setCentralWidget(edit);
    main.show();
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    menu.addAction(QStringLiteral("Two"));
    // Drain lets the popup come up, and the assertion makes sure it is the active popup before any
    // key is sent.
    menu.popup(QPoint(10, 10));
    Drain();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    SendKey(&menu, Qt::Key_Down, Qt::NoModifier);
    // While the popup is open, Down sent either to the menu or to the edit stays away from the
    // hook. Once the menu is closed and drained, the same key reaches the hook once.
    SendKey(edit, Qt::Key_Down, Qt::NoModifier);
    EXPECT_TRUE(received.empty());
    menu.close();
    Drain();
    SendKey(edit, Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(HookTest, ArrowsKeepNavigatingAMenuBarOpenedWithAlt) {
    QMainWindow main;
    auto* edit = new KeyEdit(&main);
    main.setCentralWidget(edit);
    main.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
    main.menuBar()->addMenu(QStringLiteral("Image"))->addAction(QStringLiteral("Colour"));
    main.show();
    // The window is made active and the edit focused, so that the Alt press and release start from
    // the edit and the assertion on focus holds.
    QApplication::setActiveWindow(&main);
    edit->setFocus();
    Drain();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    // Alt pressed and released alone: the menu bar takes the keyboard, no popup open yet.
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &altDown);
    QCoreApplication::sendEvent(edit, &altUp);
    Drain();
    ASSERT_EQ(QApplication::focusWidget(), main.menuBar());
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    SendKey(main.menuBar(), Qt::Key_Right, Qt::NoModifier);
    EXPECT_TRUE(received.empty());

    // Escape gives the keyboard back: the arrows are the program's again.
    SendKey(main.menuBar(), Qt::Key_Escape, Qt::NoModifier);
    Drain();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    SendKey(edit, Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(HookTest, ArrowsKeepNavigatingTheToolkitsStandardDialogs) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"), QMessageBox::Yes | QMessageBox::No);
    box.show();
    QFileDialog files;
    // The toolkit's own dialog widget is used, not the native one, so its children exist and can
    // be sent keys.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    Drain();
    for (QWidget* w : std::initializer_list<QWidget*>{&box, &files}) {
        // Any child widget will do: the arrows are sent both to it and to the dialog itself, and
        // neither may reach the hook.
        auto* child = w->findChild<QWidget*>();
        ASSERT_NE(child, nullptr);
        SendKey(child, Qt::Key_Right, Qt::NoModifier);
        SendKey(w, Qt::Key_Left, Qt::NoModifier);
    }
    EXPECT_TRUE(received.empty());
}

TEST_F(HookTest, PowerBroadcastCarriesItsEvent) {
    QCoreApplication::postEvent(QCoreApplication::instance(), new platform::PowerBroadcastEvent(platform::kPbtPowerStatusChange));
    // A value other than the status change also comes through as wParam, unchanged.
    QCoreApplication::postEvent(QCoreApplication::instance(), new platform::PowerBroadcastEvent(7));
    Drain();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, platform::kWmPowerBroadcast);
    EXPECT_EQ(received[0].wParam, platform::kPbtPowerStatusChange);
    EXPECT_EQ(received[1].wParam, 7);
}

TEST_F(HookTest, PowerWatcherBroadcastsOnlyChanges) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("ov-watch-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(root / "AC");
    ovtest::Leftovers().watchFolder(root.string());
    std::ofstream(root / "AC" / "type") << "Mains\n";
    std::ofstream(root / "AC" / "online") << "1\n";
    // The watcher reads the status at construction, so a Poll with nothing changed posts nothing.
    platform::PowerWatcher watcher(nullptr, root.string());
    EXPECT_EQ(watcher.LastStatus(), platform::kAcOnline);
    watcher.Poll();
    Drain();
    EXPECT_TRUE(received.empty());

    std::ofstream(root / "AC" / "online") << "0\n";
    // Two polls after online turns 0 post one broadcast, because only a change is broadcast.
    watcher.Poll();
    watcher.Poll();
    Drain();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, platform::kWmPowerBroadcast);
    EXPECT_EQ(received[0].wParam, platform::kPbtPowerStatusChange);
    EXPECT_EQ(watcher.LastStatus(), platform::kAcOffline);
    fs::remove_all(root);
}

// Throws on every QEvent::User and counts how often it was called.
class Thrower : public QObject {
public:
    int calls = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++calls;
            throw std::runtime_error("disk full");
        }
        return QObject::event(e);
    }
};

// Each of the two posted User events throws. The error box must show the exception's text and the
// loop must go on to the second event. closer closes any modal box every 10 ms, and check quits
// the loop once both calls are done and no modal widget remains.
TEST(DefaultExceptionHandler, ShowsTheErrorAndTheLoopGoesOn) {
    App();
    Thrower thrower;
    QString shown;
    // Closes the error box once it is up, reading its text.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    closer.start(10);
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QTimer::singleShot(0, [] {});
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);  // safety net: the test ends by itself
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (thrower.calls == 2 && QApplication::activeModalWidget() == nullptr) loop.quit();
    });
    check.start(5);
    loop.exec();
    EXPECT_EQ(thrower.calls, 2);
    EXPECT_EQ(shown, QStringLiteral("disk full"));
}

}  // namespace
