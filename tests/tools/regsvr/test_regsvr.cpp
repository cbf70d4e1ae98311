// The registration tool registers and unregisters only a library that nobody but the user or root
// can change: any other is refused before it loads (its code never runs), with one line on the
// error output and a failing exit code, even while another user keeps swapping it.
#include "tests/platform/paths/library_places.h"
#include "tests/platform/profile/temp_folder.h"
#include "tests/support/program_run.h"
#include "tests/support/root_only.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs ov_regsvr with args, its error output into errors and env added; its exit code.
int RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t tool = programrun::Spawn(args, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (tool <= 0) return -1;
    // Waited for closely: the swap loop below runs it many times.
    for (const auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;) {
        int status = 0;
        if (ovtest::ReapChild(tool, &status, WNOHANG) == tool) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(1ms);
    }
    programrun::WaitExit(tool, 0s);
    return -1;
}

// Registers, then unregisters, each case of the table (rows that give files to another user, or
// the others): both run only a trusted library.
void RegisterLibraryCases(bool rowsOfAnotherUser) {
    for (const auto& c : librarytest::LibraryCases()) {
        if (c.needsRoot() != rowsOfAnotherUser) continue;
        for (const bool unregister : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (unregister ? ", unregistered" : ", registered"));
            TempFolder places;
            TempFolder work;
            const std::string named = librarytest::LayOut(c, places.path, OV_TEST_MARKER_COMPONENT, "component.so");
            ASSERT_FALSE(named.empty());
            const std::string ran = work.path + "ran.txt";
            const std::string errors = work.path + "errors.txt";
            std::vector<std::string> args = {OV_REGSVR, named};
            if (unregister) args.insert(args.begin() + 1, "-u");
            const int exitCode = RunTool(
                args,
                {"OV_REGISTRY_FILE=" + work.path + "registry.reg", std::string(librarytest::kRanVariable) + "=" + ran},
                errors);
            EXPECT_EQ(librarytest::Ran(ran), c.trusted);
            if (c.trusted) {
                EXPECT_EQ(exitCode, 0) << ReadBytes(errors);
            } else {
                EXPECT_EQ(exitCode, 1);
                // A library that is gone is not refused: it cannot be loaded.
                EXPECT_EQ(ReadBytes(errors), std::string("ov_regsvr: ") + (c.removed ? "cannot load " : "refused ") +
                                                 named + ": " + librarytest::Said(c, places.path, "component.so") +
                                                 "\n");
            }
        }
    }
}

TEST(Registration, RegistersOnlyALibraryThatNobodyButTheUserOrRootCanChange) { RegisterLibraryCases(false); }

TEST(Registration, RefusesALibraryOfAnotherUserOrInItsFolder) {
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("giving a file to another user needs root");
    RegisterLibraryCases(true);
}

// Another user exchanging two folders of one folder in a loop (renameat2 RENAME_EXCHANGE) until
// it is stopped.
class SwapLoop {
public:
    SwapLoop(const std::string& a, const std::string& b) {
        if (pipe2(stop_, O_CLOEXEC) != 0 || pipe2(count_, O_CLOEXEC) != 0) return;
        const char* first = a.c_str();
        const char* second = b.c_str();
        pid_ = fork();
        if (pid_ != 0) {
            close(stop_[0]);
            close(count_[1]);
            return;
        }
        close(stop_[1]);
        close(count_[0]);
        const uid_t user = librarytest::kAnotherUser;
        if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0)
            _exit(2);
        long swaps = 0;
        pollfd stop{stop_[0], POLLIN, 0};
        while (poll(&stop, 1, 0) == 0)
            for (int i = 0; i < 64; ++i)
                if (renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE) == 0) ++swaps;
        _exit(write(count_[1], &swaps, sizeof swaps) == sizeof swaps ? 0 : 3);
    }
    // Stops the loop; the number of exchanges it made.
    long Stop() {
        if (pid_ <= 0) return -1;
        close(stop_[1]);
        long swaps = -1;
        if (read(count_[0], &swaps, sizeof swaps) != sizeof swaps) swaps = -1;
        close(count_[0]);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return swaps;
    }
    ~SwapLoop() { Stop(); }
    SwapLoop(const SwapLoop&) = delete;
    SwapLoop& operator=(const SwapLoop&) = delete;

private:
    int stop_[2] = {-1, -1};
    int count_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// A root-owned library in a folder that everyone may write (not sticky), which another user keeps
// exchanging with a folder of their own holding their library: none of the runs may run it. The
// check of the folders above refuses every run before the load, so this cannot catch a load that
// goes by name instead of through the checked descriptor: another user can swap only what lies
// in a folder they may write, which that check refuses. PluginLibrary's exchange test, where the
// user swaps their own files, reaches the load.
TEST(Registration, AnotherUsersLibrarySwappedInDuringTheRunsNeverRuns) {
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("a loop run by another user needs root");
    TempFolder base;
    TempFolder work;
    ASSERT_EQ(chmod(base.path.c_str(), 0755), 0);  // the other user must reach the shared folder
    const std::string shared = base.path + "shared";
    const std::string lib = shared + "/lib";
    const std::string theirs = shared + "/theirs";
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    for (const std::string& folder : {lib, theirs}) ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::filesystem::copy_file(OV_TEST_QUIET_COMPONENT, lib + "/component.so");
    std::filesystem::copy_file(OV_TEST_MARKER_COMPONENT, theirs + "/component.so");
    for (const std::string& file : {theirs + "/component.so", theirs})
        ASSERT_EQ(chown(file.c_str(), librarytest::kAnotherUser, librarytest::kAnotherUser), 0);

    const std::string ran = work.path + "ran.txt";
    const std::vector<std::string> env = {"OV_REGISTRY_FILE=" + work.path + "registry.reg",
                                          std::string(librarytest::kRanVariable) + "=" + ran};
    SwapLoop swaps(lib, theirs);
    const auto end = std::chrono::steady_clock::now() + 4s;
    int runs = 0;
    int refused = 0;
    for (; runs < 300 && std::chrono::steady_clock::now() < end && !librarytest::Ran(ran); ++runs)
        if (RunTool({OV_REGSVR, lib + "/component.so"}, env, work.path + "errors.txt") == 1) ++refused;
    EXPECT_GT(swaps.Stop(), 0);
    EXPECT_FALSE(librarytest::Ran(ran)) << "after " << runs << " runs";
    EXPECT_EQ(refused, runs) << "the folder above is writable by others";
}

}  // namespace
