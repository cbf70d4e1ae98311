// The viewer's command line: the remote-command server, a second instance, a file named.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Program-wide values set from the command line by the program entry.
struct ProgramOptions {
    bool remoteServer = false;   // "-zmq" or "-z": the remote-command thread binds its socket
    std::string port = "5550";   // TCP port of the remote-command server, in decimal
    bool secondInstance = false; // this instance may run beside another one
    std::string fileToOpen;      // recorded only: it lets a second instance run, it is not opened
};

enum class CommandLineOutcome {
    Run,   // go on with the start-up
    Help,  // "-h": end at once with exit code 0
};

// Reads line (the text after the program's name) into options by the rule of its first
// character: a double quote, a minus sign, or anything else. fileExists answers whether a
// file of that name exists.
CommandLineOutcome ReadCommandLine(const std::string& line, ProgramOptions& options,
                                   const std::function<bool(const std::string&)>& fileExists);

// The words of a line that begins with '-': trimmed, split at blanks, at most 8 words (the
// words after the eighth are ignored).
std::vector<std::string> SplitCommandWords(const std::string& line);

// The number after "-z" as its decimal text: leading blanks, an optional sign and the digits
// that follow; nothing readable gives 0; a number beyond 32 bits stops at the 32-bit limit.
std::string PortText(const std::string& word);

// What "-h" prints on the standard output before the program ends.
extern const char* const kCommandLineUsage;

// The line of the running program: its arguments joined by single blanks.
std::string JoinArguments(int argc, char** argv);

// Whether a file (not a folder) of that name exists.
bool FileExists(const std::string& name);
