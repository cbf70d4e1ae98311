// Trimming and splitting of a remote request.
#include "viewer/remote/RemoteRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// One row per request: the bytes received, then the command, all the arguments, the first argument
// and the arguments after it that ParseRequest should give.
struct RequestCase {
    std::string bytes;
    std::string command;
    std::string all;
    std::string first;
    std::string remaining;
};

TEST(RemoteRequest, TrimsAndSplits) {
    // Read across the rows: bytes 1 to 32 are trimmed from both ends, and only a space splits the
    // command from the arguments and the first argument from the rest. The rest starts after the
    // whole run of spaces. The "s" literals keep their zero bytes, and the text stops at the first
    // of them, so "zo\0om 2" is only "zo".
    const std::vector<RequestCase> cases{
        {"", "", "", "", ""},
        {"   ", "", "", "", ""},
        {"\t\r\n\x01 \x1f", "", "", "", ""},
        {"status", "status", "", "", ""},
        {"  status \r\n", "status", "", "", ""},
        {"Echo", "Echo", "", "", ""},
        {"aff", "aff", "", "", ""},
        {"aff ", "aff", "", "", ""},
        {"aff hello", "aff", "hello", "hello", ""},
        {"aff a  b   c", "aff", "a  b   c", "a", "b   c"},
        {"aff a  b   c \t", "aff", "a  b   c", "a", "b   c"},
        {"  zoom   2  ", "zoom", "2", "2", ""},
        {"display /tmp/my photos/a b.jpg", "display", "/tmp/my photos/a b.jpg", "/tmp/my", "photos/a b.jpg"},
        // Only blanks separate words; a control character inside stays part of its word.
        {"zoom\t2", "zoom\t2", "", "", ""},
        {"aff x\x01y z", "aff", "x\x01y z", "x\x01y", "z"},
        {"aff \t\x01 hi", "aff", "hi", "hi", ""},
        // DEL and bytes above 127 are not blanks.
        {"x\x7f", "x\x7f", "", "", ""},
        {"aff \xc3\xa9t\xc3\xa9 \xa0", "aff", "\xc3\xa9t\xc3\xa9 \xa0", "\xc3\xa9t\xc3\xa9", "\xa0"},
        // The text ends at the first zero byte.
        {"status\0junk"s, "status", "", "", ""},
        {"zo\0om 2"s, "zo", "", "", ""},
        {"aff a\0 b"s, "aff", "a", "a", ""},
        {"\0status"s, "", "", "", ""},
    };
    for (const auto& c : cases) {
        const RemoteRequest request = ParseRequest(c.bytes);
        // The trace names the raw request, so a failing field points to its row.
        SCOPED_TRACE("request \"" + c.bytes + "\"");
        EXPECT_EQ(request.command, c.command);
        EXPECT_EQ(request.allArguments, c.all);
        EXPECT_EQ(request.firstArgument, c.first);
        EXPECT_EQ(request.remainingArguments, c.remaining);
    }
}

// Code 0 is left out because the text would end there. Code 9 makes "\tx\t", which trims to "x".
// Code 127 makes "\x7fx\x7f", which comes back whole.
TEST(RemoteRequest, TrimsEveryCodeUpTo32AndNothingAbove) {
    for (int code = 1; code <= 255; ++code) {
        // The same byte goes on both sides, so both the leading and the trailing trim are checked.
        const std::string text = std::string(1, static_cast<char>(code)) + "x" + std::string(1, static_cast<char>(code));
        const std::string expected = code <= 32 ? "x" : text;
        EXPECT_EQ(std::string(TrimRequest(text)), expected) << "code " << code;
    }
}

}  // namespace
