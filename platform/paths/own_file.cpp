#include "platform/paths/own_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string NotPrivateReason(const struct stat& st) {
    if (st.st_uid != geteuid()) return "is owned by user " + std::to_string(st.st_uid);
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

}  // namespace platform
