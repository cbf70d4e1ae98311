#include "viewer/network/TClient.h"

#include "include/ov/app_messages.h"
#include "include/ov/shared_frame.h"
#include "platform/bitmap/Bitmap24.h"
#include "platform/mediaplayer/TUMediaPlayer.h"
#include "platform/paths/own_file.h"
#include "platform/qt/app_messages.h"
#include "platform/qt/main_thread_hold.h"
#include "platform/qt/message_box.h"
#include "viewer/network/NetworkCameras.h"
#include "viewer/network/source_frame.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string_view>

const QString TClient::kStartMessage = QStringLiteral(
    "Vérifiez la sélection de la caméra réseau\n dans le menu 'Caméra'\n ou renseignez la fiche Préférences/Options "
    "Expert\npuis relancez le programme");

namespace {

constexpr int kPollMilliseconds = 100;
constexpr int kLogMilliseconds = 60000;
// The player takes its address and alias as texts of at most this many UTF-16 units.
constexpr qsizetype kPlayerTextUnits = 31;

// The player's text of a camera row's field; empty when it does not fit.
std::u16string playerText(std::string_view field) {
    const QString text = QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
    if (text.size() > kPlayerTextUnits) return {};
    return text.toStdU16String();
}

}  // namespace

TClient::TClient(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)), player_(std::make_unique<platform::TUMediaPlayer>()) {
    setObjectName(QStringLiteral("Client"));
    if (!environment_.logStatistics) environment_.logStatistics = [] { return false; };
    if (!environment_.clock) environment_.clock = LocalLogClock;
    if (!environment_.showMessage) environment_.showMessage = platform::ShowMessage;

    Timer1 = new QTimer(this);
    Timer1->setInterval(kPollMilliseconds);
    connect(Timer1, &QTimer::timeout, this, &TClient::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(kLogMilliseconds);
    connect(Timer2, &QTimer::timeout, this, &TClient::Log);

    player_->UseCustomErrorHandler(true);
    // Called on the player's own thread: the error goes to the main thread with the connection
    // it belongs to, and is acted upon only if that connection is still the current one.
    player_->SetOnError([this](std::int32_t errorType, std::int32_t errorId) {
        const std::uint64_t connection = connection_.load();
        QMetaObject::invokeMethod(
            this,
            [this, connection, errorType, errorId] {
                if (connection == connection_.load()) UMediaPlayerError(errorType, errorId);
            },
            Qt::QueuedConnection);
    });
    CreateSharedFrameMap();
}

TClient::~TClient() {
    // The player's threads end before the object they report to.
    player_.reset();
}

void TClient::SetCamera(int index) {
    if (index >= 0 && index < static_cast<int>(kNetworkCameraCount)) cameraIndex_ = index;
}

void TClient::Start() {
    if (!player_) return;  // closed
    try {
        Timer1->stop();
        playing_ = false;
        player_->Stop();
        ++connection_;

        const NetworkCameraRow& row = NetworkCameras()[static_cast<std::size_t>(cameraIndex_)];
        const std::u16string address = playerText(row.address.View());
        const std::u16string alias = playerText(row.alias.View());
        // A text the player cannot take whole is refused like a missing one: no connection.
        if (address.empty() || alias.empty()) {
            environment_.showMessage(kStartMessage);
            return;
        }
        // Without its frame memory the camera would play unseen: a failure to start, as for a
        // camera that cannot be reached. A memory that could not be made earlier is tried again.
        if (!mapping_.IsOpen() && CreateSharedFrameMap() != 0)
            throw std::runtime_error("the shared frame memory cannot be made");
        if (row.multicast != 0)
            player_->UseRTPMulticast();
        else
            player_->UseTCP();
        player_->UseMediaServer(address);
        player_->UseLiveAlias(alias);
        if (platform::com::Failed(player_->Play())) throw std::runtime_error("the network player cannot play");

        Timer1->start();
        playing_ = true;
        if (logStatistics()) {
            if (!Timer2->isActive()) Timer2->start();
            Log();
        } else {
            Timer2->stop();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Client: the network camera cannot start: %s\n", error.what());
        Timer1->stop();
        playing_ = false;
        platform::PostAppMessage(this, ov::kMsgStopNetwork);
    }
}

void TClient::Stop() {
    Timer1->stop();
    if (player_) {
        player_->SetVisible(false);
        player_->Stop();
    }
    ++connection_;
    playing_ = false;
}

void TClient::CountProcessedFrame() {
    if (logStatistics()) ++statistics_.processed;
}

void TClient::SetSourceBitmap(TBitmap24& bitmap, std::uint8_t& busy) {
    sourceBitmap_ = &bitmap;
    sourceBitmapBusy_ = &busy;
}

int TClient::CreateSharedFrameMap() {
    if (platform::CreateSharedFrame(mapping_)) {
        mappingName_ = mapping_.name();
        return 0;
    }
    std::fprintf(stderr, "Client: the shared frame memory %s... cannot be created: %s\n",
                 platform::SharedFramePrefix().c_str(), std::strerror(errno));
    mappingName_.clear();
    return 1;
}

int TClient::ReadSharedFrame(const std::vector<std::uint8_t>*& block) {
    bool copied = false;
    const int result = readSharedFrame(
        [this, &copied](const ov::SharedFrameHeader&, const std::uint8_t* pixels, std::int64_t bytes) {
            try {
                frame_.pixels.resize(static_cast<std::size_t>(bytes));
            } catch (const std::bad_alloc&) {
                return false;
            }
            std::memcpy(frame_.pixels.data(), pixels, static_cast<std::size_t>(bytes));
            copied = true;
            return true;
        });
    if (result == 0 && copied) block = &frame_.pixels;
    return result;
}

int TClient::readSharedFrame(const platform::SharedFramePixels& use) {
    const platform::SharedFrameTake result = platform::TakeSharedFrameWith(mappingName_, lastTaken_, frame_, use);
    if (frame_.headerRead) currentNumber_ = frame_.header.frameCounter;
    switch (result) {
        case platform::SharedFrameTake::NoMapping: return 1;
        case platform::SharedFrameTake::Unreadable: return 2;
        case platform::SharedFrameTake::NothingNew: return 3;
        case platform::SharedFrameTake::Taken: break;
    }
    const ov::SharedFrameHeader& header = frame_.header;
    frameWidth_ = header.width;
    frameHeight_ = header.height;
    if (logStatistics()) statistics_.recordFrame(header.dataLength, currentNumber_, lastTaken_, header.startTime);
    lastTaken_ = currentNumber_;
    return 0;
}

void TClient::Timer1Timer() {
    // The main thread is busy with a command that lets events run: no frame is taken inside it.
    if (platform::MainThreadHold::on()) return;
    Timer1->stop();
    std::uint8_t unattached = 0;
    std::uint8_t& busy = sourceBitmapBusy_ != nullptr ? *sourceBitmapBusy_ : unattached;
    if (busy == 0) {
        busy = 1;
        // The frame goes from the mapping straight into the source bitmap, which the busy flag
        // keeps for this poll: one copy instead of two.
        bool filled = false;
        const int result = readSharedFrame(
            [this, &filled](const ov::SharedFrameHeader& header, const std::uint8_t* pixels, std::int64_t bytes) {
                if (sourceBitmap_ != nullptr && (!takesFrames_ || takesFrames_()))
                    filled = CopyFrameToSourceBitmap(*sourceBitmap_, header.width, header.height, pixels, bytes);
                return true;  // taken, shown or not
            });
        // Pending messages run while the bitmap stays marked busy: a frame processed meanwhile
        // works on the main window's previous copy. A remote command, the remote keystrokes and
        // the user's input wait until the poll has ended, here and in the frame procedure that
        // lets events run again (MainThreadHold::processEvents): a snapshot they ask for would
        // meet the busy bitmap and be lost, and a dialog they open would keep the poll from
        // ending.
        {
            const platform::MainThreadHold commandsWait;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (result == 0 && filled) platform::PostAppMessage(this, ov::kMsgFrame);
        busy = 0;
    }
    // A stop handled among the pending messages ends the polling.
    if (playing_) Timer1->start();
}

void TClient::Log() {
    const LogClock now = environment_.clock();
    if (!logStatistics()) return;
    if (firstLine_) logFileName_ = LogFileName(now);
    // No folder: the file lies in the current directory of the moment. Its name is easy to
    // guess, so a link or another user's file planted there counts as a file that cannot be
    // opened, never as one to append to.
    const int descriptor = platform::OpenOwnFileForAppend(logFileName_);
    std::FILE* file = descriptor >= 0 ? fdopen(descriptor, "a") : nullptr;
    if (file == nullptr) {
        if (descriptor >= 0) close(descriptor);
        return;
    }
    const std::string line = firstLine_ ? std::string(LogHeaderLine()) : LogStatisticsLine(statistics_, now);
    std::fwrite(line.data(), 1, line.size(), file);
    firstLine_ = false;
    statistics_.zero();
    std::fclose(file);
}

void TClient::UMediaPlayerError(std::int32_t /*errorType*/, std::int32_t /*errorId*/) {
    platform::PostAppMessage(this, ov::kMsgStopNetwork);
}

void TClient::FormClose() {
    Stop();
    player_.reset();
    mapping_.Close();
}

bool TClient::logStatistics() const { return environment_.logStatistics(); }
