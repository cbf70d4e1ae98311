// The remote-command server end to end: a REQ client on 127.0.0.1 against the server and a
// fake viewer living in the Qt main thread (offscreen platform).
#include "platform/qt/app_messages.h"
#include "tests/support/closed_port.h"
#include "tests/support/test_application.h"
#include "viewer/remote/HostAddress.h"
#include "viewer/remote/RemoteCommandServer.h"
#include "viewer/remote/RemoteCommands.h"
#include "viewer/remote/RemoteServer.h"
#include "viewer/remote/RemoteTarget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QString>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <zmq.hpp>

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// The viewer as the commands see it: every call logged, on the thread it came on.
class FakeViewer : public QWidget, public RemoteTarget {
public:
    // Strong focus lets the widget take the keys of "sendkeys". The Ctrl+S action sits on the
    // widget itself, so a shortcut that reaches it logs "shortcut save" instead of a key press.
    FakeViewer() {
        setFocusPolicy(Qt::StrongFocus);
        auto* save = new QAction(this);
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        connect(save, &QAction::triggered, this, [this] { log.push_back("shortcut save"); });
        addAction(save);
    }

    // Every remote call and every key press is appended here in the order handled, so a test can
    // check both which calls came and their order.
    std::vector<std::string> log;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    // These five values are what the first "status" reply in StatusHasFiveLines shows: modeSource
    // 3, statusSource 2, statusProg 0, modeParam 0, iScenario 4.
    RemoteStatus status{3, 2, 0, 0, 4};
    float zoom = 1.0f;
    bool saves = true;  // what the snapshot of "save" does
    // Set by note as soon as any call arrives on a thread other than the application's. It is
    // never reset, so one stray call is enough to fail the check at the end of a test.
    bool offMainThread = false;

    // What the keys left, seen by "status": the dialogs open and the fields of the last one.
    int dialogsOpened = 0;
    // Each "status" call appends one entry to both lists: the number of visible dialogs, and the
    // texts of the active modal dialog's line edits, or an empty list when there is none.
    std::vector<int> openAtStatus;
    std::vector<std::vector<std::string>> fieldsAtStatus;

    // The snapshot is taken and the windows are closed before the status is returned. Closing them
    // ends the nested loops of openDialog and openMenu, so the next test case starts with nothing
    // open.
    RemoteStatus remoteStatus() override {
        note("status");
        recordAndCloseWhatIsOpen();
        return status;
    }
    void remoteQuit() override { note("quit"); }
    // This always succeeds, so "display" is answered "ok" whatever the path.
    bool remoteDisplay(const QString& path) override {
        note("display " + path.toStdString());
        return true;
    }
    void remotePause() override { note("pause"); }
    bool remoteSave() override {
        note("save");
        return saves;
    }
    void remoteReinit() override { note("reinit"); }
    void remoteMessage(const QString& text) override { note("message [" + text.toStdString() + "]"); }
    void remoteArrowKey(int virtualKey) override { note("arrow " + std::to_string(virtualKey)); }
    void remoteSetZoom(float value) override {
        note("zoom");
        zoom = value;
    }
    // Posted keys are aimed here, so they reach keyPressEvent or whatever dialog or menu it
    // opened.
    QWidget* remoteKeyboardWindow() override { return this; }

protected:
    // Every key is recorded with its modifiers. Plain F8 and plain F10 open a dialog and a menu,
    // and both block in their own event loop. Later posted keys are handled inside that loop and
    // reach the dialog or the menu rather than this widget.
    void keyPressEvent(QKeyEvent* event) override {
        keys.emplace_back(event->key(), event->modifiers());
        log.push_back("key " + std::to_string(event->key()));
        if (event->key() == Qt::Key_F8 && event->modifiers() == Qt::NoModifier) openDialog();
        if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier) openMenu();
    }

private:
    // As the expert options: a modal dialog with two fields, the first filled, open until closed.
    void openDialog() {
        // This is counted before exec, so a dialog still open when "status" runs is already
        // counted.
        ++dialogsOpened;
        QDialog dialog(this);
        dialog.setWindowTitle(QStringLiteral("Expert options"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLineEdit(QStringLiteral("Salle"), &dialog));
        layout->addWidget(new QLineEdit(&dialog));
        // exec returns only when the dialog is closed, either by an Escape key or by the reject in
        // recordAndCloseWhatIsOpen.
        dialog.exec();
    }

    // Choosing an entry logs "menu First" or "menu Second". exec blocks until an entry is chosen
    // or the menu is closed.
    void openMenu() {
        QMenu menu(this);
        for (const QString& entry : {QStringLiteral("First"), QStringLiteral("Second")})
            menu.addAction(entry, this, [this, entry] { log.push_back("menu " + entry.toStdString()); });
        menu.exec(mapToGlobal(QPoint(10, 10)));
    }

    // Everything is recorded first and closed afterwards; in the other order the counts would
    // always be zero. "popup open" is logged at most once per call. Popups are closed one by one
    // while any is active, then each visible dialog is rejected.
    void recordAndCloseWhatIsOpen() {
        std::vector<QDialog*> dialogs;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible())
                dialogs.push_back(dialog);
        openAtStatus.push_back(static_cast<int>(dialogs.size()));
        std::vector<std::string> fields;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            for (const auto* field : dialog->findChildren<QLineEdit*>()) fields.push_back(field->text().toStdString());
        fieldsAtStatus.push_back(fields);
        if (QApplication::activePopupWidget() != nullptr) log.push_back("popup open");
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        for (QDialog* dialog : dialogs) dialog->reject();
    }

    // Comparing against the application's thread is what makes offMainThread catch a command run
    // from the server's own thread.
    void note(std::string entry) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) offMainThread = true;
        log.push_back(std::move(entry));
    }
};

// Lets the main thread's events run while waiting for done.
void PumpUntil(const std::atomic<bool>& done) {
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Each test gets a shown fake viewer and a port from ovtest::ClosedPort. It also gets options
// whose program name and version are what "name" and "version" answer. Tests may change the
// options before startServer.
class RemoteServerTest : public ::testing::Test {
protected:
    // decimalSeparator is what zoom arguments are read with. ZoomReadsTheUsersDecimalSeparator
    // sets it to "," before starting.
    void SetUp() override {
        ovtest::TestApplication();
        viewer = std::make_unique<FakeViewer>();
        viewer->show();
        port = std::to_string(ovtest::ClosedPort());
        options.listen = true;
        options.port = port;
        options.interfaceAddress = "127.0.0.1";
        options.programName = "OvelioTest";
        options.version = "9.8.7";
        options.decimalSeparator = ".";
        options.keysDelay = 20ms;
    }

    // The server was given the viewer by reference, so it is destroyed first. The last
    // processEvents runs what the teardown left queued before the next test.
    void TearDown() override {
        server.reset();
        // Message boxes of "sendkeys" go with their parent.
        viewer.reset();
        QCoreApplication::processEvents();
    }

    void startServer() {
        server = std::make_unique<RemoteServer>(*viewer, options);
        ASSERT_TRUE(server->start());
    }

    // Sends one request of one or more parts from a client thread and waits for the reply,
    // letting the main thread work meanwhile; nothing when no reply came within timeout.
    std::optional<std::string> askParts(const std::vector<std::string>& parts, std::chrono::milliseconds timeout = 5s,
                                        bool pump = true) {
        // The reply is written by the client thread and read only after join, which gives the
        // happens-before between them.
        std::optional<std::string> reply;
        std::atomic<bool> done = false;
        std::thread client([&] {
            // A fresh REQ socket per request allows exactly one send and one receive. Linger 0
            // lets it close at once even with unsent data, and the receive timeout bounds the
            // wait.
            zmq::socket_t socket(clientContext, zmq::socket_type::req);
            socket.set(zmq::sockopt::linger, 0);
            socket.set(zmq::sockopt::rcvtimeo, static_cast<int>(timeout.count()));
            socket.connect("tcp://127.0.0.1:" + port);
            for (std::size_t i = 0; i < parts.size(); ++i) {
                // Every part but the last carries sndmore, so all the parts travel as one
                // multipart message.
                const auto more = i + 1 < parts.size() ? zmq::send_flags::sndmore : zmq::send_flags::none;
                socket.send(zmq::buffer(parts[i]), more);
            }
            zmq::message_t message;
            // recv gives an empty result when the timeout expires, and reply then stays empty.
            if (socket.recv(message, zmq::recv_flags::none)) reply = message.to_string();
            done = true;
        });
        // With pump false the caller is already on a side thread while the main thread pumps.
        // processEvents must only run on the main thread.
        if (pump) PumpUntil(done);
        client.join();
        return reply;
    }

    std::optional<std::string> ask(const std::string& request, std::chrono::milliseconds timeout = 5s) {
        return askParts({request}, timeout);
    }

    // One context is shared by every client socket of a test and by the port holder in
    // APortInUseLeavesTheServerSilentWithOneLineOnStderr.
    zmq::context_t clientContext;
    std::unique_ptr<FakeViewer> viewer;
    std::unique_ptr<RemoteServer> server;
    RemoteOptions options;
    std::string port;
};

// None of these touch the viewer, so the log stays empty. The command word is case-sensitive and
// ends only at a space, which makes "Echo" and "help\tme" unknown. Words after a known command, as
// in "help me", are ignored. The "echo" reply is a fixed word, the first IPv4 address of the host
// name and the port, not options.programName.
TEST_F(RemoteServerTest, InformationalCommandsAnswerOnTheirOwn) {
    startServer();
    const std::string host = LocalHostName().value_or("unknown");
    const std::string address = FirstIPv4Address(host).value_or("0.0.0.0");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"echo", "Ovelio " + address + ":" + port},
        {"name", "OvelioTest"},
        {"version", "9.8.7"},
        {"who", host},
        {"usage", "echo, name, version, who, usage, help, quit, status, perfs, stats, reinit, sendkeys, ..."},
        {"help", "see api.html"},
        {"perfs", "not implemented"},
        {"stats", "not implemented"},
        {" \t help \r\n", "see api.html"},
        {"help me", "see api.html"},
        {"Echo", "unknown command"},
        {"ECHO", "unknown command"},
        {"right", "unknown command"},
        {"", "unknown command"},
        {" \t\r\n", "unknown command"},
        {"\0echo"s, "unknown command"},
        {"echo\0junk"s, "Ovelio " + address + ":" + port},
        {"help\tme", "unknown command"},
    };
    for (const auto& [request, reply] : cases) EXPECT_EQ(ask(request), reply) << "request \"" << request << "\"";
    EXPECT_TRUE(viewer->log.empty());
}

// The "help" reply names a page that is shipped beside the other help pages, and that page
// tells every command of the table.
TEST_F(RemoteServerTest, HelpNamesAShippedPageThatTellsEveryCommand) {
    // The reply is "see " and a file name, looked up under OV_PROGRAM_DIR/manuel. The file must
    // end in an HTML closing tag and contain "<code>" followed by each name in RemoteCommandTable.
    startServer();
    const std::optional<std::string> reply = ask("help");
    ASSERT_TRUE(reply.has_value());
    const std::string see = "see ";
    // rfind from position 0 only matches at the start, so this is a prefix test.
    ASSERT_EQ(reply->rfind(see, 0), 0u) << *reply;
    const std::string page = std::string(OV_PROGRAM_DIR) + "/manuel/" + reply->substr(see.size());
    std::ifstream in(page, std::ios::binary);
    ASSERT_TRUE(in.good()) << page << " is not shipped";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("</html>"), std::string::npos) << page;
    for (const RemoteCommand& command : RemoteCommandTable())
        EXPECT_NE(text.find("<code>" + std::string(command.name)), std::string::npos) << command.name;
}

// Each command answers "ok" with exactly one viewer call. "aff" passes the first argument, a
// space, then the remaining arguments. So "aff hello" gives "hello " and "aff a  b   c" gives "a b
// c", since the run of spaces after "a" is cut to one. "display" passes all the arguments, spaces
// inside kept.
TEST_F(RemoteServerTest, ViewerCommandsRunOnTheMainThread) {
    startServer();
    const std::vector<std::pair<std::string, std::string>> cases{
        {"quit", "quit"},
        {"pause", "pause"},
        {"save", "save"},
        {"reinit", "reinit"},
        {"left", "arrow " + std::to_string(platform::kVkLeft)},
        {"up", "arrow " + std::to_string(platform::kVkUp)},
        {"down", "arrow " + std::to_string(platform::kVkDown)},
        {"display /tmp/my photos/a b.jpg", "display /tmp/my photos/a b.jpg"},
        {"display   /tmp/x.jpg  ", "display /tmp/x.jpg"},
        {"aff hello", "message [hello ]"},
        {"aff", "message [ ]"},
        {"aff a  b   c", "message [a b   c]"},
        {"aff \xc3\xa9t\xc3\xa9", "message [\xc3\xa9t\xc3\xa9 ]"},
    };
    for (const auto& [request, entry] : cases) {
        viewer->log.clear();
        EXPECT_EQ(ask(request), "ok") << "request \"" << request << "\"";
        EXPECT_EQ(viewer->log, std::vector<std::string>{entry}) << "request \"" << request << "\"";
    }
    EXPECT_FALSE(viewer->offMainThread);
}

// The call is still made: "fail" only reports that remoteSave returned false.
TEST_F(RemoteServerTest, ASnapshotNotWrittenIsAnsweredFail) {
    startServer();
    viewer->saves = false;
    EXPECT_EQ(ask("save"), "fail");
    EXPECT_EQ(viewer->log, std::vector<std::string>{"save"});
    EXPECT_FALSE(viewer->offMainThread);
}

// Five "name value" lines in a fixed order, each ending with a newline, the last included.
TEST_F(RemoteServerTest, StatusHasFiveLines) {
    startServer();
    EXPECT_EQ(ask("status"), "modeSource 3\nstatusSource 2\nstatusProg 0\nmodeParam 0\niScenario 4\n");
    viewer->status = RemoteStatus{1, 1, 3, 5, 7};
    EXPECT_EQ(ask("status"), "modeSource 1\nstatusSource 1\nstatusProg 3\nmodeParam 5\niScenario 7\n");
    EXPECT_FALSE(viewer->offMainThread);
}

// Accepted values are clamped to 1..8: 0 and -3 give 1, while 20 and 1e300 give 8. Words after the
// first argument are ignored. The refused texts leave the log empty and the zoom at the 1.5 last
// set. "zoom\t2" and "Zoom 2" are not the command at all.
TEST_F(RemoteServerTest, ZoomIsClampedAndRefusesWhatIsNotANumber) {
    startServer();
    const std::vector<std::pair<std::string, float>> set{
        {"zoom 2", 2.0f}, {"  zoom   3  ", 3.0f}, {"zoom 0", 1.0f}, {"zoom 2.5 extra", 2.5f},
        {"zoom -3", 1.0f}, {"zoom 20", 8.0f}, {"zoom 1e300", 8.0f}, {"zoom 8", 8.0f}, {"zoom 1.5", 1.5f},
    };
    for (const auto& [request, zoom] : set) {
        // Resetting to 4 each time means a request that never reached remoteSetZoom cannot pass by
        // a leftover value.
        viewer->zoom = 4.0f;
        EXPECT_EQ(ask(request), "ok") << request;
        EXPECT_EQ(viewer->zoom, zoom) << request;
    }
    viewer->log.clear();
    for (const std::string request : {"zoom", "zoom nan", "zoom NaN", "zoom inf", "zoom -infinity", "zoom 2x",
                                      "zoom 1,5", "zoom 0x10", "zoom 1e999", "zoom ,", "zoom\t2", "Zoom 2"}) {
        const std::string expected = request == "Zoom 2" || request == "zoom\t2" ? "unknown command" : "fail";
        EXPECT_EQ(ask(request), expected) << request;
    }
    EXPECT_TRUE(viewer->log.empty());
    EXPECT_EQ(viewer->zoom, 1.5f);
}

// With "," as the separator, "1.5" is refused and the zoom keeps its initial 1.0.
TEST_F(RemoteServerTest, ZoomReadsTheUsersDecimalSeparator) {
    options.decimalSeparator = ",";
    startServer();
    EXPECT_EQ(ask("zoom 1.5"), "fail");
    EXPECT_EQ(viewer->zoom, 1.0f);
    EXPECT_EQ(ask("zoom 1,5"), "ok");
    EXPECT_EQ(viewer->zoom, 1.5f);
}

// The separator must match the text exactly. A leading "+" is allowed, but a trailing space or
// letter is not. 0.999 and -0 become 1, and 8.001 becomes 8. "1e400" is out of range and refused,
// unlike a huge but finite value.
TEST(ZoomArgument, NumberFormatAndBounds) {
    struct Case {
        const char* text;
        const char* separator;
        std::optional<float> zoom;
    };
    const Case cases[] = {
        {"2", ".", 2.0f},       {"1.5", ".", 1.5f},   {"1,5", ",", 1.5f},    {"1.5", ",", std::nullopt},
        {"1,5", ".", std::nullopt}, {"+3", ".", 3.0f}, {"0.999", ".", 1.0f}, {"8.001", ".", 8.0f},
        {"-0", ".", 1.0f},      {"", ".", std::nullopt}, {"nan", ".", std::nullopt}, {"inf", ".", std::nullopt},
        {"1e400", ".", std::nullopt}, {"2 ", ".", std::nullopt}, {"2a", ".", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ZoomArgument(c.text, c.separator), c.zoom) << c.text << " with " << c.separator;
}

// The parts are joined before parsing. "zoom" and " 3" make "zoom 3", and "aff hel", "lo", "
// world" make "aff hello world", so the first argument is "hello" and the rest "world". A zero
// byte in the middle part cuts the request to "name".
TEST_F(RemoteServerTest, MultipartRequestIsReadWholeAndAnsweredOnce) {
    startServer();
    EXPECT_EQ(askParts({"zoom", " 3"}), "ok");
    EXPECT_EQ(viewer->zoom, 3.0f);
    EXPECT_EQ(askParts({"aff hel", "lo", " world"}), "ok");
    EXPECT_EQ(viewer->log.back(), "message [hello world]");
    EXPECT_EQ(askParts({"name", "\0"s, "junk"}), "OvelioTest");
    // Nothing of those parts is left over to be taken for a request.
    EXPECT_EQ(ask("version"), "9.8.7");
}

// A request of exactly kMaxRequestBytes, "aff " and limit minus 4 bytes, is carried out. Longer
// requests are answered "fail" without reaching the viewer, however they are split. The 30 s
// timeout leaves room for the large transfers.
TEST_F(RemoteServerTest, RequestSizeIsBounded) {
    startServer();
    const auto limit = static_cast<std::size_t>(RemoteServer::kMaxRequestBytes);
    const auto partLimit = static_cast<std::size_t>(RemoteServer::kMaxPartBytes);
    // At the limit: answered.
    const std::string request = "aff " + std::string(limit - 4, 'x');
    EXPECT_EQ(ask(request), "ok");
    // Over it, however it is sent: read, refused with one reply, never carried out.
    const struct {
        const char* what;
        std::vector<std::string> parts;
    } tooLong[] = {
        {"one byte over in one part", {request + "x"}},
        {"65 KiB in one part", {"aff " + std::string(65 * 1024, 'x')}},
        {"the largest part the socket takes", {"aff " + std::string(partLimit - 4, 'x')}},
        {"two parts over together", {"aff " + std::string(limit / 2, 'x'), std::string(limit / 2, 'y')}},
        {"many large parts", std::vector<std::string>(8, "aff " + std::string(limit * 2, 'z'))},
    };
    viewer->log.clear();
    for (const auto& c : tooLong) {
        EXPECT_EQ(askParts(c.parts, 30s), "fail") << c.what;
        // The server goes on serving after each.
        EXPECT_EQ(ask("name"), "OvelioTest") << c.what;
    }
    EXPECT_TRUE(viewer->log.empty());
}

// The part is one byte over kMaxPartBytes. The short timeout only bounds the wait for a reply that
// never comes.
TEST_F(RemoteServerTest, APartTooLargeForTheSocketCostsOnlyItsSender) {
    startServer();
    // The socket disconnects the sender before the server sees a byte of it: nothing can reach
    // the sender's connection any more, so that request goes unanswered...
    const std::string giant(static_cast<std::size_t>(RemoteServer::kMaxPartBytes) + 1, 'x');
    EXPECT_EQ(ask(giant, 1500ms), std::nullopt);
    // ...and the server serves the next client at once.
    EXPECT_EQ(ask("name"), "OvelioTest");
    EXPECT_TRUE(viewer->log.empty());
}

// "{F7}+(ab)~" gives F7, Shift+A, Shift+B, then Return: four keys. The loop waits up to about half
// a second for all four.
TEST_F(RemoteServerTest, SendKeysPostsKeysToTheFocusedWindow) {
    startServer();
    EXPECT_EQ(ask("sendkeys {F7}+(ab)~"), "ok");
    // The posted keys arrive through the main thread's event loop.
    for (int i = 0; i < 50 && viewer->keys.size() < 4; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const std::vector<std::pair<int, Qt::KeyboardModifiers>> expected{
        {Qt::Key_F7, Qt::NoModifier}, {Qt::Key_A, Qt::ShiftModifier}, {Qt::Key_B, Qt::ShiftModifier},
        {Qt::Key_Return, Qt::NoModifier}};
    EXPECT_EQ(viewer->keys, expected);

    // A command after the keys sees what they did: they are handled before its hand-over.
    viewer->log.clear();
    // Both requests come from one side thread without pumping between them. The log thus shows
    // whether the two Left keys were handled before the status hand-over.
    std::atomic<bool> done = false;
    std::thread client([&] {
        EXPECT_EQ(askParts({"sendkeys {LEFT 2}"}, 5s, false), "ok");
        EXPECT_EQ(askParts({"status"}, 5s, false).has_value(), true);
        done = true;
    });
    PumpUntil(done);
    client.join();
    const std::string left = "key " + std::to_string(Qt::Key_Left);
    EXPECT_EQ(viewer->log, (std::vector<std::string>{left, left, "status"}));
}

TEST_F(RemoteServerTest, SendKeysReachesTheMenuShortCuts) {
    startServer();
    // The action uses Qt's default window-shortcut context, so the window must be active for
    // Ctrl+S to fire.
    viewer->activateWindow();
    EXPECT_EQ(ask("sendkeys ^s"), "ok");
    for (int i = 0; i < 50 && viewer->log.empty(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(viewer->log, std::vector<std::string>{"shortcut save"});
}

// Each key goes where a typed key would go when it is handled: after a key that opens a dialog or
// a menu, the keys that follow go to it, not to the window that had the focus when they came.
TEST_F(RemoteServerTest, SendKeysGoWhereTypedKeysWouldWhenEachIsHandled) {
    // In "{F8}{F8}{F8}" the later F8s go to the open dialog, so only one is opened.
    // "{F8}{TAB}x{ESC}{F8}" discards the edit, and the second dialog shows "Salle" and "" again.
    // In "{F10}{DOWN}{DOWN}~" the second entry runs and the menu is closed by the time "status"
    // arrives. "{F10}{ESC}{F8}ok" types "ok" after "Salle".
    startServer();
    viewer->activateWindow();
    viewer->setFocus();
    const struct {
        const char* keys;
        int opened;                       // dialogs the keys opened
        int open;                         // still open when the next command runs
        std::vector<std::string> fields;  // the open dialog's fields then
        std::vector<std::string> menu;    // menu entries run
    } cases[] = {
        {"{F8}{ESC}", 1, 0, {}, {}},
        {"{F8}{F8}{F8}", 1, 1, {"Salle", ""}, {}},
        {"{F8}^a{BS}hello{TAB}world", 1, 1, {"hello", "world"}, {}},
        {"{F8}{TAB}x{ESC}{F8}", 2, 1, {"Salle", ""}, {}},
        {"{F10}{DOWN}{DOWN}~", 0, 0, {}, {"menu Second"}},
        {"{F10}{ESC}{F8}ok", 1, 1, {"Salleok", ""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // The counters are cleared per case, so each case's single "status" call gives one entry.
        viewer->dialogsOpened = 0;
        viewer->openAtStatus.clear();
        viewer->fieldsAtStatus.clear();
        viewer->log.clear();
        std::atomic<bool> done = false;
        std::thread client([&] {
            EXPECT_EQ(askParts({"sendkeys "s + c.keys}, 5s, false), "ok");
            EXPECT_EQ(askParts({"status"}, 5s, false).has_value(), true);
            done = true;
        });
        PumpUntil(done);
        client.join();
        EXPECT_EQ(viewer->dialogsOpened, c.opened);
        EXPECT_EQ(viewer->openAtStatus, std::vector<int>{c.open});
        EXPECT_EQ(viewer->fieldsAtStatus, std::vector<std::vector<std::string>>{c.fields});
        std::vector<std::string> menu;
        // Only menu entries and "popup open" are kept, so a menu still open at "status" would show
        // up here.
        for (const auto& entry : viewer->log)
            if (entry.starts_with("menu ") || entry == "popup open") menu.push_back(entry);
        EXPECT_EQ(menu, c.menu);
    }
}

// Collects the texts of the visible message boxes titled "SendKeys" that "sendkeys" leaves open.
std::vector<QString> SendKeysBoxes() {
    std::vector<QString> texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() && box->windowTitle() == QStringLiteral("SendKeys")) texts.push_back(box->text());
    }
    return texts;
}

TEST_F(RemoteServerTest, SendKeysSyntaxErrorsShowMessageBoxesAndStillAnswerOk) {
    startServer();
    // The euro sign has no key ("Invalid KeyName"), "{BOGUS}" is an unknown name ("Invalid Key
    // Name") and "{LEFT" is never closed ("No Close"). "ok" comes anyway, and only a and b are
    // typed.
    EXPECT_EQ(ask(std::string("sendkeys a\xe2\x82\xac{BOGUS}b{LEFT")), "ok");
    QCoreApplication::processEvents();
    auto boxes = SendKeysBoxes();
    // The order of top-level widgets is not fixed, hence the sort.
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(boxes, (std::vector<QString>{"Invalid Key Name", "Invalid KeyName", "No Close"}));
    for (int i = 0; i < 50 && viewer->keys.size() < 2; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const std::vector<std::pair<int, Qt::KeyboardModifiers>> expected{{Qt::Key_A, Qt::NoModifier},
                                                                       {Qt::Key_B, Qt::NoModifier}};
    EXPECT_EQ(viewer->keys, expected);
}

TEST_F(RemoteServerTest, ShutdownWhileARequestWaitsForTheMainThread) {
    startServer();
    ASSERT_EQ(ask("name"), "OvelioTest");
    std::optional<std::string> reply;
    std::atomic<bool> done = false;
    // The main thread does not run its events: the hand-over of "save" stays queued.
    std::thread client([&] {
        reply = askParts({"save"}, 5s, false);
        done = true;
    });
    // The wait lets "save" reach the server and be queued. done still false shows the reply is
    // held until the hand-over runs.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(done);
    // Stopped from a helper thread so that a deadlock fails the test instead of hanging it.
    auto stopping = std::async(std::launch::async, [&] { server->stop(); });
    const bool stopped = stopping.wait_for(3s) == std::future_status::ready;
    EXPECT_TRUE(stopped) << "stop() waits for the main thread";
    while (stopping.wait_for(10ms) != std::future_status::ready) QCoreApplication::processEvents();
    client.join();
    // The client got its answer: the command could not run.
    EXPECT_EQ(reply, "fail");
    // The queued hand-over never runs afterwards.
    QCoreApplication::processEvents();
    // Running every posted event proves the queued "save" was dropped rather than only delayed.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(viewer->log.empty());
    server.reset();
}

// Without listen, waitForListen reports NotAsked and nothing answers on the port within 500 ms.
TEST_F(RemoteServerTest, NoServerUnlessAsked) {
    options.listen = false;
    startServer();
    EXPECT_EQ(server->waitForListen(5s), RemoteServer::ListenState::NotAsked);
    EXPECT_EQ(ask("name", 500ms), std::nullopt);
}

TEST_F(RemoteServerTest, APortInUseLeavesTheServerSilentWithOneLineOnStderr) {
    // Another server holds the port.
    zmq::socket_t holder(clientContext, zmq::socket_type::rep);
    holder.set(zmq::sockopt::linger, 0);
    holder.bind("tcp://127.0.0.1:" + port);
    testing::internal::CaptureStderr();
    startServer();
    const auto state = server->waitForListen(5s);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(state, RemoteServer::ListenState::Failed);
    EXPECT_EQ(output, "Remote commands: cannot listen on tcp://127.0.0.1:" + port + ": Address already in use\n");
}

TEST_F(RemoteServerTest, APortTextThatIsNoPortIsNotBound) {
    // Each text fails before binding with the same one-line message. The server is reset so that
    // every text gets a fresh one.
    for (const std::string text : {"0", "65536", "-5", "abc", ""}) {
        options.port = text;
        testing::internal::CaptureStderr();
        startServer();
        const auto state = server->waitForListen(5s);
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_EQ(state, RemoteServer::ListenState::Failed) << text;
        EXPECT_EQ(output, "Remote commands: cannot listen on tcp://127.0.0.1:" + text + ": not a port number\n");
        server.reset();
    }
}

TEST(RemoteServerEndpoint, EveryInterfaceByDefault) {
    RemoteOptions options;
    options.port = "6000";
    // With default options the endpoint binds "*", every interface.
    EXPECT_EQ(RemoteServer::Endpoint(options), "tcp://*:6000");
}

// The main window's server as the command line makes it: listening only when asked, then on
// every interface unless OV_REMOTE_INTERFACE names one.
TEST(RemoteCommandServer, ListensWhenAskedOnEveryInterfaceOrTheOneNamed) {
    const struct {
        bool listen;
        const char* port;
        const char* named;  // OV_REMOTE_INTERFACE; nullptr: not set
        const char* endpoint;
    } cases[] = {
        {true, "5550", nullptr, "tcp://*:5550"},
        {false, "5550", nullptr, "tcp://*:5550"},
        {true, "6000", "127.0.0.1", "tcp://127.0.0.1:6000"},
        {true, "6000", "", "tcp://*:6000"},
    };
    // An unset or empty OV_REMOTE_INTERFACE gives "*", and a named one is used as it stands. The
    // endpoint is built the same even when listen is false.
    for (const auto& c : cases) {
        if (c.named != nullptr)
            setenv("OV_REMOTE_INTERFACE", c.named, 1);
        else
            unsetenv("OV_REMOTE_INTERFACE");
        const RemoteCommandServer server(c.listen, c.port);
        EXPECT_EQ(server.options().listen, c.listen) << c.endpoint;
        EXPECT_EQ(RemoteServer::Endpoint(server.options()), c.endpoint);
    }
    // Unsetting it keeps the variable from leaking into later tests.
    unsetenv("OV_REMOTE_INTERFACE");
}

}  // namespace
