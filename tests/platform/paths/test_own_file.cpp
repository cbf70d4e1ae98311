// The check of code before it is loaded, as an ordinary user meets it: the libraries that root
// installed for everyone are trusted, those of any other user are not. (The table of places is
// run by every part that loads code, in its own tests.)
#include "platform/paths/own_file.h"
#include "tests/platform/paths/library_places.h"
#include "tests/platform/profile/temp_folder.h"
#include "tests/support/root_only.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <string>
#include <utility>

namespace {

// What UntrustedLibraryReason says of path to uid, in a child process of that user.
std::string ReasonFor(uid_t uid, const std::string& path) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0) _exit(2);
        std::string real;
        platform::LibraryFault fault = platform::LibraryFault::None;
        const std::string why = platform::UntrustedLibraryReason(path, real, fault);
        const std::string answer = why.empty() ? "trusted " + real : why;
        _exit(write(out[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 3);
    }
    close(out[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "the child failed";
}

// Others first: what anyone may write is not merely writable by its group.
TEST(NotPrivate, SaysWritableByOthersWhereOthersMayWriteAndByItsGroupWhereOnlyItMay) {
    const struct {
        mode_t mode;
        const char* said;
    } cases[] = {
        {S_IFDIR | 0755, ""},
        {S_IFDIR | 0775, "is writable by its group"},
        {S_IFDIR | 01775, "is writable by its group"},
        {S_IFDIR | 0757, "is writable by others"},
        {S_IFDIR | 0777, "is writable by others"},
        {S_IFDIR | 01777, "is writable by others"},
        {S_IFREG | 0664, "is writable by its group"},
        {S_IFREG | 0666, "is writable by others"},
    };
    for (const auto& c : cases) {
        struct stat st {};
        st.st_uid = geteuid();
        st.st_mode = c.mode;
        EXPECT_EQ(platform::NotPrivateReason(st), c.said) << std::oct << c.mode;
    }
}

TEST(UntrustedLibrary, RootsLibrariesAreTrustedByAnOrdinaryUserAndAThirdUsersAreNot) {
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("running as another user needs root");
    TempFolder folder;
    ASSERT_EQ(chmod(folder.path.c_str(), 0755), 0);  // the ordinary user must reach the libraries
    const std::string lib = folder.path + "lib";
    ASSERT_EQ(mkdir(lib.c_str(), 0755), 0);
    for (const char* name : {"root.so", "third.so"}) WriteBytes(lib + "/" + name, "library");
    ASSERT_EQ(chmod((lib + "/root.so").c_str(), 0755), 0);
    ASSERT_EQ(chown((lib + "/third.so").c_str(), 1234, 1234), 0);

    EXPECT_EQ(ReasonFor(librarytest::kAnotherUser, lib + "/root.so"), "trusted " + lib + "/root.so");
    EXPECT_EQ(ReasonFor(librarytest::kAnotherUser, lib + "/third.so"), "it is owned by user 1234");
}

// The check follows a name one step at a time, to see every folder it passes through: it must
// end where realpath ends, or fail as realpath fails, for relative names, "." and "..", links
// relative and absolute, links to folders, chains and loops.
TEST(UntrustedLibrary, FollowsANameToWhereRealpathLeads) {
    TempFolder folder;
    const std::string top = folder.path.substr(0, folder.path.size() - 1);
    for (const char* made : {"lib", "links"}) ASSERT_EQ(mkdir((folder.path + made).c_str(), 0755), 0);
    WriteBytes(folder.path + "lib/real.so", "library");
    ASSERT_EQ(chmod((folder.path + "lib/real.so").c_str(), 0755), 0);
    const std::pair<const char*, std::string> links[] = {
        {"relative", "../lib/real.so"},
        {"absolute", top + "/lib/real.so"},
        {"tofolder", "../lib"},
        {"chain", "relative"},
        {"viafolder", "tofolder/../lib/./real.so"},
        {"loop", "loopback"},
        {"loopback", "loop"},
        {"dangling", "missing.so"},
    };
    for (const auto& [name, target] : links)
        ASSERT_EQ(symlink(target.c_str(), (folder.path + "links/" + name).c_str()), 0) << name;

    const int before = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(before, 0);
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    struct Case {
        std::string path;
        bool resolves;  // to lib/real.so; else not at all
    };
    const Case cases[] = {
        {"lib/real.so", true},
        {"./lib//real.so", true},
        {"links/../lib/real.so", true},
        {top + "/links/relative", true},
        {"links/absolute", true},
        {"links/tofolder/real.so", true},
        {"links/tofolder/../lib/real.so", true},  // ".." after a link: from where it leads
        {"links/chain", true},
        {"links/viafolder", true},
        {"links/loop", false},
        {"links/dangling", false},
        {"lib/real.so/", false},
        {"lib/real.so/..", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.path + "\"");
        char resolved[PATH_MAX];
        errno = 0;
        const bool found = realpath(c.path.c_str(), resolved) != nullptr;
        // A name that leads nowhere names a library that is missing, not one that cannot be trusted.
        const std::string expected = found             ? "trusted " + std::string(resolved)
                                     : errno == ENOENT ? std::string("it is missing")
                                                       : std::string("it cannot be resolved: ") + std::strerror(errno);
        EXPECT_EQ(found, c.resolves);
        if (c.resolves) {
            EXPECT_EQ(std::string(resolved), top + "/lib/real.so");
        }
        std::string real;
        platform::LibraryFault fault = platform::LibraryFault::None;
        const std::string why = platform::UntrustedLibraryReason(c.path, real, fault);
        EXPECT_EQ(why.empty() ? "trusted " + real : why, expected);
    }
    EXPECT_EQ(fchdir(before), 0);
    close(before);
}

}  // namespace
