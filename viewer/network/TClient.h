// The network client: plays a camera of the current room through the network player, creates
// the shared frame memory "UMBufMap" of its process that the player's video transform writes
// (platform/sharedmem/shared_frame_io.h), polls it every 100 ms into the main window's source
// bitmap, turns every player error into a request to stop
// the network source, and keeps the statistics log.
//
// A hidden object of the main thread: its timers, its calls and the messages it posts to itself
// (WM_APP+100 for a new frame, WM_APP+109 to stop the network source) all run there, and the
// main window's application-wide hook takes those messages. The player reports its errors on a
// thread of its own; they are handed to the main thread before anything acts on them.
#pragma once

#include "platform/sharedmem/shared_frame_io.h"
#include "platform/sharedmem/shared_memory.h"
#include "viewer/mainwindow/NetworkClient.h"
#include "viewer/network/client_statistics.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace platform {
class TUMediaPlayer;
}

class TClient final : public QObject, public NetworkClient {
    Q_OBJECT

public:
    // What the client takes from the program around it; an empty member takes its default.
    struct Environment {
        std::function<bool()> logStatistics;              // the option "Log statistics" (default off)
        std::function<LogClock()> clock;                  // the log's local time (default the system's)
        std::function<void(const QString&)> showMessage;  // a modal message box (default the platform's)
    };

    // The message of a start without a usable camera row.
    static const QString kStartMessage;

    // Creates the player, asks it for error events, and creates the shared frame memory.
    explicit TClient(Environment environment = {}, QObject* parent = nullptr);
    ~TClient() override;

    // ---------------------------------------------------------------- NetworkClient
    bool IsAvailable() const override { return true; }
    // An index outside 0 to 3 is ignored.
    void SetCamera(int index) override;
    void Start() override;
    void Stop() override;
    bool Playing() const override { return playing_; }
    void CountProcessedFrame() override;
    void SetSourceBitmap(TBitmap24& bitmap, std::uint8_t& busy) override;
    void SetFrameGate(std::function<bool()> takesFrames) override { takesFrames_ = std::move(takesFrames); }

    // ---------------------------------------------------------------- The Part's own operations
    // 0 created, 1 failed: the next start then tries again, and fails as a network failure
    // (WM_APP+109) when it cannot make it either.
    int CreateSharedFrameMap();
    // Takes a new frame: 0 taken (`block` then points at its bytes, valid until the next call),
    // 1 no mapping, 2 unreadable or empty (dataLength 0), 3 nothing new.
    int ReadSharedFrame(const std::vector<std::uint8_t>*& block);
    // The 100-ms poll.
    void Timer1Timer();
    // The header line, or one statistics line, of the log; every minute and at each start.
    void Log();
    // A player error, on the main thread: asks for the network source to stop (WM_APP+109).
    void UMediaPlayerError(std::int32_t errorType, std::int32_t errorId);
    // Closing the client: stop, free the player, close the mapping.
    void FormClose();

    QTimer* Timer1 = nullptr;  // 100 ms, the poll
    QTimer* Timer2 = nullptr;  // 60000 ms, the log

    int cameraIndex() const { return cameraIndex_; }
    std::int32_t lastTaken() const { return lastTaken_; }
    std::int32_t frameWidth() const { return frameWidth_; }
    std::int32_t frameHeight() const { return frameHeight_; }
    const ClientStatistics& statistics() const { return statistics_; }
    const std::string& logFileName() const { return logFileName_; }
    platform::TUMediaPlayer* player() const { return player_.get(); }

private:
    bool logStatistics() const;
    // ReadSharedFrame's steps, the pixels handed to `use` while they are in the mapping.
    int readSharedFrame(const platform::SharedFramePixels& use);

    Environment environment_;
    int cameraIndex_ = 0;
    bool playing_ = false;
    std::unique_ptr<platform::TUMediaPlayer> player_;
    // Changes at every start and stop: a player error queued for an older connection is dropped.
    std::atomic<std::uint64_t> connection_{0};

    platform::SharedMemoryOwner mapping_;
    std::string mappingName_;          // the frame memory's name, empty while there is none
    platform::SharedFrameCopy frame_;  // reused from poll to poll
    std::int32_t lastTaken_ = 0;
    std::int32_t currentNumber_ = 0;
    std::int32_t frameWidth_ = 0;
    std::int32_t frameHeight_ = 0;

    TBitmap24* sourceBitmap_ = nullptr;
    std::uint8_t* sourceBitmapBusy_ = nullptr;
    std::function<bool()> takesFrames_;  // empty: every frame fills the bitmap

    ClientStatistics statistics_;
    bool firstLine_ = true;
    std::string logFileName_;
};
