#include "platform/mutex/named_mutex.h"

#include "platform/paths/own_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Empty when folder is a real folder of the user's that nobody else may write; else what is wrong.
std::string notPrivateFolder(const std::string& folder) {
    struct stat st {};
    // lstat: a link planted under the name must not lead us into a folder of someone else's.
    if (lstat(folder.c_str(), &st) != 0) return std::string("cannot be examined: ") + std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return "is not a folder";
    return NotPrivateReason(st);
}

}  // namespace

NamedMutex::NamedMutex(std::string name) : name_(std::move(name)) {}

NamedMutex::~NamedMutex() { Release(); }

std::string NamedMutex::LockPath(const std::string& name, std::string* why) {
    std::string refused;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        const std::string wrong = notPrivateFolder(runtime);
        if (wrong.empty()) return std::string(runtime) + "/" + name + ".lock";
        refused = "the runtime folder " + std::string(runtime) + " " + wrong + ", ";
    }
    // In the shared /tmp only a folder of the user's own keeps others from making the name first.
    const std::string folder = "/tmp/" + name + "-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why != nullptr) *why = refused + folder + " cannot be made: " + std::strerror(errno);
        return {};
    }
    if (const std::string wrong = notPrivateFolder(folder); !wrong.empty()) {
        if (why != nullptr) *why = refused + folder + " " + wrong;
        return {};
    }
    return folder + "/" + name + ".lock";
}

NamedMutex::Result NamedMutex::Create() {
    if (fd_ >= 0) return Result::Created;
    failure_.clear();
    std::string why;
    const std::string path = LockPath(name_, &why);
    if (path.empty()) {
        failure_ = "no private folder for the lock file: " + why;
        return Result::Failed;
    }
    // O_NOFOLLOW: never another file through a link under the name.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        failure_ = "cannot open " + path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        failure_ = path + " is not a file of the user's";
        return Result::Failed;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool busy = errno == EWOULDBLOCK;
        if (!busy) failure_ = "cannot lock " + path + ": " + std::strerror(errno);
        close(fd);
        return busy ? Result::AlreadyExisted : Result::Failed;
    }
    fd_ = fd;
    return Result::Created;
}

bool NamedMutex::HeldNow(const std::string& name) {
    const std::string path = LockPath(name);
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FILE* table = std::fopen("/proc/locks", "re");
    if (table == nullptr) return false;
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952785 0 EOF": an exclusive lock on the file of
    // device fe:00 and that inode. A waiter's line reads "1: -> FLOCK ...".
    bool held = false;
    char line[512];
    while (!held && std::fgets(line, sizeof line, table) != nullptr) {
        char kind[16] = {};
        char access[16] = {};
        unsigned devMajor = 0;
        unsigned devMinor = 0;
        unsigned long long inode = 0;
        held =
            std::sscanf(line, "%*u: %15s %*s %15s %*d %x:%x:%llu", kind, access, &devMajor, &devMinor, &inode) == 5 &&
            std::strcmp(kind, "FLOCK") == 0 && std::strcmp(access, "WRITE") == 0 && devMajor == major(st.st_dev) &&
            devMinor == minor(st.st_dev) && inode == st.st_ino;
    }
    std::fclose(table);
    return held;
}

void NamedMutex::Release() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}

}  // namespace platform
