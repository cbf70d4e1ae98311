#include "platform/paths/own_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string NotPrivateReason(const struct stat& st, TrustedOwner owner) {
    const bool ownerTrusted = st.st_uid == geteuid() || (owner == TrustedOwner::UserOrRoot && st.st_uid == 0);
    if (!ownerTrusted) return "is owned by user " + std::to_string(st.st_uid);
    if ((st.st_mode & S_IWGRP) != 0) return "is writable by its group";
    if ((st.st_mode & S_IWOTH) != 0) return "is writable by others";
    return {};
}

int OpenOwnFileForAppend(const std::string& path) {
    // O_NONBLOCK: a pipe planted under the name must not hold the program until someone reads it.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    // A regular file: writes go on as usual.
    fcntl(fd, F_SETFL, O_APPEND);
    return fd;
}

std::string UntrustedLibraryReason(const std::string& path, std::string& real) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return std::string("it cannot be resolved: ") + std::strerror(errno);
    const std::string file = resolved;
    const std::string it = file == path ? std::string("it") : "its target " + file;
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return it + " cannot be examined: " + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return it + " is not a regular file";
    if (const std::string why = NotPrivateReason(st, TrustedOwner::UserOrRoot); !why.empty()) return it + " " + why;
    // Whoever may write the folder may put another file in the library's place.
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : file.substr(0, slash);
    if (stat(folder.c_str(), &st) != 0) return "the folder " + folder + " cannot be examined: " + std::strerror(errno);
    if (const std::string why = NotPrivateReason(st, TrustedOwner::UserOrRoot); !why.empty())
        return "the folder " + folder + " " + why;
    real = file;
    return {};
}

}  // namespace platform
