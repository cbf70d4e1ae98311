/*
 * Checks RunProcess and FindProgram. RunProcess takes an argument vector, a time limit and
 * optional RunOptions, and returns a ProcessOutcome whose state is Exited, Signalled, NotStarted,
 * TimedOut or Stopped. Other tests check that arguments reach the program without a shell, that
 * the child gets /dev/null streams, only descriptors 0 to 2 and a process group of its own, and
 * that environment changes stay in the child. The remaining tests check that the whole group is
 * ended after a time limit, a stop request, a normal exit, or the sudden death of the calling
 * process.
 */
#include "platform/process/process_runner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/support/file_fixtures.h"
#include "tests/support/process_group.h"

using platform::ProcessOutcome;
using platform::RunProcess;
using namespace std::chrono_literals;
using State = ProcessOutcome::State;

namespace {

// Splits on '\n' without the line ends. A last line without '\n' is still kept, and an empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Only true when this process has no child at all: waitpid(-1, WNOHANG) returns 0 for a running
// child and the pid of an unreaped one, and fails with ECHILD only when none exists.
bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

}  // namespace

TEST(ProcessRunner, ReportsHowTheProgramEnded)
{
    // A signalled program reports exitCode -1 and the signal, while an exited one reports signal
    // 0. "kill -TERM $$" makes the shell signal itself.
    const struct {
        std::vector<std::string> args;
        State state;
        int exitCode;
        int signal;
    } cases[] = {
        {{"true"}, State::Exited, 0, 0},
        {{"false"}, State::Exited, 1, 0},
        {{"sh", "-c", "exit 7"}, State::Exited, 7, 0},
        {{"sh", "-c", "kill -TERM $$"}, State::Signalled, -1, SIGTERM},
    };
    // args.back() labels each failure, which for the sh -c rows is the script.
    for (const auto& c : cases) {
        const ProcessOutcome out = RunProcess(c.args, 10s);
        EXPECT_EQ(out.state, c.state) << c.args.back();
        EXPECT_TRUE(out.started());
        EXPECT_TRUE(out.finishedInTime());
        EXPECT_EQ(out.exitCode, c.exitCode) << c.args.back();
        EXPECT_EQ(out.signal, c.signal) << c.args.back();
    }
    EXPECT_TRUE(NoChildLeft());
}

TEST(ProcessRunner, AProgramThatCannotStartIsNotStarted)
{
    testfiles::TempDir dir;
    testfiles::WriteBytes(dir / "not-executable", "#!/bin/sh\nexit 0\n");
    // The cases are an empty vector, an empty program name, an absolute path that does not exist,
    // a name found in no PATH folder, a script that was written but never made executable, and a
    // directory. Each must give NotStarted with a non-empty detail.
    const std::vector<std::vector<std::string>> cases = {
        {}, {""}, {"/nonexistent/program"}, {"ov-no-such-program-anywhere"}, {dir / "not-executable"}, {dir.path}};
    for (const auto& args : cases) {
        const ProcessOutcome out = RunProcess(args, 5s);
        EXPECT_EQ(out.state, State::NotStarted) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(out.started());
        EXPECT_FALSE(out.detail.empty());
    }
}

TEST(ProcessRunner, ArgumentsReachTheProgramAsTheyAreWithoutAShell)
{
    testfiles::TempDir dir;
    // Each word would change under a shell: an option-like word, blanks, quotes, a command
    // substitution and a separator that would create "ran" or "ran2", a glob, and a printf format.
    const std::vector<std::string> words = {"-density", "a b", "it's \"quoted\"", "$(touch " + dir.path + "ran)",
                                            "; touch " + dir.path + "ran2", "*", "%d[0]"};
    // sh receives the output file as $0 and the words as "$@", and prints each word on its own
    // line, so the file shows exactly what arrived.
    std::vector<std::string> args = {"sh", "-c", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0\"",
                                     dir / "args"};
    args.insert(args.end(), words.begin(), words.end());
    ASSERT_EQ(RunProcess(args, 10s).state, State::Exited);
    EXPECT_EQ(Lines(testfiles::ReadBytes(dir / "args")), words);
    EXPECT_FALSE(testfiles::Exists(dir / "ran"));
    EXPECT_FALSE(testfiles::Exists(dir / "ran2"));
}

TEST(ProcessRunner, ChildHasNullStreamsNoInheritedFilesAndItsOwnGroup)
{
    testfiles::TempDir dir;
    // A descriptor of ours that would leak into children if nothing closed it.
    const int leaky = open("/dev/zero", O_RDONLY);
    // 0 to 2 are already taken, so a real new descriptor is 3 or above.
    ASSERT_GE(leaky, 3);
    // Clearing FD_CLOEXEC means exec alone would not close it, so it only stays out of the child
    // if RunProcess closes it.
    fcntl(leaky, F_SETFD, 0);
    // An inner shell looks at the outer one's descriptors, which no redirection touches.
    const std::string script =
        "P=$$; sh -c \"readlink /proc/$P/fd/0 /proc/$P/fd/1 /proc/$P/fd/2 > '$0.streams';"
        "ls /proc/$P/fd > '$0.fds'; cut -d' ' -f5 /proc/$P/stat > '$0.group'\";"
        "echo $P > \"$0.pid\"; echo noise; echo noise >&2";
    // Field 5 of /proc/<pid>/stat is the process group id. The "noise" lines check that writes to
    // the null streams do no harm.
    const ProcessOutcome out = RunProcess({"sh", "-c", script, dir / "probe"}, 10s);
    close(leaky);
    ASSERT_EQ(out.state, State::Exited);
    EXPECT_EQ(Lines(testfiles::ReadBytes(dir / "probe.streams")),
              (std::vector<std::string> {"/dev/null", "/dev/null", "/dev/null"}));
    EXPECT_EQ(Lines(testfiles::ReadBytes(dir / "probe.fds")), (std::vector<std::string> {"0", "1", "2"}));
    // The shell's group equals its own pid, so it leads a new group, and that group differs from
    // the test's own.
    EXPECT_EQ(testfiles::ReadBytes(dir / "probe.group"), testfiles::ReadBytes(dir / "probe.pid"));
    EXPECT_NE(testfiles::ReadBytes(dir / "probe.group"), std::to_string(getpgrp()) + "\n");
}

TEST(ProcessRunner, TimeLimitKillsTheWholeGroup)
{
    testfiles::TempDir dir;
    // The program starts a helper that would write a file later, then hangs.
    const std::string script = "(sleep 1; touch \"$0\") & exec sleep 30";
    // In the script, the background subshell would create "late" after one second, and exec makes
    // sleep 30 the program itself.
    const auto start = std::chrono::steady_clock::now();
    const ProcessOutcome out = RunProcess({"sh", "-c", script, dir / "late"}, 300ms);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(out.state, State::TimedOut);
    EXPECT_TRUE(out.started());
    EXPECT_FALSE(out.finishedInTime());
    EXPECT_FALSE(out.detail.empty());
    // At least 300 ms shows the limit was waited out in full, and under 10 s shows the kill came
    // promptly.
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 10s);
    EXPECT_TRUE(NoChildLeft());
    // By 1.5 s a surviving helper would have created "late".
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(testfiles::Exists(dir / "late")) << "a member of the group outlived the time limit";
}

TEST(ProcessRunner, AStopRequestEndsTheWaitAndTheWholeGroup)
{
    testfiles::TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    int asked = 0;
    platform::RunOptions options;
    // The check counts its calls and asks to stop after 300 ms. Against a 60 s limit, only the
    // stop can end the run within 10 s.
    options.stopWaiting = [&] {
        ++asked;
        return std::chrono::steady_clock::now() - start > 300ms;
    };
    const ProcessOutcome out =
        RunProcess({"sh", "-c", "(sleep 1; touch \"$0\") & exec sleep 30", dir / "late"}, 60s, options);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(out.state, State::Stopped);
    EXPECT_TRUE(out.started());
    EXPECT_FALSE(out.finishedInTime());
    EXPECT_FALSE(out.detail.empty());
    // More than one call shows the check is polled during the wait, not only once at the start.
    EXPECT_GT(asked, 1);
    EXPECT_LT(waited, 10s);
    EXPECT_TRUE(NoChildLeft());
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(testfiles::Exists(dir / "late")) << "a member of the group outlived the stop";

    // A check that never asks to stop changes nothing.
    options.stopWaiting = [] { return false; };
    const ProcessOutcome done = RunProcess({"sh", "-c", "sleep 0.2; exit 3"}, 10s, options);
    EXPECT_EQ(done.state, State::Exited);
    EXPECT_EQ(done.exitCode, 3);
}

TEST(ProcessRunner, ChangedVariablesReachTheProgramAloneAndTheCallersStayAsTheyWere)
{
    testfiles::TempDir dir;
    setenv("OV_TEST_KEPT", "kept", 1);
    setenv("OV_TEST_CHANGED", "before", 1);
    setenv("OV_TEST_CHANGED_TOO", "a longer name", 1);
    unsetenv("OV_TEST_NEW");
    platform::RunOptions options;
    // Entries are NAME=value: they override an inherited variable or add a new one, and all other
    // variables pass through.
    options.environment = {"OV_TEST_CHANGED=after", "OV_TEST_NEW=new value"};
    // OV_TEST_CHANGED_TOO shares a prefix with OV_TEST_CHANGED, so it must come through untouched.
    // The grep count of 1 shows the changed variable appears only once in the child's environment.
    const ProcessOutcome out = RunProcess(
        {"sh", "-c",
         "printf '%s\\n' \"$OV_TEST_KEPT\" \"$OV_TEST_CHANGED\" \"$OV_TEST_CHANGED_TOO\" \"$OV_TEST_NEW\" > \"$0\";"
         "env | grep -c '^OV_TEST_CHANGED=' >> \"$0\"",
         dir / "seen"},
        10s, options);
    ASSERT_EQ(out.state, State::Exited);
    EXPECT_EQ(Lines(testfiles::ReadBytes(dir / "seen")),
              (std::vector<std::string> {"kept", "after", "a longer name", "new value", "1"}));
    // The caller's environment must be unchanged after the run.
    EXPECT_STREQ(std::getenv("OV_TEST_CHANGED"), "before");
    EXPECT_EQ(std::getenv("OV_TEST_NEW"), nullptr);
    unsetenv("OV_TEST_KEPT");
    unsetenv("OV_TEST_CHANGED");
    unsetenv("OV_TEST_CHANGED_TOO");
}

TEST(ProcessRunner, MembersLeftBehindByAFinishedProgramAreEnded)
{
    testfiles::TempDir dir;
    // The program exits at once but leaves a helper behind, which must still be ended with the
    // group.
    const ProcessOutcome out = RunProcess({"sh", "-c", "(sleep 1; touch \"$0\") & exit 0", dir / "late"}, 10s);
    EXPECT_EQ(out.state, State::Exited);
    EXPECT_EQ(out.exitCode, 0);
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(testfiles::Exists(dir / "late"));
}

TEST(ProcessRunner, TheWholeGroupEndsWhenTheCallerIsKilled) {
    // A stand-in converter: it leaves a helper that sleeps, notes its group and sleeps itself.
    const std::string script = "sleep 60 & " + ovtest::WriteGroupTo("\"$0\"") + "; exec sleep 60";
    // The caller runs RunProcess either directly or from a thread of its own, and both ways must
    // end the group.
    const struct {
        bool fromAThread;
        const char* what;
    } cases[] = {
        {false, "run from the main thread"},
        {true, "run from a thread of its own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::TempDir dir;
        const std::vector<std::string> args = {"sh", "-c", script, dir / "group"};
        // The caller, a process of its own that runs the stand-in for up to a minute.
        const pid_t caller = fork();
        ASSERT_GE(caller, 0);
        if (caller == 0) {
            if (c.fromAThread)
                std::thread([&] { RunProcess(args, 60s); }).join();
            else
                RunProcess(args, 60s);
            _exit(0);
        }
        for (int i = 0; i < 200 && !testfiles::Exists(dir / "group"); ++i) std::this_thread::sleep_for(50ms);
        const pid_t group = static_cast<pid_t>(std::atoi(testfiles::ReadBytes(dir / "group").c_str()));
        const std::size_t before = group > 0 ? ovtest::RunningInGroup(group).size() : 0;
        // SIGKILL gives the caller no chance to run any code, yet the test expects the group to be
        // gone within two seconds.
        ASSERT_EQ(kill(caller, SIGKILL), 0);
        ASSERT_EQ(waitpid(caller, nullptr, 0), caller);
        ASSERT_GT(group, 0) << "the stand-in never ran";
        EXPECT_GE(before, 2u) << "the stand-in and its helper";
        const std::vector<pid_t> left = ovtest::RunningInGroupAfterTwoSeconds(group);
        EXPECT_TRUE(left.empty()) << left.size() << " of the group still run two seconds after the caller died";
        // Survivors are killed, so a failing run does not leave processes behind.
        for (const pid_t pid : left) kill(pid, SIGKILL);
    }
}

TEST(ProcessRunner, FindsProgramsInThePath)
{
    testfiles::TempDir dir;
    testfiles::WriteBytes(dir / "plain", "data");
    EXPECT_FALSE(platform::FindProgram("sh").empty());
    EXPECT_EQ(platform::FindProgram("/bin/sh"), "/bin/sh");
    EXPECT_EQ(platform::FindProgram("ov-no-such-program-anywhere"), "");
    EXPECT_EQ(platform::FindProgram(dir / "plain"), "");
    EXPECT_EQ(platform::FindProgram(""), "");
}
