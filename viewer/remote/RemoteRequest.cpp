#include "viewer/remote/RemoteRequest.h"

namespace {

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// The text before the first blank and the text after it; no blank: all of it and nothing.
std::pair<std::string_view, std::string_view> SplitAtBlank(std::string_view text) {
    const auto blank = text.find(' ');
    if (blank == std::string_view::npos) return {text, {}};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

}  // namespace

std::string_view RequestText(std::string_view bytes) {
    const auto zero = bytes.find('\0');
    return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

std::string_view TrimRequest(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

RemoteRequest ParseRequest(std::string_view bytes) {
    RemoteRequest request;
    const auto [command, rest] = SplitAtBlank(TrimRequest(RequestText(bytes)));
    request.command = command;
    const std::string_view all = TrimRequest(rest);
    request.allArguments = all;
    // The arguments start with a non-blank, so the first argument is their first word.
    const auto [first, remaining] = SplitAtBlank(all);
    request.firstArgument = TrimRequest(first);
    request.remainingArguments = TrimRequest(remaining);
    return request;
}
