#include "platform/mutex/named_mutex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::NamedMutex;

// Each test gets its own runtime folder, so the lock files are its own.
class NamedMutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ov-mutex-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(NamedMutexTest, LockFileLiesInTheUsersRuntimeFolder) {
    EXPECT_EQ(NamedMutex::LockPath("Ovelio"), folder_ + "/Ovelio.lock");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(NamedMutex::LockPath("Ovelio"), "/tmp/Ovelio-" + std::to_string(getuid()) + ".lock");
}

TEST_F(NamedMutexTest, SecondHandleFindsItTakenUntilTheFirstReleases) {
    NamedMutex first("Ovelio");
    NamedMutex second("Ovelio");
    ASSERT_EQ(first.Create(), NamedMutex::Result::Created);
    EXPECT_TRUE(first.Held());
    EXPECT_EQ(second.Create(), NamedMutex::Result::AlreadyExisted);
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_FALSE(first.Held());
    EXPECT_EQ(second.Create(), NamedMutex::Result::Created);
}

TEST_F(NamedMutexTest, OtherNamesDoNotContend) {
    NamedMutex first("Ovelio");
    NamedMutex other("Autre");
    ASSERT_EQ(first.Create(), NamedMutex::Result::Created);
    EXPECT_EQ(other.Create(), NamedMutex::Result::Created);
}

TEST_F(NamedMutexTest, AnotherProcessHoldingItBlocksUsAndItsEndFreesIt) {
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedMutex held("Ovelio");
        const char answer = held.Create() == NamedMutex::Result::Created ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1) _exit(2);
        char go;
        if (read(finish[0], &go, 1) != 1) _exit(3);
        // Ends without releasing: the system drops the lock with the process.
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    NamedMutex mine("Ovelio");
    EXPECT_EQ(mine.Create(), NamedMutex::Result::AlreadyExisted);

    ASSERT_EQ(write(finish[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(mine.Create(), NamedMutex::Result::Created);
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);
}

TEST_F(NamedMutexTest, PlantedLinkIsNotFollowed) {
    const std::string target = folder_ + "/elsewhere";
    std::filesystem::create_symlink(target, folder_ + "/Ovelio.lock");
    NamedMutex mutex("Ovelio");
    EXPECT_EQ(mutex.Create(), NamedMutex::Result::Failed);
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
