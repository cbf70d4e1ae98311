// The network player against the test media server on 127.0.0.1: frames reach the shared frame
// memory through the registered transform with the right size, orientation and pixels, and each
// failed or ended connection gives exactly one error event with its identifier.
#include "tests/platform/sharedmem/shm_fixture.h"

#include "platform/mediaplayer/TUMediaPlayer.h"
#include "tests/support/leftover_guard.h"
#include "tests/support/media_server.h"
#include "tests/support/scene_match.h"
#include "tests/support/transform_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::TUMediaPlayer;

// The process's error output, caught in a file from construction until Text.
class ErrorOutput {
public:
    ErrorOutput()
    {
        std::fflush(stderr);
        FILE* file = std::tmpfile();
        if (file == nullptr) return;
        file_ = file;
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    ~ErrorOutput()
    {
        restore();
        if (file_ != nullptr) std::fclose(file_);
    }
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;

    bool caught() const { return file_ != nullptr && saved_ >= 0; }
    // What was written, the output given back to where it went before.
    std::string Text()
    {
        restore();
        std::string text;
        if (file_ == nullptr) return text;
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
        return text;
    }

private:
    void restore()
    {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }

    FILE* file_ = nullptr;
    int saved_ = -1;
};

class PlayerTest : public SharedFrameFixture {
protected:
    void SetUp() override
    {
        SharedFrameFixture::SetUp();
        create();
        folder_ = ovtest::MakeTempFolder((fs::temp_directory_path() / "ovplayerXXXXXX").string());
        ASSERT_NO_FATAL_FAILURE(ovtest::RegisterTransform(folder_, OV_TRANSFORM_LIBRARY));
        player_.UseCustomErrorHandler(true);
        player_.SetOnError([this](std::int32_t type, std::int32_t id) {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.emplace_back(type, id);
            changed_.notify_all();
        });
    }
    void TearDown() override
    {
        player_.Stop();
        unsetenv("OV_REGISTRY_FILE");
        fs::remove_all(folder_);
        SharedFrameFixture::TearDown();
    }

    void play(const std::u16string& address, const std::u16string& alias)
    {
        player_.UseTCP();
        player_.UseMediaServer(address);
        player_.UseLiveAlias(alias);
        ASSERT_EQ(player_.Play(), platform::com::S_OK);
    }

    // Waits for the first event, then a while longer to see that no second one follows.
    std::vector<std::pair<std::int32_t, std::int32_t>> eventsAfter(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, limit, [this] { return !events_.empty(); });
        changed_.wait_for(lock, std::chrono::milliseconds(1500), [this] { return events_.size() > 1; });
        return events_;
    }

    // Polls as the viewer does until a frame is taken (its number differs from the last).
    bool takeFrame(platform::SharedFrameCopy& copy, std::int32_t& last, std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (platform::TakeSharedFrame(objectName_, last, copy) == platform::SharedFrameTake::Taken) {
                last = copy.header.frameCounter;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string folder_;
    TUMediaPlayer player_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::int32_t, std::int32_t>> events_;
};

}  // namespace

TEST_F(PlayerTest, LosslessStreamOverTcpArrivesWithExactPixelsBottomUp)
{
    constexpr int width = 321;  // odd: every row carries padding
    constexpr int height = 181;
    ovtest::MediaServer server({"--width", "321", "--height", "181", "--fps", "25", "--codec", "raw", "--alias", "salle 1/cam"});
    ASSERT_GT(server.port(), 0);
    play(server.address16(), u"salle 1/cam");
    EXPECT_EQ(player_.url(), "rtsp://127.0.0.1:" + std::to_string(server.port()) + "/salle%201%2Fcam");

    platform::SharedFrameCopy copy;
    std::int32_t last = 0;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(takeFrame(copy, last, std::chrono::seconds(15))) << "frame " << frame;
        EXPECT_EQ(copy.header.width, width);
        EXPECT_EQ(copy.header.height, height);
        ASSERT_EQ(copy.header.dataLength, ov::frameRowStep(width) * height);
        EXPECT_EQ(ovtest::BestSceneMatch(copy.pixels.data(), width, height), 0.0) << "frame " << frame;
    }
    EXPECT_GT(last, 0);
    player_.Stop();
    EXPECT_TRUE(eventsAfter(std::chrono::seconds(0)).empty());
}

TEST_F(PlayerTest, H264StreamArrivesUprightWithTheRightSize)
{
    constexpr int width = 640;
    constexpr int height = 360;
    ovtest::MediaServer server({"--width", "640", "--height", "360", "--codec", "h264"});
    ASSERT_GT(server.port(), 0);
    play(server.address16(), u"cam1");
    platform::SharedFrameCopy copy;
    std::int32_t last = 0;
    ASSERT_TRUE(takeFrame(copy, last, std::chrono::seconds(15)));
    ASSERT_TRUE(takeFrame(copy, last, std::chrono::seconds(15)));
    EXPECT_EQ(copy.header.width, width);
    EXPECT_EQ(copy.header.height, height);
    ASSERT_EQ(copy.header.dataLength, ov::frameRowStep(width) * height);
    // Lossy: close to some frame of the scene, and far from the scene turned upside down.
    const double upright = ovtest::BestSceneMatch(copy.pixels.data(), width, height);
    EXPECT_LT(upright, 6.0);
    auto flipped = copy.pixels;
    const auto step = ov::frameRowStep(width);
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + y * step, copy.pixels.data() + (height - 1 - y) * step, static_cast<std::size_t>(step));
    EXPECT_GT(ovtest::BestSceneMatch(flipped.data(), width, height), 3 * upright + 5);
}

TEST_F(PlayerTest, UnknownAliasGivesOneEvent1000)
{
    ovtest::MediaServer server({"--alias", "cam1", "--width", "160", "--height", "120"});
    ASSERT_GT(server.port(), 0);
    play(server.address16(), u"cam2");
    const auto events = eventsAfter(std::chrono::seconds(15));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, TUMediaPlayer::kErrorNoSourceName);
    EXPECT_EQ(events[0].first, TUMediaPlayer::kErrorTypeConnection);
}

TEST_F(PlayerTest, ClosedPortGivesOneEvent1004)
{
    const std::string address = "127.0.0.1:" + std::to_string(ovtest::ClosedPort());
    play(std::u16string(address.begin(), address.end()), u"cam1");
    const auto events = eventsAfter(std::chrono::seconds(15));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, TUMediaPlayer::kErrorNoAnswer);
}

TEST_F(PlayerTest, ServerStoppedMidStreamGivesOneEvent1003)
{
    ovtest::MediaServer server({"--width", "160", "--height", "120"});
    ASSERT_GT(server.port(), 0);
    play(server.address16(), u"cam1");
    platform::SharedFrameCopy copy;
    std::int32_t last = 0;
    ASSERT_TRUE(takeFrame(copy, last, std::chrono::seconds(15)));
    server.Stop();
    const auto events = eventsAfter(std::chrono::seconds(15));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, TUMediaPlayer::kErrorConnectionDropped);
}

TEST_F(PlayerTest, RefusedAddressOrEmptyAliasGivesOneEventWithoutConnecting)
{
    const struct {
        const char16_t* address;
        const char16_t* alias;
        std::int32_t id;
    } cases[] = {
        {u"bad host:554", u"cam1", TUMediaPlayer::kErrorNoServerAddress},
        {u"", u"cam1", TUMediaPlayer::kErrorNoServerAddress},
        {u"127.0.0.1:1", u"", TUMediaPlayer::kErrorNoSourceName},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.clear();
        }
        play(c.address, c.alias);
        EXPECT_TRUE(player_.url().empty());
        const auto events = eventsAfter(std::chrono::seconds(5));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].second, c.id);
        player_.Stop();
    }
}

TEST_F(PlayerTest, StopFromWithinTheErrorHandlerEndsTheConnection)
{
    std::atomic<int> calls{0};
    player_.SetOnError([&](std::int32_t, std::int32_t) {
        ++calls;
        player_.Stop();
        std::lock_guard<std::mutex> lock(mutex_);
        events_.emplace_back(0, 0);
        changed_.notify_all();
    });
    const std::string address = "127.0.0.1:" + std::to_string(ovtest::ClosedPort());
    play(std::u16string(address.begin(), address.end()), u"cam1");
    EXPECT_EQ(eventsAfter(std::chrono::seconds(15)).size(), 1u);
    // The player still works afterwards.
    play(u"bad host", u"cam1");
    EXPECT_EQ(eventsAfter(std::chrono::seconds(5)).size(), 2u);
    EXPECT_EQ(calls.load(), 2);
}

// Without a home folder there is no component registry: one line says that the camera stops
// and names what is missing, and nothing else says it again.
TEST_F(PlayerTest, WithoutAHomeFolderOneLineSaysTheCameraStopsAndWhy)
{
    ovtest::MediaServer server({"--width", "160", "--height", "120"});
    ASSERT_GT(server.port(), 0);
    struct Unset {
        const char* name;
        std::optional<std::string> value;
    } unset[] = {{"OV_REGISTRY_FILE", {}}, {"HOME", {}}, {"XDG_CONFIG_HOME", {}}};
    for (Unset& u : unset) {
        if (const char* value = std::getenv(u.name)) u.value = value;
        unsetenv(u.name);
    }
    ErrorOutput errors;
    ASSERT_TRUE(errors.caught());
    play(server.address16(), u"cam1");
    const auto events = eventsAfter(std::chrono::seconds(15));
    player_.Stop();
    const std::string text = errors.Text();
    for (const Unset& u : unset)
        if (u.value) setenv(u.name, u.value->c_str(), 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, TUMediaPlayer::kErrorConnectionDropped);
    const std::string start = "UMediaPlayer: no video transform, so the network camera stops: ";
    const std::size_t at = text.find(start);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string why = text.substr(at + start.size(), text.find('\n', at) - at - start.size());
    EXPECT_EQ(why, "no home folder, so no component registry: neither HOME nor XDG_CONFIG_HOME is set to an "
                   "absolute path");
    int said = 0;
    for (std::size_t from = text.find("no home folder"); from != std::string::npos;
         from = text.find("no home folder", from + 1))
        ++said;
    EXPECT_EQ(said, 1) << text;
}

// The viewer restarts the camera (Stop, then Play on the same player) when the expert options
// close, the second start soon after the first: connections stopped at every moment of their
// start print nothing on the error output, and the last one still brings frames.
TEST_F(PlayerTest, RestartsPrintNoGStreamerCritical)
{
    ErrorOutput errors;
    ASSERT_TRUE(errors.caught());
    for (const char* codec : {"h264", "raw"}) {
        SCOPED_TRACE(codec);
        ovtest::MediaServer server({"--width", "160", "--height", "120", "--codec", codec});
        ASSERT_GT(server.port(), 0);
        for (int delay = 0; delay <= 200; delay += 10) {
            play(server.address16(), u"cam1");
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            player_.Stop();
        }
        play(server.address16(), u"cam1");
        platform::SharedFrameCopy copy;
        std::int32_t last = 0;
        // The second frame taken is one of this connection's.
        EXPECT_TRUE(takeFrame(copy, last, std::chrono::seconds(15)) && takeFrame(copy, last, std::chrono::seconds(15)));
        player_.Stop();
    }
    const std::string text = errors.Text();
    EXPECT_EQ(text.find("CRITICAL"), std::string::npos) << text;
    EXPECT_TRUE(eventsAfter(std::chrono::seconds(0)).empty());
}

// A camera whose description announces a raw frame larger than the player takes (the frames it
// sends are small): the stream is refused before anything is made for such a frame, with one
// event and one line on the error output, and no frame reaches the frame memory. 50000 x 50000
// overflows 32 bits in its pixel count. An 8K frame, the largest taken, still plays.
TEST_F(PlayerTest, GiantAnnouncedRawFrameIsRefusedWithOneEventAndOneLine)
{
    const struct {
        const char* size;
        const char* codec;
        bool refused;
    } cases[] = {
        {"20000x20000", "raw", true},    {"20000x20000", "raw444", true}, {"50000x50000", "raw", true},
        {"50000x50000", "raw444", true}, {"7681x4320", "raw", true},      {"7680x4320", "raw", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.codec);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.clear();
        }
        ovtest::MediaServer server({"--width", "160", "--height", "120", "--codec", c.codec, "--announce", c.size});
        ASSERT_GT(server.port(), 0);
        ErrorOutput errors;
        ASSERT_TRUE(errors.caught());
        play(server.address16(), u"cam1");
        platform::SharedFrameCopy copy;
        std::int32_t last = 0;
        if (!c.refused) {
            // The second frame taken is one of this connection's.
            const bool taken =
                takeFrame(copy, last, std::chrono::seconds(15)) && takeFrame(copy, last, std::chrono::seconds(15));
            player_.Stop();
            const auto events = eventsAfter(std::chrono::seconds(0));
            const std::string text = errors.Text();
            ASSERT_TRUE(taken) << text;
            EXPECT_EQ(copy.header.width, 7680);
            EXPECT_EQ(copy.header.height, 4320);
            EXPECT_EQ(copy.header.dataLength, ov::frameRowStep(7680) * 4320);
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(text, "");
            continue;
        }
        const auto events = eventsAfter(std::chrono::seconds(15));
        const bool taken = platform::TakeSharedFrame(objectName_, last, copy) == platform::SharedFrameTake::Taken;
        player_.Stop();
        const std::string text = errors.Text();
        EXPECT_FALSE(taken);
        ASSERT_EQ(events.size(), 1u) << text;
        EXPECT_EQ(events[0].second, TUMediaPlayer::kErrorNoAnswer);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find("UMediaPlayer: rtsp://127.0.0.1:"), std::string::npos) << text;
    }
}

// RTP multicast needs a server on another host: multicast_netns.sh runs the server in one
// private network namespace and this test in another, joined by a virtual link, and names the
// server in OV_MULTICAST_SERVER. Run alone, the test is skipped.
TEST_F(PlayerTest, MulticastStreamFromAnotherHost)
{
    const char* server = std::getenv("OV_MULTICAST_SERVER");
    if (server == nullptr) GTEST_SKIP() << "needs multicast_netns.sh (two network namespaces)";
    constexpr int width = 160;
    constexpr int height = 120;
    const std::string address = server;
    player_.UseRTPMulticast();
    player_.UseMediaServer(std::u16string(address.begin(), address.end()));
    player_.UseLiveAlias(u"cam1");
    ASSERT_EQ(player_.Play(), platform::com::S_OK);
    platform::SharedFrameCopy copy;
    std::int32_t last = 0;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(takeFrame(copy, last, std::chrono::seconds(15))) << "frame " << frame;
        EXPECT_EQ(copy.header.width, width);
        EXPECT_EQ(copy.header.height, height);
        EXPECT_EQ(ovtest::BestSceneMatch(copy.pixels.data(), width, height), 0.0) << "frame " << frame;
    }
    player_.Stop();
    EXPECT_TRUE(eventsAfter(std::chrono::seconds(0)).empty());
}
