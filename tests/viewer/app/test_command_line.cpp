/*
 * Drives the command-line reader through a table of whole lines, checking the outcome and every
 * option it sets, with file existence answered by a fixed set instead of the disk. Separate tests
 * pin down the helpers: word splitting with its eight-word limit, joining argv into one line
 * without argv[0], and a real-disk FileExists that accepts only regular files.
 */
#include "viewer/app/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// One row: the line given, the outcome expected, and the options expected after reading it.
struct Case {
    const char* line;
    CommandLineOutcome outcome;
    bool remoteServer;
    const char* port;
    bool secondInstance;
    const char* fileToOpen;
};

// Files that exist for these cases; everything else does not.
bool Exists(const std::string& name) {
    // Only these exact strings count as existing files. Listing an option word and a quoted string
    // lets the table show which rule read a line, not merely whether a file was found.
    static const std::set<std::string> files = {"/home/ana/photo.jpg", "/home/ana/mes photos/tableau 1.jpg",
                                                "-m", "\"odd\""};
    return files.count(name) != 0;
}

// The port stays a string: the default is 5550, and after -z it becomes the number read from the
// next word, 0 when none can be read (abc), leading digits only (+77x gives 77), clamped to the
// int range, leading zeros dropped (06000 gives 6000).
TEST(CommandLine, TableOfLinesAndOutcomes) {
    const auto Run = CommandLineOutcome::Run;
    const auto Help = CommandLineOutcome::Help;
    const std::vector<Case> cases = {
        {"", Run, false, "5550", false, ""},
        {"-zmq", Run, true, "5550", false, ""},
        {"-z 6000 -m", Run, true, "6000", true, ""},
        {"-z", Run, true, "0", false, ""},             // -z as the last word
        {"-m -z", Run, true, "0", true, ""},
        {"-z 06000", Run, true, "6000", false, ""},
        {"-z abc", Run, true, "0", false, ""},         // a word of letters
        {"-z -12", Run, true, "-12", false, ""},
        {"-z +77x", Run, true, "77", false, ""},
        {"-z 99999999999999999999", Run, true, "2147483647", false, ""},
        {"-z -99999999999999999999", Run, true, "-2147483648", false, ""},
        {"-z -m", Run, true, "0", false, ""},          // the next word is consumed, whatever it is
        {"-zmq -z 7000", Run, true, "7000", false, ""},
        {"-z  6000", Run, true, "6000", false, ""},    // double blank
        {"  -m  ", Run, false, "5550", false, ""},     // leading blanks: not the minus rule
        {"-m   -zmq", Run, true, "5550", true, ""},
        {"-h", Help, false, "5550", false, ""},
        {"-h -m", Help, false, "5550", false, ""},
        {"-zmq -h", Help, true, "5550", false, ""},
        {"-H", Run, false, "5550", false, ""},         // case-sensitive
        {"-x -y foo", Run, false, "5550", false, ""},  // unknown words change nothing
        // Eight words at most: a ninth word is ignored.
        {"-a -b -c -d -e -f -g -i -m", Run, false, "5550", false, ""},
        {"-a -b -c -d -e -f -g -m", Run, false, "5550", true, ""},
        {"-a -b -c -d -e -f -g -z 6000", Run, true, "0", false, ""},
        // Quoted names: first and last characters dropped.
        {"\"/home/ana/photo.jpg\"", Run, false, "5550", true, "/home/ana/photo.jpg"},
        {"\"/home/ana/mes photos/tableau 1.jpg\"", Run, false, "5550", true, "/home/ana/mes photos/tableau 1.jpg"},
        {"\"/home/ana/absent.jpg\"", Run, false, "5550", false, ""},
        {"\"", Run, false, "5550", false, ""},
        {"\"\"", Run, false, "5550", false, ""},
        {"\"\"odd\"\"", Run, false, "5550", true, "\"odd\""},
        // Bare lines: the whole line names the file.
        {"/home/ana/photo.jpg", Run, false, "5550", true, "/home/ana/photo.jpg"},
        {"/home/ana/mes photos/tableau 1.jpg", Run, false, "5550", true, "/home/ana/mes photos/tableau 1.jpg"},
        {"/home/ana/absent.jpg", Run, false, "5550", false, ""},
        {"/home/ana/photo.jpg -m", Run, false, "5550", false, ""},
    };
    for (const Case& c : cases) {
        // A default-constructed options object per row, so each row is checked against the
        // defaults plus its own effects.
        ProgramOptions options;
        EXPECT_EQ(ReadCommandLine(c.line, options, Exists), c.outcome) << "[" << c.line << "]";
        EXPECT_EQ(options.remoteServer, c.remoteServer) << "[" << c.line << "]";
        EXPECT_EQ(options.port, c.port) << "[" << c.line << "]";
        EXPECT_EQ(options.secondInstance, c.secondInstance) << "[" << c.line << "]";
        EXPECT_EQ(options.fileToOpen, c.fileToOpen) << "[" << c.line << "]";
    }
}

TEST(CommandLine, WordsAreSplitAtBlanksAndTrimmed) {
    EXPECT_EQ(SplitCommandWords("  -z   6000  -m "), (std::vector<std::string>{"-z", "6000", "-m"}));
    // A tab also separates words, and runs of blanks yield no empty words.
    EXPECT_EQ(SplitCommandWords("-a\t -b"), (std::vector<std::string>{"-a", "-b"}));
    // Ten words give eight: the rest are dropped.
    EXPECT_EQ(SplitCommandWords("1 2 3 4 5 6 7 8 9 10").size(), 8u);
    EXPECT_TRUE(SplitCommandWords("   ").empty());
}

TEST(CommandLine, ArgumentsJoinIntoTheLine) {
    char prog[] = "OvelioDurozi";
    char a[] = "-z";
    char b[] = "6000";
    char c[] = "/home/ana/mes photos/x.jpg";
    char* argv[] = {prog, a, b, c, nullptr};
    // argv[0] is skipped and the remaining arguments are joined by single blanks without quoting;
    // an argument containing a blank, like the path here, keeps it in the joined line.
    EXPECT_EQ(JoinArguments(4, argv), "-z 6000 /home/ana/mes photos/x.jpg");
    EXPECT_EQ(JoinArguments(1, argv), "");
}

TEST(CommandLine, FileExistsMeansAFileNotAFolder) {
    // /proc/self/exe resolves to the running test binary, a regular file; /tmp is a folder and is
    // rejected, as are a missing path and the empty string.
    EXPECT_TRUE(FileExists("/proc/self/exe"));
    EXPECT_FALSE(FileExists("/tmp"));
    EXPECT_FALSE(FileExists("/nonexistent/file.jpg"));
    EXPECT_FALSE(FileExists(""));
}

}  // namespace
