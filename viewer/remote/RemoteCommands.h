// The remote commands: a table from command name to handler. Handlers run on the
// remote-command thread; those that read or change the viewer hand their work to the main
// thread and wait for it. The request is checked (cut at its zero byte, trimmed, split)
// before the lookup; names are compared exactly, letter case included.
#pragma once

#include "viewer/remote/RemoteRequest.h"
#include "viewer/remote/RemoteTarget.h"
#include "viewer/settings/regional_format.h"

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class MainThreadCall;

// Fixed before the server starts; never changed afterwards.
struct RemoteOptions {
    bool listen = false;              // "-zmq" or "-z": bind the socket
    std::string port = "5550";        // the port text
    std::string interfaceAddress = "*";  // every interface; the tests use 127.0.0.1
    std::string programName = "Ovelio";  // from the settings object
    std::string version = "4.6.0";       // from the settings object
    std::string decimalSeparator = OvUserDecimalSeparator();  // the "zoom" number format
    std::chrono::milliseconds keysDelay{200};  // "sendkeys": between raising the window and the keys
};

// What a handler works with.
struct RemoteContext {
    const RemoteOptions& options;
    RemoteTarget& target;
    MainThreadCall& mainThread;

    // Runs work with the target on the main thread and returns its reply; "fail" when the
    // program closes before the work has run.
    std::string onMain(std::function<std::string(RemoteTarget&)> work) const;
};

using RemoteHandler = std::string (*)(const RemoteContext& context, const RemoteRequest& request);

struct RemoteCommand {
    std::string_view name;
    RemoteHandler handler;
};

std::span<const RemoteCommand> RemoteCommandTable();

// The reply to one request message (its bytes as received).
std::string AnswerRequest(const RemoteContext& context, std::string_view bytes);

// "status": five lines, each ended by a line feed.
std::string FormatStatus(const RemoteStatus& status);

// The "zoom" argument in the user's number format, brought into 1 to 8; nothing when it is not
// a finite number written whole.
std::optional<float> ZoomArgument(std::string_view text, std::string_view decimalSeparator);
