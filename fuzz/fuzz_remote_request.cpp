// Remote requests: any message splits into parts that put the trimmed text back together, each
// part cut where the rules say (the first blank, characters of code 32 or less at the ends),
// nothing read past the first zero byte.
//
// Input: the bytes of the message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "viewer/remote/RemoteRequest.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view message) {
    std::fprintf(stderr, "fuzz_remote_request: %s\n%.*s\n", what, static_cast<int>(message.size()), message.data());
    std::abort();
}

bool Trimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

bool AllTrimmed(std::string_view text) {
    for (const char c : text) {
        if (!Trimmed(c)) return false;
    }
    return true;
}

// `whole` is `head`, then blanks and control characters holding a blank, then `tail`; or, with
// no blank in `whole`, `head` alone (`tail` empty).
bool SplitsInto(std::string_view whole, std::string_view head, std::string_view tail) {
    if (whole.find(' ') == std::string_view::npos) return whole == head && tail.empty();
    if (whole.size() < head.size() + tail.size() || !whole.starts_with(head) || !whole.ends_with(tail)) return false;
    const std::string_view middle = whole.substr(head.size(), whole.size() - head.size() - tail.size());
    return AllTrimmed(middle) && middle.find(' ') != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A copy of exactly the input's size, so that a read past it is caught.
    const std::string message(bytes);
    const RemoteRequest r = ParseRequest(message);

    // The plain reading: up to the first zero byte, without blanks and controls at both ends.
    std::string_view text = bytes.substr(0, bytes.find('\0'));
    while (!text.empty() && Trimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && Trimmed(text.back())) text.remove_suffix(1);
    if (RequestText(message) != bytes.substr(0, bytes.find('\0'))) Fail("the text of a message is cut elsewhere", bytes);
    if (TrimRequest(RequestText(message)) != text) Fail("a message trimmed otherwise", bytes);

    for (const std::string* part : {&r.command, &r.allArguments, &r.firstArgument, &r.remainingArguments}) {
        if (part->find('\0') != std::string::npos) Fail("a part holds a zero byte", bytes);
    }
    if (r.command.find(' ') != std::string::npos || r.firstArgument.find(' ') != std::string::npos)
        Fail("a word holding a blank", bytes);
    for (const std::string* part : {&r.allArguments, &r.firstArgument, &r.remainingArguments}) {
        if (!part->empty() && (Trimmed(part->front()) || Trimmed(part->back()))) Fail("an argument not trimmed", bytes);
    }
    // The command is the text up to its first blank; the arguments are the rest.
    if (!text.empty() && !r.command.empty() && Trimmed(r.command.front())) Fail("a command starting with a blank", bytes);
    if (!SplitsInto(text, r.command, r.allArguments)) Fail("command and arguments are not the text", bytes);
    if (text.find(' ') != std::string_view::npos && text.substr(0, text.find(' ')) != r.command)
        Fail("the command is not the first word", bytes);
    if (!SplitsInto(r.allArguments, r.firstArgument, r.remainingArguments))
        Fail("the first and remaining arguments are not the arguments", bytes);
    return 0;
}
