/*
 * Answers one remote request: AnswerRequest parses the bytes, finds the handler whose name equals
 * the command in a fixed table, and returns that handler's reply text. Informational handlers
 * answer on the remote-command thread from the options or the host. The other handlers parse their
 * arguments on that thread and go through RemoteContext::onMain, which blocks on MainThreadCall
 * until the main thread has run the work with the target. Any main-thread step that cannot run
 * because the program is closing turns into the reply "fail".
 */
#include "viewer/remote/RemoteCommands.h"

#include "platform/qt/app_messages.h"
#include "viewer/remote/HostAddress.h"
#include "viewer/remote/MainThreadCall.h"
#include "viewer/remote/SendKeys.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

namespace {

// The replies of handlers that only report success or failure; onMain also answers kFail when the
// program closes first.
const std::string kOk = "ok";
const std::string kFail = "fail";

// ---------------------------------------------------------------- Informational, on this thread

std::string Echo(const RemoteContext& context, const RemoteRequest&) {
    const auto host = LocalHostName();
    const auto address = host ? FirstIPv4Address(*host) : std::nullopt;
    return "Ovelio " + address.value_or("0.0.0.0") + ":" + context.options.port;
}

std::string Name(const RemoteContext& context, const RemoteRequest&) { return context.options.programName; }
std::string Version(const RemoteContext& context, const RemoteRequest&) { return context.options.version; }
std::string Who(const RemoteContext&, const RemoteRequest&) { return LocalHostName().value_or("unknown"); }

std::string Usage(const RemoteContext&, const RemoteRequest&) {
    return "echo, name, version, who, usage, help, quit, status, perfs, stats, reinit, sendkeys, ...";
}

std::string Help(const RemoteContext&, const RemoteRequest&) { return "see api.html"; }
std::string NotImplemented(const RemoteContext&, const RemoteRequest&) { return "not implemented"; }

// ---------------------------------------------------------------- The viewer, on the main thread

std::string Quit(const RemoteContext& context, const RemoteRequest&) {
    return context.onMain([](RemoteTarget& target) { target.remoteQuit(); return kOk; });
}

std::string Status(const RemoteContext& context, const RemoteRequest&) {
    return context.onMain([](RemoteTarget& target) { return FormatStatus(target.remoteStatus()); });
}

std::string Display(const RemoteContext& context, const RemoteRequest& request) {
    // Converted here, so the lambda holds its own QString copy and the main thread does no
    // decoding.
    const QString path = QString::fromLocal8Bit(request.allArguments);
    return context.onMain([path](RemoteTarget& target) { return target.remoteDisplay(path) ? kOk : kFail; });
}

std::string Pause(const RemoteContext& context, const RemoteRequest&) {
    return context.onMain([](RemoteTarget& target) { target.remotePause(); return kOk; });
}

std::string Save(const RemoteContext& context, const RemoteRequest&) {
    return context.onMain([](RemoteTarget& target) { return target.remoteSave() ? kOk : kFail; });
}

std::string Reinit(const RemoteContext& context, const RemoteRequest&) {
    return context.onMain([](RemoteTarget& target) { target.remoteReinit(); return kOk; });
}

std::string Aff(const RemoteContext& context, const RemoteRequest& request) {
    // Rejoins the words with one blank: "aff hello   big world" gives first "hello" and remaining
    // "big world", so the label shows "hello big world".
    const QString text = QString::fromLocal8Bit(request.firstArgument + " " + request.remainingArguments);
    return context.onMain([text](RemoteTarget& target) { target.remoteMessage(text); return kOk; });
}

std::string Arrow(const RemoteContext& context, int virtualKey) {
    return context.onMain([virtualKey](RemoteTarget& target) { target.remoteArrowKey(virtualKey); return kOk; });
}

std::string Left(const RemoteContext& context, const RemoteRequest&) { return Arrow(context, platform::kVkLeft); }
std::string Up(const RemoteContext& context, const RemoteRequest&) { return Arrow(context, platform::kVkUp); }
std::string Down(const RemoteContext& context, const RemoteRequest&) { return Arrow(context, platform::kVkDown); }

std::string Zoom(const RemoteContext& context, const RemoteRequest& request) {
    // Checked on this thread: a text that is no finite number answers "fail" without any
    // main-thread call.
    const auto zoom = ZoomArgument(request.firstArgument, context.options.decimalSeparator);
    if (!zoom) return kFail;
    return context.onMain([value = *zoom](RemoteTarget& target) { target.remoteSetZoom(value); return kOk; });
}

// ---------------------------------------------------------------- Keyboard

// Parsed here; the window is raised, then the keys are queued on the main thread, which stays
// free to handle them, each going where a typed key would go when it is handled.
std::string SendKeys(const RemoteContext& context, const RemoteRequest& request) {
    SendKeysResult keys = ParseSendKeys(QString::fromLocal8Bit(request.allArguments));
    // This first call only raises and activates the main window, so it can become the active
    // window before the keys are targeted.
    const std::string raised = context.onMain([](RemoteTarget& target) {
        if (QWidget* window = target.remoteKeyboardWindow()) {
            window->raise();
            window->activateWindow();
        }
        return kOk;
    });
    // Anything but "ok" here means the program is closing; the keys are then not posted.
    if (raised != kOk) return raised;
    // Sleeps on this thread, so the main thread stays free to handle the activation during
    // keysDelay (200 ms by default).
    std::this_thread::sleep_for(context.options.keysDelay);
    // The second call only queues the keystrokes and error boxes, so "ok" comes back before the
    // keys are delivered.
    return context.onMain([keys = std::move(keys)](RemoteTarget& target) {
        QWidget* window = target.remoteKeyboardWindow();
        PostKeyStrokes(window, keys.keys);
        ShowSendKeysErrors(window, keys.errors);
        return kOk;
    });
}

// Looked up by exact, case-sensitive name; every name appears once, so the order does not change
// which handler runs.
constexpr std::array kCommands{
    RemoteCommand{"echo", Echo},       RemoteCommand{"name", Name},
    RemoteCommand{"version", Version}, RemoteCommand{"who", Who},
    RemoteCommand{"usage", Usage},     RemoteCommand{"help", Help},
    RemoteCommand{"perfs", NotImplemented}, RemoteCommand{"stats", NotImplemented},
    RemoteCommand{"quit", Quit},       RemoteCommand{"status", Status},
    RemoteCommand{"display", Display}, RemoteCommand{"pause", Pause},
    RemoteCommand{"save", Save},       RemoteCommand{"reinit", Reinit},
    RemoteCommand{"aff", Aff},         RemoteCommand{"left", Left},
    RemoteCommand{"up", Up},           RemoteCommand{"down", Down},
    RemoteCommand{"zoom", Zoom},       RemoteCommand{"sendkeys", SendKeys},
};

}  // namespace

std::string RemoteContext::onMain(std::function<std::string(RemoteTarget&)> work) const {
    RemoteTarget& viewer = target;
    // A call that ends with nothing, because close() came first, becomes "fail".
    return mainThread.call([&viewer, work = std::move(work)] { return work(viewer); }).value_or(kFail);
}

std::span<const RemoteCommand> RemoteCommandTable() { return kCommands; }

std::string AnswerRequest(const RemoteContext& context, std::string_view bytes) {
    const RemoteRequest request = ParseRequest(bytes);
    const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const RemoteCommand& command) { return command.name == request.command; });
    // This is also the reply to an empty or blank request, whose command is empty.
    if (found == kCommands.end()) return "unknown command";
    return found->handler(context, request);
}

std::string FormatStatus(const RemoteStatus& status) {
    // For example, modeSource 2 and every other field 0 give "modeSource 2", then "statusSource
    // 0", and so on down to "iScenario 0", each followed by a line feed.
    return "modeSource " + std::to_string(status.modeSource) + "\n" +
           "statusSource " + std::to_string(status.statusSource) + "\n" +
           "statusProg " + std::to_string(status.statusProg) + "\n" +
           "modeParam " + std::to_string(status.modeParam) + "\n" +
           "iScenario " + std::to_string(status.iScenario) + "\n";
}

std::optional<float> ZoomArgument(std::string_view text, std::string_view decimalSeparator) {
    const auto value = OvParseReal(text, decimalSeparator);
    // Infinities and NaN are refused here; any finite value is clamped, so 12 becomes 8 and 0.5
    // becomes 1.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    // The display relies on a zoom within 1 to 8.
    return static_cast<float>(std::clamp(*value, 1.0, 8.0));
}
