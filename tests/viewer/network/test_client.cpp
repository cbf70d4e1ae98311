// The network client on a shared frame memory of the test's own: what a poll takes and how it
// fills the source bitmap, the refused starts, the error path to WM_APP+109 and the statistics
// log with a hand-set clock. No media server here (see test_client_end_to_end.cpp).
#include "tests/platform/sharedmem/shm_fixture.h"

#include "include/ov/app_messages.h"
#include "include/ov/frame.h"
#include "platform/bitmap/Bitmap24.h"
#include "tests/support/root_only.h"
#include "tests/support/test_application.h"
#include "viewer/network/NetworkCameras.h"
#include "viewer/network/TClient.h"
#include "viewer/remote/MainThreadCall.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Counts the application messages of one number posted to one object.
class MessageCounter : public QObject {
public:
    MessageCounter(QObject* watched, int message) : message_(message) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == message_) ++count;
        return false;
    }

private:
    int message_;
};

// Lets posted messages run: once, and again until the span has passed.
void RunEventsFor(std::chrono::milliseconds span) {
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (span.count() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (timer.elapsed() < span.count());
}

// Lets posted messages run until done() holds; false when it did not within a generous time.
template <class Done>
bool RunEventsUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000) return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs `replace` once, on the main thread, when the client's first hand-over from another
// thread (a queued call: the player's error) is delivered, before the client acts on it.
class HandOverInterceptor : public QObject {
public:
    HandOverInterceptor(QObject* watched, std::function<void()> replace)
        : watched_(watched), replace_(std::move(replace)) {
        watched_->installEventFilter(this);
    }
    ~HandOverInterceptor() override { watched_->removeEventFilter(this); }
    bool ran = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall && !ran) {
            ran = true;
            replace_();
        }
        return false;
    }

private:
    QObject* watched_;
    std::function<void()> replace_;
};

// A frame whose every byte says where it lies: row, column byte and frame number.
std::vector<std::uint8_t> PositionFrame(int width, int height, int number) {
    const std::int64_t step = ov::frameRowStep(width);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(step * height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < 3 * width; ++i)
            pixels[static_cast<std::size_t>(y * step + i)] = static_cast<std::uint8_t>(y * 37 + i * 3 + number);
    return pixels;
}

class Client : public SharedFrameFixture {
protected:
    void SetUp() override {
        ovtest::TestApplication();
        SharedFrameFixture::SetUp();
        NetworkCameras() = NetworkCameraTable{};
        client = MakeClient();
        objectName_ = platform::SharedFrameObjectName();  // the memory the client made
        stops = std::make_unique<MessageCounter>(client.get(), ov::kMsgStopNetwork);
        frames = std::make_unique<MessageCounter>(client.get(), ov::kMsgFrame);
    }
    // A client on the fixture's option, clock and message box.
    std::unique_ptr<TClient> MakeClient() {
        TClient::Environment environment;
        environment.logStatistics = [this] { return logOn; };
        environment.clock = [this] { return clock; };
        environment.showMessage = [this](const QString& text) { messages << text; };
        return std::make_unique<TClient>(std::move(environment));
    }

    void TearDown() override {
        client.reset();
        RunEventsFor(std::chrono::milliseconds(0));
        NetworkCameras() = NetworkCameraTable{};
        SharedFrameFixture::TearDown();
    }

    // Writes a frame numbered `number` as the transform does; `length` replaces the byte count.
    void Write(std::int32_t number, int width, int height, std::int64_t startTime = 0, std::int32_t length = -1) {
        const std::vector<std::uint8_t> pixels = PositionFrame(width, height, number);
        ov::SharedFrameHeader header{};
        header.dataOffset = ov::kSharedFrameDataOffset;
        header.dataLength = length >= 0 ? length : static_cast<std::int32_t>(pixels.size());
        header.height = height;
        header.width = width;
        header.frameCounter = number;
        header.startTime = startTime;
        header.stopTime = startTime + 400000;
        ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header, pixels.data()), 0);
    }

    int Read() {
        const std::vector<std::uint8_t>* block = nullptr;
        return client->ReadSharedFrame(block);
    }

    void SetCamera0(const std::string& alias, const std::string& address) {
        NetworkCameras()[0].alias.Assign(alias);
        NetworkCameras()[0].address.Assign(address);
    }

    bool logOn = false;
    LogClock clock{3, 14, 15, 9, 7};
    QStringList messages;
    std::unique_ptr<TClient> client;
    std::unique_ptr<MessageCounter> stops;
    std::unique_ptr<MessageCounter> frames;
};

TEST_F(Client, ZeroedMappingAndFrameZeroAreNothingNewFrameOneIsTaken) {
    EXPECT_EQ(Read(), 3);
    Write(0, 4, 2);
    EXPECT_EQ(Read(), 3);
    Write(1, 4, 2);
    const std::vector<std::uint8_t>* block = nullptr;
    ASSERT_EQ(client->ReadSharedFrame(block), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(*block, PositionFrame(4, 2, 1));
    EXPECT_EQ(client->frameWidth(), 4);
    EXPECT_EQ(client->frameHeight(), 2);
    EXPECT_EQ(client->lastTaken(), 1);
    EXPECT_EQ(Read(), 3);  // the same frame again
}

TEST_F(Client, FramesFiveSixAndNineAfterFourCountZeroZeroAndTwoLost) {
    logOn = true;
    Write(4, 3, 3);
    ASSERT_EQ(Read(), 0);
    const struct {
        std::int32_t number;
        std::int32_t lost;
    } cases[] = {{5, 0}, {6, 0}, {9, 2}};
    for (const auto& c : cases) {
        const std::int32_t before = client->statistics().lost;
        Write(c.number, 3, 3);
        ASSERT_EQ(Read(), 0) << c.number;
        EXPECT_EQ(client->statistics().lost - before, c.lost) << c.number;
    }
    EXPECT_EQ(client->statistics().received, 4);
}

TEST_F(Client, WithoutTheLogOptionNothingIsCounted) {
    Write(3, 3, 3);
    ASSERT_EQ(Read(), 0);
    client->CountProcessedFrame();
    EXPECT_EQ(client->statistics().received, 0);
    EXPECT_EQ(client->statistics().lost, 0);
    EXPECT_EQ(client->statistics().processed, 0);
    logOn = true;
    client->CountProcessedFrame();
    EXPECT_EQ(client->statistics().processed, 1);
}

TEST_F(Client, EmptyFrameIsUnreadableUntilANewFrameComes) {
    Write(2, 4, 2);
    ASSERT_EQ(Read(), 0);
    Write(3, 4, 2, 0, 0);
    EXPECT_EQ(Read(), 2);
    EXPECT_EQ(client->lastTaken(), 2);
    EXPECT_EQ(Read(), 2);  // the same header, examined again
    Write(4, 4, 2);
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(client->lastTaken(), 4);
}

TEST_F(Client, FrameLargerThanTheMappingShowsTheRowsItHolds) {
    TBitmap24 bitmap;
    std::uint8_t busy = 0;
    client->SetSourceBitmap(bitmap, busy);
    // 4096 x 2160: the writer cuts it and keeps its byte count; the poll copies the rows that lie
    // wholly within what the mapping holds, and the others keep the bitmap's fill.
    constexpr int width = 4096;
    constexpr int height = 2160;
    const std::int64_t step = ov::frameRowStep(width);
    const std::vector<std::uint8_t> pixels = PositionFrame(width, height, 5);
    ov::SharedFrameHeader header{};
    header.dataOffset = ov::kSharedFrameDataOffset;
    header.width = width;
    header.height = height;
    header.dataLength = static_cast<std::int32_t>(pixels.size());
    header.frameCounter = 5;
    ASSERT_GT(header.dataLength, ov::kSharedFramePixelCapacity);
    ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header, pixels.data()), 0);
    client->Timer1Timer();
    EXPECT_EQ(client->lastTaken(), 5);
    ASSERT_EQ(bitmap.width(), width);
    ASSERT_EQ(bitmap.height(), height);
    const std::int64_t whole = ov::kSharedFramePixelCapacity / step;
    ASSERT_GT(whole, 0);
    ASSERT_LT(whole, height);
    for (int y = 0; y < height; ++y) {
        const std::vector<std::uint8_t> row(bitmap.row(y), bitmap.row(y) + 3 * width);
        if (y < whole)
            ASSERT_EQ(row, std::vector<std::uint8_t>(pixels.begin() + y * step, pixels.begin() + y * step + 3 * width))
                << "row " << y;
        else
            ASSERT_EQ(row, std::vector<std::uint8_t>(3 * width, 255)) << "row " << y;
    }
    RunEventsFor(std::chrono::milliseconds(0));
    EXPECT_EQ(frames->count, 1);
}

TEST_F(Client, HeaderThatIsNoFrameIsNeverFollowed) {
    ov::SharedFrameHeader header{};
    header.dataOffset = ov::kSharedFrameDataOffset;
    header.frameCounter = 5;
    const std::vector<std::uint8_t> pixels(64, 7);
    // No width, or rows stored top-down (a negative height): not a frame the poll can copy.
    for (const auto& [width, height] : {std::pair{0, 2}, std::pair{4, -2}}) {
        header.width = width;
        header.height = height;
        header.dataLength = 64;
        ++header.frameCounter;
        ASSERT_EQ(platform::WriteSharedFrameTo(objectName_, header, pixels.data()), 0);
        EXPECT_EQ(Read(), 3) << width << " x " << height;
    }
    EXPECT_EQ(client->lastTaken(), 0);
}

TEST_F(Client, WithoutTheMappingEveryPollFindsNone) {
    client->FormClose();
    EXPECT_EQ(Read(), 1);
}

TEST_F(Client, PollCopiesTheRowsBottomUpAndAnnouncesTheFrame) {
    TBitmap24 bitmap;
    std::uint8_t busy = 0;
    client->SetSourceBitmap(bitmap, busy);
    constexpr int width = 7;  // odd: every row has padding
    constexpr int height = 5;
    Write(1, width, height);
    client->Timer1Timer();
    EXPECT_EQ(busy, 0);
    ASSERT_EQ(bitmap.width(), width);
    ASSERT_EQ(bitmap.height(), height);
    const std::vector<std::uint8_t> expected = PositionFrame(width, height, 1);
    const auto step = ov::frameRowStep(width);
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(std::vector<std::uint8_t>(bitmap.row(y), bitmap.row(y) + 3 * width),
                  std::vector<std::uint8_t>(expected.begin() + y * step, expected.begin() + y * step + 3 * width))
            << "row " << y;
    RunEventsFor(std::chrono::milliseconds(0));
    EXPECT_EQ(frames->count, 1);
    EXPECT_FALSE(client->Timer1->isActive());  // not playing: the poll ends

    client->Timer1Timer();  // nothing new: nothing announced
    RunEventsFor(std::chrono::milliseconds(0));
    EXPECT_EQ(frames->count, 1);
}

TEST_F(Client, PollLeavesABusyBitmapAndTakesTheFrameNextTime) {
    TBitmap24 bitmap;
    std::uint8_t busy = 1;
    client->SetSourceBitmap(bitmap, busy);
    Write(1, 4, 4);
    client->Timer1Timer();
    EXPECT_EQ(client->lastTaken(), 0);
    EXPECT_TRUE(bitmap.empty());
    busy = 0;
    client->Timer1Timer();
    EXPECT_EQ(client->lastTaken(), 1);
    EXPECT_EQ(bitmap.width(), 4);
}

// A remote command handed over while the poll dispatches pending messages (a "save" that reads
// the source bitmap) runs after the poll, with the bitmap free, and its caller gets its reply.
TEST_F(Client, ACommandArrivingDuringThePollRunsAfterItWithTheBitmapFree) {
    TBitmap24 bitmap;
    std::uint8_t busy = 0;
    client->SetSourceBitmap(bitmap, busy);
    MainThreadCall calls;
    std::thread remote;
    std::string seen;  // what the command found, on the main thread
    std::optional<std::string> reply;
    bool queuedInThePoll = false;
    client->SetFrameGate([&] {
        // The command comes while the poll holds the bitmap, before it lets messages run.
        remote = std::thread([&] {
            reply = calls.call([&] {
                seen = busy != 0 ? "busy" : "free";
                return seen;
            });
        });
        QElapsedTimer waited;
        waited.start();
        while (calls.waiting() == 0 && waited.elapsed() < 20000) std::this_thread::yield();
        queuedInThePoll = calls.waiting() > 0;
        return true;
    });
    Write(1, 4, 4);
    client->Timer1Timer();
    EXPECT_TRUE(queuedInThePoll) << "the command was not handed over while the poll held the bitmap";
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(client->lastTaken(), 1);
    ASSERT_TRUE(RunEventsUntil([&] { return !seen.empty(); }));
    remote.join();
    EXPECT_EQ(seen, "free");
    EXPECT_EQ(reply, std::optional<std::string>("free"));
}

TEST_F(Client, NewFrameSizeResizesTheBitmapAndRowsMissingFromTheFrameKeepTheFill) {
    TBitmap24 bitmap;
    std::uint8_t busy = 0;
    client->SetSourceBitmap(bitmap, busy);
    Write(1, 8, 4);
    client->Timer1Timer();
    ASSERT_EQ(bitmap.width(), 8);
    // 5 x 3, but the byte count covers two rows and a half: the third row is not copied.
    const auto step = ov::frameRowStep(5);
    Write(2, 5, 3, 0, static_cast<std::int32_t>(2 * step + step / 2));
    client->Timer1Timer();
    ASSERT_EQ(bitmap.width(), 5);
    ASSERT_EQ(bitmap.height(), 3);
    const std::vector<std::uint8_t> expected = PositionFrame(5, 3, 2);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::vector<std::uint8_t>(bitmap.row(y), bitmap.row(y) + 15),
                  std::vector<std::uint8_t>(expected.begin() + y * step, expected.begin() + y * step + 15));
    EXPECT_EQ(std::vector<std::uint8_t>(bitmap.row(2), bitmap.row(2) + 15), std::vector<std::uint8_t>(15, 255));
}

TEST_F(Client, StartWithoutAUsableCameraRowShowsTheMessageAndConnectsNot) {
    const struct {
        std::string alias;
        std::string address;
    } cases[] = {
        {"", "127.0.0.1:8554"},
        {"cam1", ""},
        {std::string(32, 'a'), "127.0.0.1:8554"},  // longer than the player takes
        {"cam1", "camera-server-of-the-big-room.example.org:8554"},
    };
    for (const auto& c : cases) {
        messages.clear();
        SetCamera0(c.alias, c.address);
        client->Start();
        EXPECT_FALSE(client->Playing()) << c.alias << " " << c.address;
        EXPECT_FALSE(client->Timer1->isActive());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], TClient::kStartMessage);
    }
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(stops->count, 0);
    EXPECT_TRUE(TClient::kStartMessage.startsWith(QStringLiteral("Vérifiez la sélection de la caméra réseau\n")));
}

TEST_F(Client, CameraIndexOutsideTheTableIsIgnored) {
    client->SetCamera(2);
    client->SetCamera(4);
    client->SetCamera(-1);
    EXPECT_EQ(client->cameraIndex(), 2);
}

TEST_F(Client, PlayerErrorBecomesOneStopMessageForTheCurrentConnectionOnly) {
    SetCamera0(std::string(31, 'a'), "bad host");  // refused by the player: one error event
    client->Start();
    EXPECT_TRUE(client->Playing());
    EXPECT_TRUE(client->Timer1->isActive());
    ASSERT_TRUE(RunEventsUntil([this] { return stops->count > 0; }));
    RunEventsFor(std::chrono::milliseconds(300));  // time for a second one to show
    EXPECT_EQ(stops->count, 1);
    EXPECT_TRUE(messages.isEmpty());

    // An error queued for a connection that a new start, or a stop, replaced before the error
    // reached the main thread is dropped: the replacement runs as the error is about to act.
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "new start" : "stop");
        stops->count = 0;
        client->Start();
        HandOverInterceptor interceptor(client.get(), [this, restart] {
            if (restart)
                client->Start();
            else
                client->Stop();
        });
        ASSERT_TRUE(RunEventsUntil([&interceptor] { return interceptor.ran; }));
        EXPECT_EQ(client->Playing(), restart);
        EXPECT_EQ(client->Timer1->isActive(), restart);
        if (restart) {
            // The new connection's own error still stops the source, once.
            ASSERT_TRUE(RunEventsUntil([this] { return stops->count > 0; }));
        }
        RunEventsFor(std::chrono::milliseconds(300));  // time for a second one to show
        EXPECT_EQ(stops->count, restart ? 1 : 0);
    }
}

class ClientLog : public Client {
protected:
    void SetUp() override {
        Client::SetUp();
        folder = ovtest::MakeTempFolder((fs::temp_directory_path() / "ovlogXXXXXX").string());
        previous = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(folder);
        Client::TearDown();
    }

    std::string Contents(const std::string& name) const {
        std::ifstream in(fs::path(folder) / name, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::string folder;
    fs::path previous;
};

TEST_F(ClientLog, FirstStartWritesTheHeaderThenEachMinuteALine) {
    logOn = true;
    SetCamera0("cam1", "bad host");
    client->Start();
    EXPECT_TRUE(client->Timer2->isActive());
    EXPECT_EQ(client->Timer2->interval(), 60000);
    EXPECT_EQ(client->logFileName(), "Log03141509.txt");
    const std::string header(LogHeaderLine());
    EXPECT_EQ(Contents("Log03141509.txt"), header);

    // The hand-computed minute: frames 1, 2, 4, 5 at 0, 40, 80 and 130 ms, three of them processed.
    const std::int64_t starts[] = {0, 400000, 800000, 1300000};
    const std::int32_t numbers[] = {1, 2, 4, 5};
    for (int i = 0; i < 4; ++i) {
        Write(numbers[i], 1920, 1080, starts[i]);
        ASSERT_EQ(Read(), 0);
    }
    for (int i = 0; i < 3; ++i) client->CountProcessedFrame();
    clock = LogClock{3, 14, 15, 10, 7};
    client->Log();
    // A minute without frames, after the camera stopped: the log goes on.
    client->Stop();
    EXPECT_TRUE(client->Timer2->isActive());
    clock = LogClock{3, 14, 15, 11, 7};
    client->Log();
    EXPECT_EQ(Contents("Log03141509.txt"),
              header + "15:10:7 ; 191409 ; 23.0769 ; 3 ; 1 ; 4.71405 ; \r\n" + "15:11:7 ; 0 ; 0 ; 0 ; 0 ; 0 ; \r\n");

    // Off: silent at once; a start with the option off disables the minute timer.
    logOn = false;
    client->Log();
    client->Start();
    EXPECT_FALSE(client->Timer2->isActive());
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "Log03141509.txt");
}

TEST_F(ClientLog, FileThatCannotBeOpenedKeepsTheCountsAndTakesANewNameNextTime) {
    logOn = true;
    fs::create_directory(fs::path(folder) / "Log03141509.txt");  // in the way of the file
    client->CountProcessedFrame();
    client->Log();
    EXPECT_EQ(client->statistics().processed, 1);
    clock = LogClock{3, 14, 15, 10, 0};
    client->Log();
    EXPECT_EQ(client->logFileName(), "Log03141510.txt");
    EXPECT_EQ(Contents("Log03141510.txt"), std::string(LogHeaderLine()));
    EXPECT_EQ(client->statistics().processed, 0);
}

TEST_F(ClientLog, APlantedLinkPipeOrOtherUsersFileIsNeverAppendedTo) {
    logOn = true;
    const fs::path here(folder);
    const std::string name = "Log03141509.txt";
    const struct {
        const char* what;
        std::function<void()> plant;
        fs::path victim;       // where a line would end up
        std::string contents;  // what it holds, and must go on holding ("" when it must not exist)
        bool needsRoot;        // giving a file to another user
    } cases[] = {
        {"a link to a file",
         [&] {
             std::ofstream(here / "theirs.txt") << "theirs";
             fs::create_symlink(here / "theirs.txt", here / name);
         },
         here / "theirs.txt", "theirs", false},
        {"a link to no file yet", [&] { fs::create_symlink(here / "made.txt", here / name); }, here / "made.txt", "",
         false},
        {"a pipe", [&] { ASSERT_EQ(mkfifo((here / name).c_str(), 0600), 0); }, here / name, "", false},
        {"another user's file",
         [&] {
             std::ofstream(here / name) << "foreign";
             ASSERT_EQ(chown((here / name).c_str(), 65534, 65534), 0);
         },
         here / name, "foreign", true},
    };
    // The rows that need root are left to the end on an ordinary account.
    std::string notRun;
    for (const auto& c : cases) {
        if (c.needsRoot && geteuid() != 0) {
            notRun += std::string(notRun.empty() ? "" : ", ") + c.what;
            continue;
        }
        SCOPED_TRACE(c.what);
        client.reset();
        client = MakeClient();
        clock = LogClock{3, 14, 15, 9, 0};
        c.plant();
        // A pipe's reader, so that a writer would go through at once instead of waiting.
        const int reader = fs::is_fifo(here / name) ? open((here / name).c_str(), O_RDONLY | O_NONBLOCK) : -1;
        client->CountProcessedFrame();
        client->Log();
        if (reader >= 0) {
            char byte = 0;
            EXPECT_LE(read(reader, &byte, 1), 0) << "a line went into the pipe";
        } else if (c.contents.empty()) {
            EXPECT_FALSE(fs::exists(c.victim));
        } else {
            EXPECT_EQ(Contents(c.victim.filename().string()), c.contents);
        }
        // As a file that cannot be opened: nothing zeroed, a new name at the next call.
        EXPECT_EQ(client->statistics().processed, 1);
        clock = LogClock{3, 14, 15, 10, 0};
        client->Log();
        EXPECT_EQ(client->logFileName(), "Log03141510.txt");
        EXPECT_EQ(Contents("Log03141510.txt"), std::string(LogHeaderLine()));
        EXPECT_EQ(client->statistics().processed, 0);
        if (reader >= 0) close(reader);
        for (const auto& entry : fs::directory_iterator(here)) fs::remove(entry.path());
    }
    if (!notRun.empty()) OV_SKIP_ROOT_TEST("giving a file to another user needs root: " + notRun);
}

}  // namespace
