// The network player: plays the live source that a media server publishes under an alias
// (RTSP, over TCP or RTP multicast) and hands every decoded frame, as 24-bit blue-green-red
// rows bottom-up at the frame row step, to the custom video transform that the registry names
// ("VideoFilterProgID", else "QNRClientVideoFilter.Transform"), on its streaming thread. The
// player never shows a picture of its own.
//
// Threads: the operations are called from one thread (the viewer's main thread). OnError is
// called on the player's own event thread, once per failed or ended connection; the viewer
// forwards it to its main thread (it posts a message). A Stop or Play from within the handler
// is safe: the old connection then ends on a thread of its own once the handler returns.
#pragma once

#include "platform/com/com.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class TUMediaPlayer {
public:
    // Error identifiers of the OnError event.
    static constexpr std::int32_t kErrorNoSourceName = 1000;     // no alias, or the server has none such (404)
    static constexpr std::int32_t kErrorNoServerAddress = 1001;  // missing or malformed server address
    static constexpr std::int32_t kErrorConnectionDropped = 1003;  // ended or failed after frames flowed
    static constexpr std::int32_t kErrorNoAnswer = 1004;           // refused or silent before the first frame
    // The error type passed with each of them.
    static constexpr std::int32_t kErrorTypeConnection = 1;

    using ErrorHandler = std::function<void(std::int32_t errorType, std::int32_t errorId)>;

    TUMediaPlayer();
    ~TUMediaPlayer();
    TUMediaPlayer(const TUMediaPlayer&) = delete;
    TUMediaPlayer& operator=(const TUMediaPlayer&) = delete;

    // On: errors arrive as OnError. Off (the default): the player reports them itself, on
    // standard error.
    void UseCustomErrorHandler(bool on);
    // Ends any connection; settings made afterwards take effect at the next Play.
    void Stop();
    void UseRTPMulticast();
    void UseTCP();
    void UseMediaServer(std::u16string_view address);
    void UseLiveAlias(std::u16string_view alias);
    // Connects in the background; failures come later as OnError. S_OK, or E_FAIL when the
    // media framework itself is missing (no event then).
    com::HRESULT Play();

    // The control is never shown; these only keep what the program sets.
    void SetVisible(bool visible) { visible_ = visible; }
    bool Visible() const { return visible_; }
    void SetParent(void* parent) { parent_ = parent; }
    void* Parent() const { return parent_; }

    void SetOnError(ErrorHandler handler);

    // The URL of the last Play (empty when the address or alias was refused).
    const std::string& url() const { return url_; }

    struct Connection;

private:
    bool customErrors_ = false;
    bool multicast_ = false;
    std::string address_;
    std::string alias_;
    std::string url_;
    bool visible_ = false;
    void* parent_ = nullptr;
    std::shared_ptr<ErrorHandler> onError_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace platform
