// The registration tool registers only a library that nobody but the user or root can change:
// any other is refused before it loads (its code never runs), with one line on the error output
// and a failing exit code.
#include "tests/platform/paths/library_places.h"
#include "tests/platform/profile/temp_folder.h"
#include "tests/support/program_run.h"
#include "tests/support/root_only.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

// Registers each case of the table (rows that give files to another user, or the others).
void RegisterLibraryCases(bool rowsOfAnotherUser) {
    for (const auto& c : librarytest::LibraryCases()) {
        if (c.needsRoot() != rowsOfAnotherUser) continue;
        SCOPED_TRACE(c.what);
        TempFolder places;
        TempFolder work;
        const std::string named = librarytest::LayOut(c, places.path, OV_TEST_MARKER_COMPONENT, "component.so");
        ASSERT_FALSE(named.empty());
        const std::string ran = work.path + "ran.txt";
        const std::string errors = work.path + "errors.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const pid_t tool = programrun::Spawn(
            {OV_REGSVR, named},
            {"OV_REGISTRY_FILE=" + work.path + "registry.reg", std::string(librarytest::kRanVariable) + "=" + ran},
            &actions);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_GT(tool, 0);
        const int exitCode = programrun::WaitExit(tool, 30s);
        EXPECT_EQ(librarytest::Ran(ran), c.trusted);
        if (c.trusted) {
            EXPECT_EQ(exitCode, 0) << ReadBytes(errors);
        } else {
            EXPECT_EQ(exitCode, 1);
            EXPECT_EQ(ReadBytes(errors),
                      "ov_regsvr: refused " + named + ": " + librarytest::Said(c, places.path, "component.so") + "\n");
        }
    }
}

TEST(Registration, RegistersOnlyALibraryThatNobodyButTheUserOrRootCanChange) { RegisterLibraryCases(false); }

TEST(Registration, RefusesALibraryOfAnotherUserOrInItsFolder) {
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("giving a file to another user needs root");
    RegisterLibraryCases(true);
}

}  // namespace
