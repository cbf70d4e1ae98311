#include "platform/mutex/named_mutex.h"
#include "tests/support/leftover_guard.h"
#include "tests/support/root_only.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::NamedMutex;

// A lock name of this test program's own, so that it never meets a running viewer's lock.
std::string PrivateName() { return "ov-mutex-test-" + std::to_string(getpid()); }

// Names removed when the scope ends, whatever they are.
struct RemovedAfterwards {
    std::vector<std::string> names;
    ~RemovedAfterwards() {
        std::error_code ignored;
        for (const std::string& name : names) std::filesystem::remove_all(name, ignored);
    }
};

// Makes path as another user (uid and gid 65534) would: a file, a link elsewhere or a folder
// open to all (kind 'f', 'l' or 'd'). Needs root.
bool PlantAsAnotherUser(const std::string& path, char kind) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const uid_t other = 65534;
        if (setgroups(0, nullptr) != 0 || setresgid(other, other, other) != 0 || setresuid(other, other, other) != 0)
            _exit(2);
        bool made = false;
        if (kind == 'f') {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            made = fd >= 0 && fchmod(fd, 0666) == 0;
        } else if (kind == 'l') {
            made = symlink("/tmp/ov-mutex-test-elsewhere", path.c_str()) == 0;
        } else {
            made = mkdir(path.c_str(), 0777) == 0 && chmod(path.c_str(), 0777) == 0;
        }
        _exit(made ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each test gets its own runtime folder, so the lock files are its own.
class NamedMutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = ovtest::MakeTempFolder("/tmp/ov-mutex-XXXXXX");
        ASSERT_FALSE(folder_.empty());
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(NamedMutexTest, LockFileLiesInTheUsersRuntimeFolderElseInAPrivateFolderOfTmp) {
    EXPECT_EQ(NamedMutex::LockPath("Ovelio"), folder_ + "/Ovelio.lock");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string name = PrivateName();
    const std::string tmp = "/tmp/" + name + "-" + std::to_string(getuid());
    RemovedAfterwards removed{{tmp}};
    const mode_t mask = umask(0);  // the most permissive creation mask: the mode must not depend on it
    const std::string path = NamedMutex::LockPath(name);
    umask(mask);
    EXPECT_EQ(path, tmp + "/" + name + ".lock");
    struct stat st {};
    ASSERT_EQ(lstat(tmp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
}

// A runtime folder where others can make names is passed over for the private folder of /tmp.
TEST_F(NamedMutexTest, ARuntimeFolderThatIsNotPrivateIsPassedOver) {
    const std::string name = PrivateName();
    const std::string tmp = "/tmp/" + name + "-" + std::to_string(getuid());
    RemovedAfterwards removed{{tmp, folder_ + "-link"}};
    std::filesystem::create_directory_symlink(folder_, folder_ + "-link");
    const struct {
        const char* what;
        mode_t mode;
        const char* runtime;  // in place of the runtime folder, when not null
    } cases[] = {
        {"writable by its group", 0770, nullptr},
        {"writable by others", 0703, nullptr},
        {"open to all like /tmp", 01777, nullptr},
        {"a link to a private folder", 0700, "-link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(folder_.c_str(), c.mode), 0);
        setenv("XDG_RUNTIME_DIR", (folder_ + (c.runtime != nullptr ? c.runtime : "")).c_str(), 1);
        EXPECT_EQ(NamedMutex::LockPath(name), tmp + "/" + name + ".lock");
        NamedMutex first(name);
        NamedMutex second(name);
        EXPECT_EQ(first.Create(), NamedMutex::Result::Created) << first.failure();
        EXPECT_EQ(second.Create(), NamedMutex::Result::AlreadyExisted) << second.failure();
    }
    chmod(folder_.c_str(), 0700);
}

// Another user makes a file, a link or a folder first under the lock's names: in a runtime folder
// open to all, or in /tmp under the name of the old lock file or of the private folder. Either the
// lock still works, or it fails saying which place is not private and why, so the user is told.
TEST_F(NamedMutexTest, NamesPlantedByAnotherUserNeitherDisableTheLockSilentlyNorTakeIt) {
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("making names as another user needs root");
    const std::string name = PrivateName();
    const std::string uid = std::to_string(getuid());
    const std::string oldName = "/tmp/" + name + "-" + uid + ".lock";
    const std::string tmp = "/tmp/" + name + "-" + uid;
    enum class Place { RuntimeFolder, OldName, PrivateFolder };
    const struct {
        const char* what;
        Place place;
        char kind;            // 'f' a file, 'l' a link, 'd' a folder open to all
        const char* failure;  // empty: the lock works
    } cases[] = {
        {"file in an open runtime folder", Place::RuntimeFolder, 'f', ""},
        {"link in an open runtime folder", Place::RuntimeFolder, 'l', ""},
        {"folder in an open runtime folder", Place::RuntimeFolder, 'd', ""},
        {"file under the old name", Place::OldName, 'f', ""},
        {"link under the old name", Place::OldName, 'l', ""},
        {"folder under the old name", Place::OldName, 'd', ""},
        {"file under the folder's name", Place::PrivateFolder, 'f', " is not a folder"},
        {"link under the folder's name", Place::PrivateFolder, 'l', " is a symbolic link"},
        {"folder under the folder's name", Place::PrivateFolder, 'd', " is owned by user 65534"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string planted = c.place == Place::RuntimeFolder ? folder_ + "/" + name + ".lock"
                                    : c.place == Place::OldName     ? oldName
                                                                    : tmp;
        RemovedAfterwards removed{{planted, tmp}};
        if (c.place == Place::RuntimeFolder) {
            ASSERT_EQ(chmod(folder_.c_str(), 01777), 0);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        ASSERT_TRUE(PlantAsAnotherUser(planted, c.kind));
        NamedMutex first(name);
        NamedMutex second(name);
        const NamedMutex::Result taken = first.Create();
        if (std::string(c.failure).empty()) {
            EXPECT_EQ(taken, NamedMutex::Result::Created) << first.failure();
            EXPECT_EQ(second.Create(), NamedMutex::Result::AlreadyExisted) << second.failure();
        } else {
            EXPECT_EQ(taken, NamedMutex::Result::Failed);
            EXPECT_NE(first.failure().find(tmp + c.failure), std::string::npos) << first.failure();
        }
        chmod(folder_.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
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

TEST_F(NamedMutexTest, HeldNowTellsWhetherAHandleHoldsIt) {
    EXPECT_FALSE(NamedMutex::HeldNow("Ovelio")) << "no lock file yet";
    NamedMutex first("Ovelio");
    ASSERT_EQ(first.Create(), NamedMutex::Result::Created);
    EXPECT_TRUE(NamedMutex::HeldNow("Ovelio"));
    EXPECT_FALSE(NamedMutex::HeldNow("Autre"));
    first.Release();
    EXPECT_FALSE(NamedMutex::HeldNow("Ovelio")) << "the lock file stays, unlocked";
    // A shared lock on the file is no holder.
    const int fd = open(NamedMutex::LockPath("Ovelio").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_SH), 0);
    EXPECT_FALSE(NamedMutex::HeldNow("Ovelio"));
    close(fd);
}

// Asking never takes the lock, not even for a moment: an instance starting meanwhile gets it.
TEST_F(NamedMutexTest, AskingWhetherItIsHeldNeverKeepsAStartFromTakingIt) {
    NamedMutex first("Ovelio");
    ASSERT_EQ(first.Create(), NamedMutex::Result::Created);
    first.Release();
    std::atomic<bool> done{false};
    std::thread asking([&done] {
        while (!done) NamedMutex::HeldNow("Ovelio");
    });
    int refused = 0;
    for (int i = 0; i < 2000; ++i) {
        NamedMutex starting("Ovelio");
        if (starting.Create() != NamedMutex::Result::Created) ++refused;
    }
    done = true;
    asking.join();
    EXPECT_EQ(refused, 0);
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
