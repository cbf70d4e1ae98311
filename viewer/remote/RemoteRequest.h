// One remote request as text: cut at its first zero byte, trimmed, split into the command and
// its arguments. The trimming removes every character with a code of 32 or less at both ends.
#pragma once

#include <string>
#include <string_view>

struct RemoteRequest {
    std::string command;             // the first word
    std::string allArguments;        // everything after the first blank, trimmed
    std::string firstArgument;       // the word after the command
    std::string remainingArguments;  // everything after the first argument, trimmed at its ends
};

// The text of a request message: its bytes up to the first zero byte.
std::string_view RequestText(std::string_view bytes);

// Removes the characters with a code of 32 or less (blanks and control characters) at both ends.
std::string_view TrimRequest(std::string_view text);

// Trims and splits a request message; words are separated by single blanks.
RemoteRequest ParseRequest(std::string_view bytes);
