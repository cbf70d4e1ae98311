// The temporary folder that every test program gets as it loads: TMPDIR and TEST_TMPDIR name it,
// so that what the test and its programs put there (the converter's run folders) lies in the
// leftover guard's care; gone when the program ends, also when it is killed. GoogleTest's
// captured output, which this version puts in /tmp, goes with a killed test too.
#include "tests/support/file_fixtures.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

TEST(OwnTempFolder, IsAFolderOfTheUsersThatTheTemporaryFilesOfTheTestGoTo) {
    const std::string folder = Variable("TMPDIR");
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
    EXPECT_EQ(st.st_uid, getuid()) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    // Read back by the runs below.
    RecordProperty("temp_folder", folder);
    RecordProperty("test_tmpdir", Variable("TEST_TMPDIR"));
    RecordProperty("gtest_temp_dir", testing::TempDir());
}

// The value of `key` in a report of --gtest_output=json, or empty. The report writes each '/' as
// "\/".
std::string Recorded(const std::string& report, const std::string& key) {
    const std::string start = "\"" + key + "\": \"";
    const std::size_t at = report.find(start);
    if (at == std::string::npos) return {};
    std::string value;
    for (std::size_t i = at + start.size(); i < report.size() && report[i] != '"'; ++i)
        if (report[i] != '\\') value += report[i];
    return value;
}

TEST(OwnTempFolder, OneIsMadeBelowTheTmpdirGivenAndRemovedAtTheEndAndAGivenTestTmpdirIsKept) {
    const testfiles::TempDir dir;
    const std::string given = dir / "given";
    fs::create_directory(given);
    const struct {
        const char* what;
        std::vector<std::string> environment;  // as for Spawn: a bare name unsets
        std::string below;                     // where the folder is made
        bool testTmpdirKept;
    } cases[] = {
        {"neither given", {"TMPDIR", "TEST_TMPDIR"}, "/tmp", false},
        {"TMPDIR given", {"TMPDIR=" + given, "TEST_TMPDIR"}, given, false},
        {"TEST_TMPDIR given", {"TMPDIR", "TEST_TMPDIR=" + given}, "/tmp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string report = dir / "report.json";
        fs::remove(report);
        std::vector<std::string> environment = c.environment;
        const pid_t run =
            programrun::Spawn({fs::read_symlink("/proc/self/exe").string(),
                               "--gtest_filter=OwnTempFolder.IsAFolderOfTheUsersThatTheTemporaryFilesOfTheTestGoTo",
                               "--gtest_output=json:" + report},
                              environment);
        ASSERT_GT(run, 0);
        EXPECT_EQ(programrun::WaitExit(run, 60s), 0);
        const std::string text = testfiles::ReadBytes(report);
        const std::string folder = Recorded(text, "temp_folder");
        ASSERT_FALSE(folder.empty()) << text;
        EXPECT_EQ(fs::path(folder).parent_path(), fs::path(c.below)) << folder;
        EXPECT_EQ(Recorded(text, "test_tmpdir"), c.testTmpdirKept ? given : folder);
        EXPECT_EQ(Recorded(text, "gtest_temp_dir"), (c.testTmpdirKept ? given : folder) + "/");
        EXPECT_FALSE(fs::exists(folder)) << folder << " was left behind";
        EXPECT_TRUE(fs::is_directory(given));
    }
}

// The child's part: its error output captured by GoogleTest, and a file in TMPDIR as the
// converter makes its run folders there; the report written whole, then it waits to be killed.
[[noreturn]] void CaptureAndWait(const std::string& report) {
    testing::internal::CaptureStderr();
    // Where the converter makes them: TMPDIR, else /tmp.
    const std::string tmp = Variable("TMPDIR");
    const std::string made = (tmp.empty() ? "/tmp" : tmp) + "/ov-made-by-the-test-" + std::to_string(getpid());
    std::ofstream(made) << "a file of the test's";
    // Where the standard error goes now.
    const std::string captured = fs::read_symlink("/proc/self/fd/2");
    std::ofstream(report + ".part") << captured << '\n' << made << '\n';
    fs::rename(report + ".part", report);
    for (;;) pause();
}

TEST(OwnTempFolder, TheCapturedOutputAndTheFilesInTmpdirGoWithATestKilledBeforeItsCleanup) {
    if (const char* report = std::getenv("OV_TEST_TEMP_REPORT")) CaptureAndWait(report);

    const testfiles::TempDir dir;
    const std::string report = dir / "report";
    const pid_t child = programrun::Spawn(
        {fs::read_symlink("/proc/self/exe").string(),
         "--gtest_filter=OwnTempFolder.TheCapturedOutputAndTheFilesInTmpdirGoWithATestKilledBeforeItsCleanup"},
        {"OV_TEST_TEMP_REPORT=" + report, "TMPDIR", "TEST_TMPDIR"});
    ASSERT_GT(child, 0);
    for (int i = 0; i < 600 && !fs::exists(report); ++i) std::this_thread::sleep_for(50ms);
    std::string captured, made;
    std::istringstream lines(testfiles::ReadBytes(report));
    std::getline(lines, captured);
    std::getline(lines, made);
    ASSERT_FALSE(captured.empty()) << "no captured output was found";
    EXPECT_TRUE(fs::exists(captured)) << captured;
    EXPECT_TRUE(fs::exists(made)) << made;

    ASSERT_EQ(kill(child, SIGKILL), 0);
    EXPECT_EQ(programrun::WaitExit(child, 30s), -2000 - SIGKILL);
    // The guard removes them at once; within half a minute, even on a loaded machine, they are gone.
    for (int i = 0; i < 300 && (fs::exists(captured) || fs::exists(made)); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fs::exists(captured)) << captured;
    EXPECT_FALSE(fs::exists(made)) << made;

    // What a failure above left, so that this test leaves nothing either way.
    std::error_code ignored;
    fs::remove(captured, ignored);
    fs::remove(made, ignored);
}

}  // namespace
