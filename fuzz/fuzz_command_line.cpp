// The command line: any text after the program's name, with a stand-in for the file system
// (a name exists when its length is odd), and the rules every outcome must keep.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "viewer/app/command_line.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_command_line: %s\n", what);
    std::abort();
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// A port is the decimal text of a 32-bit number: an optional minus and digits without
// leading zeros.
void CheckPort(const std::string& port) {
    const std::size_t digits = port.size() - (port.rfind('-', 0) == 0 ? 1 : 0);
    if (digits == 0 || digits > 10) Fail("port text of no number");
    const long long value = std::strtoll(port.c_str(), nullptr, 10);
    if (value < INT32_MIN || value > INT32_MAX || std::to_string(value) != port) Fail("port beyond 32 bits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::string line = in.Rest();

    const std::vector<std::string> words = SplitCommandWords(line);
    if (words.size() > 8) Fail("more than eight words");
    for (const std::string& word : words) {
        if (word.empty() || IsBlank(word.front()) || IsBlank(word.back())) Fail("a word with blanks around it");
        if (word.find(' ') != std::string::npos) Fail("a word holding a space");
    }
    CheckPort(PortText(line));

    std::vector<std::string> asked;
    ProgramOptions options;
    const CommandLineOutcome outcome = ReadCommandLine(line, options, [&](const std::string& name) {
        asked.push_back(name);
        return name.size() % 2 == 1;
    });
    CheckPort(options.port);
    if (outcome == CommandLineOutcome::Help && (line.empty() || line.front() != '-')) Fail("help without '-'");
    if (!options.fileToOpen.empty()) {
        if (!options.secondInstance) Fail("a file named without a second instance");
        if (options.fileToOpen.size() % 2 == 0) Fail("a file opened that does not exist");
        bool wasAsked = false;
        for (const std::string& name : asked) wasAsked = wasAsked || name == options.fileToOpen;
        if (!wasAsked) Fail("a file opened without asking whether it exists");
    }
    if (!line.empty() && line.front() == '-' && !asked.empty()) Fail("options taken for a file name");

    // The program's own line: arguments joined by single blanks, as the entry builds it.
    std::vector<std::string> arguments = {"OvelioDurozi"};
    for (std::size_t begin = 0; begin <= line.size();) {
        const std::size_t end = line.find('\0', begin);
        arguments.push_back(line.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string expected;
    for (std::size_t i = 1; i < arguments.size(); ++i) expected += (i > 1 ? " " : "") + arguments[i];
    if (JoinArguments(static_cast<int>(arguments.size()), argv.data()) != expected) Fail("arguments joined otherwise");
    return 0;
}
