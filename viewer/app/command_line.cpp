/*
 * Reads the program's command line into ProgramOptions. The arguments are joined into one line,
 * and its first character picks the rule: a quoted file name, a list of switches, or a bare file
 * name. A file name counts only when FileExists finds a non-folder entry.
 */
#include "viewer/app/command_line.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::size_t kMaxWords = 8;

// Every byte up to the space, control characters included, is blank; the unsigned cast keeps bytes
// of 128 and above from counting as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

const char* const kCommandLineUsage =
    "Usage: OvelioDurozi [-zmq | -z PORT] [-m]\n"
    "       OvelioDurozi FILE\n"
    "       OvelioDurozi -h\n"
    "\n"
    "  -zmq      answer remote commands on TCP port 5550\n"
    "  -z PORT   answer remote commands on TCP port PORT\n"
    "  -m        run even while another instance runs\n"
    "  -h        print this help and end\n"
    "  FILE      an existing file: lets this instance run beside another one; the file is\n"
    "            not opened\n"
    "\n"
    "A line that begins with '-' is read as at most eight words; other words are ignored.\n"
    "\n"
    "The remote-command server (-zmq, -z) listens on every network interface, with no password:\n"
    "anyone who reaches the port can drive the viewer, type keys into it and so start programs\n"
    "as you. Use it on a trusted network only, or keep the port behind a firewall.\n";

std::vector<std::string> SplitCommandWords(const std::string& line) {
    const std::string text = Trim(line);
    std::vector<std::string> words;
    std::size_t i = 0;
    // Splits only at the space character; a tab inside a word stays part of it. "  -zmq   -m "
    // gives "-zmq" and "-m". Collection stops once eight words are taken.
    while (i < text.size() && words.size() < kMaxWords) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) {
            std::string word = Trim(text.substr(start, i - start));
            // A run made only of other blanks, such as tabs, trims to nothing and is skipped.
            if (!word.empty()) words.push_back(std::move(word));
        }
    }
    return words;
}

std::string PortText(const std::string& word) {
    std::size_t i = 0;
    while (i < word.size() && IsBlank(word[i])) ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    // Accumulate in 64 bits and stop at the 32-bit limit: no overflow whatever the length.
    std::int64_t value = 0;
    // The negative limit is built in 64 bits, since 2147483648 does not fit in 32. So
    // "-99999999999" gives "-2147483648", "+6000x" gives "6000", and "abc" gives "0".
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        value = value * 10 + (word[i] - '0');
        if (value > limit) value = limit;
    }
    return std::to_string(negative ? -value : value);
}

CommandLineOutcome ReadCommandLine(const std::string& line, ProgramOptions& options,
                                   const std::function<bool(const std::string&)>& fileExists) {
    if (!line.empty() && line.front() == '"') {
        // Drops the first and the last character whatever the last one is; a line of just one
        // quote gives an empty name.
        const std::string name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
        // A name that is no existing file leaves options untouched; the start-up goes on.
        if (!name.empty() && fileExists(name)) {
            options.fileToOpen = name;
            options.secondInstance = true;
        }
        return CommandLineOutcome::Run;
    }
    if (!line.empty() && line.front() == '-') {
        const std::vector<std::string> words = SplitCommandWords(line);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            // Returns at once; options set by earlier words stay set.
            if (word == "-h") return CommandLineOutcome::Help;
            if (word == "-zmq") {
                options.remoteServer = true;
            } else if (word == "-z") {
                options.remoteServer = true;
                // Takes the next word as the port, so "-z 6000 -m" sets the port to "6000" and
                // still reads "-m". A "-z" at the end sets the port to "0". Unknown words are
                // ignored.
                ++i;
                options.port = i < words.size() ? PortText(words[i]) : "0";
            } else if (word == "-m") {
                options.secondInstance = true;
            }
        }
        return CommandLineOutcome::Run;
    }
    // The whole line is the name, so a name split over several arguments at single spaces is
    // joined back as it was.
    if (!line.empty() && fileExists(line)) {
        options.fileToOpen = line;
        options.secondInstance = true;
    }
    return CommandLineOutcome::Run;
}

std::string JoinArguments(int argc, char** argv) {
    std::string line;
    // Starts at 1 to skip the program's name; with no arguments the line is empty.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

bool FileExists(const std::string& name) {
    std::error_code ec;
    // The error_code overload does not throw; a missing entry sets ec and gives false, as does a
    // folder.
    const auto status = std::filesystem::status(name, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}
