// The runtime folder that every test program gets when the caller gives none: the user's, mode
// 0700 (the toolkit refuses any other), and gone when the program ends; one given is kept.
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(OwnRuntimeFolder, IsAFolderOfTheUsersThatNobodyElseMayEnter) {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(folder, nullptr);
    struct stat st {};
    ASSERT_EQ(lstat(folder, &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
    EXPECT_EQ(st.st_uid, getuid()) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    // Read back by the run below.
    RecordProperty("runtime_folder", folder);
}

// The value of "runtime_folder" in a report of --gtest_output=json, or empty. The report writes
// each '/' as "\/".
std::string RecordedFolder(const std::string& report) {
    const std::string key = "\"runtime_folder\": \"";
    const std::size_t at = report.find(key);
    if (at == std::string::npos) return {};
    std::string folder;
    for (std::size_t i = at + key.size(); i < report.size() && report[i] != '"'; ++i)
        if (report[i] != '\\') folder += report[i];
    return folder;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(OwnRuntimeFolder, OneIsMadeAndRemovedWhenNoneIsGivenAndAGivenOneIsKept) {
    const fs::path root = ovtest::MakeTempFolder("/tmp/ov-runtime-test-XXXXXX");
    ASSERT_FALSE(root.empty());
    const fs::path given = root / "given";
    fs::create_directory(given);
    fs::permissions(given, fs::perms::owner_all, fs::perm_options::replace);
    const struct {
        const char* what;
        std::string environment;  // as for Spawn: a bare name unsets
        bool made;
    } cases[] = {
        {"unset", "XDG_RUNTIME_DIR", true},
        {"empty", "XDG_RUNTIME_DIR=", true},
        {"given", "XDG_RUNTIME_DIR=" + given.string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path report = root / "report.json";
        fs::remove(report);
        const pid_t run =
            programrun::Spawn({fs::read_symlink("/proc/self/exe").string(),
                               "--gtest_filter=OwnRuntimeFolder.IsAFolderOfTheUsersThatNobodyElseMayEnter",
                               "--gtest_output=json:" + report.string()},
                              {c.environment});
        ASSERT_GT(run, 0);
        EXPECT_EQ(programrun::WaitExit(run, std::chrono::seconds(60)), 0);
        const std::string folder = RecordedFolder(ReadAll(report));
        ASSERT_FALSE(folder.empty()) << ReadAll(report);
        if (c.made) {
            EXPECT_NE(fs::path(folder), given);
            EXPECT_FALSE(fs::exists(folder)) << folder << " was left behind";
        } else {
            EXPECT_EQ(fs::path(folder), given);
            EXPECT_TRUE(fs::is_directory(given));
        }
    }
    fs::remove_all(root);
}

}  // namespace
