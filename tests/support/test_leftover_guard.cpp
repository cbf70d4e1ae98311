// The leftover guard of a test program that is killed before its cleanup: the program's own run
// of this test, started again as a child with OV_TEST_GUARD_REPORT set, makes a folder, frame
// memories, a program, a program whose leader has ended and was reaped while what it started runs
// on, and a server in the support code's ways and waits to be killed; the parent
// kills it with SIGKILL and sees all of them go.
#include "tests/support/file_fixtures.h"
#include "tests/support/frame_memories.h"
#include "tests/support/leftover_guard.h"
#include "tests/support/process_group.h"
#include "tests/support/program_run.h"
#include "tests/support/root_only.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The frame memory that process `pid` makes under the base `base`, named as the viewer names it.
std::string MemoryOf(const std::string& base, pid_t pid) {
    return base + "-" + std::to_string(getuid()) + "-" + std::to_string(pid) + "-0123456789abcdef";
}

bool MakeMemory(const std::string& name) {
    const int fd = shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    const bool sized = ftruncate(fd, 4096) == 0;
    close(fd);
    return sized;
}

// The child's part: everything made, its report written whole, then it waits to be killed.
[[noreturn]] void LeaveEverythingBehind(const std::string& report, const std::string& base) {
    const std::string folder = ovtest::MakeTempFolder("/tmp/ov-guard-test-XXXXXX");
    std::ofstream(folder + "/kept") << "a file in the folder";
    const pid_t program = programrun::Spawn({"/bin/sleep", "600"}, {});
    const pid_t server =
        programrun::Spawn({"/bin/sleep", "600"}, {}, nullptr, ovtest::LeftoverGuard::Ends::AfterThePrograms);
    const pid_t reaped = programrun::Spawn({"/bin/bash", "-c", "sleep 600 & exit 0"}, {});
    const bool ended = programrun::WaitExit(reaped, std::chrono::seconds(30)) == 0;
    const bool own = MakeMemory(MemoryOf(base, getpid()));
    ovtest::Leftovers().watchMemories(base + "-named-");
    const bool named = MakeMemory(base + "-named-1");
    std::ofstream(report + ".part") << folder << ' ' << program << ' ' << server << ' ' << reaped << ' ' << getpid()
                                    << ' ' << (own && named && ended ? "made" : "failed") << '\n';
    fs::rename(report + ".part", report);
    for (;;) pause();
}

TEST(LeftoverGuard, EndsTheGroupsAndRemovesTheFoldersAndFrameMemoriesOfATestKilledBeforeItsCleanup) {
    const std::string base = "ov-guard-test-" + std::to_string(getppid()) + "-" + std::to_string(getpid());
    if (const char* report = std::getenv("OV_TEST_GUARD_REPORT")) LeaveEverythingBehind(report, base);

    testfiles::TempDir dir;
    const std::string report = dir / "report";
    const pid_t child = programrun::Spawn(
        {fs::read_symlink("/proc/self/exe").string(),
         "--gtest_filter=LeftoverGuard.EndsTheGroupsAndRemovesTheFoldersAndFrameMemoriesOfATestKilledBeforeItsCleanup"},
        {"OV_TEST_GUARD_REPORT=" + report});
    ASSERT_GT(child, 0);
    for (int i = 0; i < 600 && !fs::exists(report); ++i) std::this_thread::sleep_for(50ms);
    std::string folder, made;
    pid_t program = -1, server = -1, reaped = -1, maker = -1;
    std::istringstream(testfiles::ReadBytes(report)) >> folder >> program >> server >> reaped >> maker >> made;
    // The child's base: its parent is this process.
    const std::string childBase = "ov-guard-test-" + std::to_string(getpid()) + "-" + std::to_string(maker);
    const std::string own = MemoryOf(childBase, maker);
    const std::string named = childBase + "-named-1";
    EXPECT_EQ(made, "made");
    EXPECT_TRUE(fs::exists(folder + "/kept")) << folder;
    EXPECT_EQ(ovtest::RunningInGroup(program).size(), 1u);
    EXPECT_EQ(ovtest::RunningInGroup(server).size(), 1u);
    EXPECT_EQ(ovtest::RunningInGroup(reaped).size(), 1u);
    EXPECT_EQ(ovtest::FrameMemoryNames(own).size(), 1u);
    EXPECT_EQ(ovtest::FrameMemoryNames(named).size(), 1u);

    ASSERT_EQ(kill(child, SIGKILL), 0);
    EXPECT_EQ(programrun::WaitExit(child, 30s), -2000 - SIGKILL);
    // The guard ends the sleeps at once (SIGTERM); within half a minute, even on a loaded machine,
    // everything is gone.
    const auto gone = [&] {
        return !fs::exists(folder) && ovtest::RunningInGroup(program).empty() &&
               ovtest::RunningInGroup(server).empty() && ovtest::RunningInGroup(reaped).empty() &&
               ovtest::FrameMemoryNames(own).empty() && ovtest::FrameMemoryNames(named).empty();
    };
    for (int i = 0; i < 300 && !gone(); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fs::exists(folder)) << folder;
    EXPECT_EQ(ovtest::RunningInGroup(program).size(), 0u);
    EXPECT_EQ(ovtest::RunningInGroup(server).size(), 0u);
    EXPECT_EQ(ovtest::RunningInGroup(reaped).size(), 0u) << "the group of a leader that was reaped";
    EXPECT_EQ(ovtest::FrameMemoryNames(own).size(), 0u);
    EXPECT_EQ(ovtest::FrameMemoryNames(named).size(), 0u);

    // What a failure above left, so that this test leaves nothing either way.
    if (program > 0) kill(-program, SIGKILL);
    if (server > 0) kill(-server, SIGKILL);
    if (reaped > 0) kill(-reaped, SIGKILL);
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
    shm_unlink(("/" + own).c_str());
    shm_unlink(("/" + named).c_str());
}

// The guard as the first process of a PID namespace of its own plays it with the numbers that a
// test handed it taken by other processes (tests/support/leftover_guard_numbers.sh, `what` being
// "groups" or "memories"): what it reports, "<what> <count>" a line. It needs root.
std::map<std::string, int> PlayedWithNumbersReused(const std::string& what) {
    std::map<std::string, int> report;
    testfiles::TempDir dir;
    const std::string out = dir / "out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const pid_t run = programrun::Spawn({"/usr/bin/unshare", "--pid", "--fork", "--mount", "--mount-proc", "/bin/bash",
                                         OV_LEFTOVER_GUARD_NUMBERS_SCRIPT, OV_LEFTOVER_GUARD_SCRIPT, what},
                                        {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_GT(run, 0);
    EXPECT_EQ(programrun::WaitExit(run, std::chrono::seconds(120)), 0) << testfiles::ReadBytes(out);
    std::istringstream lines(testfiles::ReadBytes(out));
    std::string name;
    int count = 0;
    while (lines >> name >> count) report[name] = count;
    return report;
}

TEST(LeftoverGuard, LeavesAGroupWhoseNumberIsAnotherGroupsByThenAndEndsTheGroupsStillTheTests) {
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("a PID namespace of the test's own needs root");
    const std::map<std::string, int> report = PlayedWithNumbersReused("groups");
    const std::map<std::string, int> expected = {
        // Both sleeps of the group that took the number of the test's ended group run.
        {"other-group", 2},
        // An unended group of the test is ended, whether its leader runs or was reaped.
        {"running-group", 0},
        {"reaped-group", 0},
    };
    EXPECT_EQ(report, expected);
}

TEST(LeftoverGuard, LeavesAFrameMemoryOfAProcessThatHasTheNumberByThenAndRemovesTheTestsOwn) {
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("a PID namespace of the test's own needs root");
    const std::map<std::string, int> report = PlayedWithNumbersReused("memories");
    const std::map<std::string, int> expected = {
        // The frame memory of the process that took the number stays while it runs.
        {"other-memory", 1},
        // Those of the test's processes go, of one that ended and of one that runs.
        {"own-memory", 0},
    };
    EXPECT_EQ(report, expected);
}

}  // namespace
