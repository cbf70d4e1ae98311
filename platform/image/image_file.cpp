/*
 * Opens files for the image readers. Anything but a regular file is refused, and for pictures a
 * file that is too large as well. Whenever nullptr comes back, detail holds the path and the
 * reason.
 */
#include "platform/image/image_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::FILE* OpenRegularFileForReading(const std::string& path, std::string& detail) {
    // O_NONBLOCK so that opening a FIFO does not wait for a writer; cleared once we know it is
    // a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        detail = path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // A failing fstat is reported the same way as a FIFO, a device or a folder.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        detail = path + ": not a regular file";
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the stream owns fd and fclose closes it; on failure fd is closed here.
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        detail = path + ": " + std::strerror(errno);
        close(fd);
    }
    return file;
}

std::FILE* OpenPictureFileForReading(const std::string& path, std::string& detail) {
    std::FILE* file = OpenRegularFileForReading(path, detail);
    if (file == nullptr) return nullptr;
    struct stat st {};
    if (fstat(fileno(file), &st) != 0) {
        detail = path + ": " + std::strerror(errno);
    } else if (st.st_size > kMaxPictureFileBytes) {
        detail = path + ": far larger than any picture we show";
    } else {
        return file;
    }
    std::fclose(file);
    return nullptr;
}

}  // namespace platform
