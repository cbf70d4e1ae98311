#include "platform/sharedmem/shared_memory.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/paths/own_file.h"

namespace platform {

namespace {

// Where the system keeps the shared-memory objects, each under its name without the leading '/'.
constexpr const char* kObjectFolder = "/dev/shm";
// Draws of a fresh name before CreateUnique gives up; with 64 random bits a second draw is
// already only needed when someone took the name on purpose.
constexpr int kUniqueDraws = 16;
constexpr std::size_t kRandomBytes = 8;

int lockRetrying(int fd, int operation) {
    int rc;
    do {
        rc = flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// The creator's lock: a read lock on the object's first byte, taken through the creator's own
// open file. It is an open-file lock, apart from the hand-over's flock, and it goes with the
// creator's file, however the creator ends.
struct flock creatorLockRange(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    return range;
}

bool takeCreatorLock(int fd) {
    struct flock range = creatorLockRange(F_RDLCK);
    int rc;
    do {
        rc = fcntl(fd, F_OFD_SETLK, &range);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Whether someone holds the creator's lock of the object open on fd; true when it cannot be told.
bool creatorLockHeld(int fd) {
    struct flock range = creatorLockRange(F_WRLCK);
    if (fcntl(fd, F_OFD_GETLK, &range) != 0) return true;
    return range.l_type != F_UNLCK;
}

// Sizes the object and allocates all its pages; 0, or the error number.
int reservePages(int fd, std::int64_t size) {
    int error;
    do {
        error = posix_fallocate(fd, 0, static_cast<off_t>(size));
    } while (error == EINTR);
    return error;
}

// Whether the object's pages are all allocated: touching one that is not, in a full folder,
// raises SIGBUS.
bool pagesReserved(const struct stat& st) { return static_cast<std::int64_t>(st.st_blocks) * 512 >= st.st_size; }

bool randomBytes(unsigned char* out, std::size_t count) {
    while (count > 0) {
        const ssize_t n = getrandom(out, count, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// The pid of an entry of the object folder named "<start><pid>-<16 hex digits>", or 0.
pid_t uniqueNamePid(const std::string& entry, const std::string& start) {
    if (entry.compare(0, start.size(), start) != 0) return 0;
    const std::size_t dash = entry.find('-', start.size());
    if (dash == std::string::npos || dash == start.size() || dash - start.size() > 9) return 0;
    if (entry.size() - dash - 1 != 2 * kRandomBytes) return 0;
    long pid = 0;
    for (std::size_t i = start.size(); i < dash; ++i) {
        if (entry[i] < '0' || entry[i] > '9') return 0;
        pid = pid * 10 + (entry[i] - '0');
    }
    for (std::size_t i = dash + 1; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return 0;
    }
    return static_cast<pid_t>(pid);
}

}  // namespace

std::string SharedMemoryObjectName(const std::string& name) {
    return "/" + name + "-" + std::to_string(getuid());
}

SharedMemoryOwner::~SharedMemoryOwner() { Close(); }

bool SharedMemoryOwner::Create(const std::string& objectName, std::int64_t size) {
    Close();
    if (size <= 0) {
        errno = EINVAL;
        return false;
    }
    // Exclusively: an object found under the name is someone else's, never ours to take over.
    const int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    // Its pages are reserved now, not when first touched: in a full folder a page touched later
    // raises SIGBUS in whoever touches it, whereas here "no space" is a plain failure.
    int error = reservePages(fd, size);
    if (error == 0 && !takeCreatorLock(fd)) error = errno;
    if (error != 0) {
        close(fd);
        shm_unlink(objectName.c_str());
        errno = error;
        return false;
    }
    fd_ = fd;
    objectName_ = objectName;
    return true;
}

bool SharedMemoryOwner::CreateUnique(const std::string& prefix, std::int64_t size) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string start = prefix + std::to_string(getpid()) + "-";
    for (int draw = 0; draw < kUniqueDraws; ++draw) {
        unsigned char random[kRandomBytes];
        if (!randomBytes(random, sizeof random)) return false;
        std::string name = start;
        for (const unsigned char byte : random) {
            name += kHex[byte >> 4];
            name += kHex[byte & 15];
        }
        if (Create(name, size)) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

int RemoveDeadObjects(const std::string& prefix) {
    if (prefix.size() < 2 || prefix[0] != '/') return 0;
    const std::string start = prefix.substr(1);
    DIR* folder = opendir(kObjectFolder);
    if (folder == nullptr) return 0;
    const int folderFd = dirfd(folder);
    std::vector<std::string> dead;
    while (const dirent* entry = readdir(folder)) {
        const pid_t pid = uniqueNamePid(entry->d_name, start);
        // A process that runs, or that we may not even signal, may be the creator.
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) dead.push_back(entry->d_name);
    }
    int removed = 0;
    for (const std::string& name : dead) {
        // Anyone may put anything under such a name: only a regular file of our own is opened.
        const int fd = platform::OpenOwnEntry(folderFd, name.c_str(), S_IFREG);
        if (fd < 0) continue;
        // No creator holds it: a creator in a process we cannot see (another pid namespace) still
        // does.
        if (!creatorLockHeld(fd) && unlinkat(folderFd, name.c_str(), 0) == 0) ++removed;
        close(fd);
    }
    closedir(folder);
    return removed;
}

void SharedMemoryOwner::Close() {
    if (fd_ < 0) return;
    // Remove the name only while it still denotes our object: a second instance may have
    // replaced it with its own.
    struct stat mine {};
    struct stat named {};
    const int named_fd = shm_open(objectName_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (named_fd >= 0) {
        if (fstat(fd_, &mine) == 0 && fstat(named_fd, &named) == 0 && mine.st_ino == named.st_ino &&
            mine.st_dev == named.st_dev)
            shm_unlink(objectName_.c_str());
        close(named_fd);
    }
    close(fd_);
    fd_ = -1;
    objectName_.clear();
}

SharedMemoryView::~SharedMemoryView() { Close(); }

int SharedMemoryView::openChecked(const std::string& objectName, std::int64_t length, std::int64_t required,
                                  OpenResult& result, std::uint64_t& device, std::uint64_t& inode) {
    // Never waits: a FIFO under the name is refused below, not opened for a writer to come.
    const int fd = shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0) {
        result = OpenResult::NotFound;
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        // Only an object of our own user is trusted with frames.
        close(fd);
        result = OpenResult::NotFound;
        return -1;
    }
    // Touching pages beyond the object's end, or pages it does not hold yet when its folder is
    // full, would raise SIGBUS: refuse a short object and one whose pages are not all there.
    if (length < 0 || length > required || st.st_size < required || !pagesReserved(st)) {
        close(fd);
        result = OpenResult::MapFailed;
        return -1;
    }
    device = static_cast<std::uint64_t>(st.st_dev);
    inode = static_cast<std::uint64_t>(st.st_ino);
    result = OpenResult::Opened;
    return fd;
}

SharedMemoryView::OpenResult SharedMemoryView::Open(const std::string& objectName, std::int64_t length,
                                                    std::int64_t required) {
    Close();
    OpenResult result = OpenResult::NotFound;
    const int fd = openChecked(objectName, length, required, result, device_, inode_);
    if (fd < 0) return result;
    fd_ = fd;
    objectName_ = objectName;
    if (length > 0 && !Extend(length)) {
        Close();
        return OpenResult::MapFailed;
    }
    return OpenResult::Opened;
}

SharedMemoryView::OpenResult SharedMemoryView::Reopen(const std::string& objectName, std::int64_t length,
                                                      std::int64_t required) {
    OpenResult result = OpenResult::NotFound;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    const int fd = openChecked(objectName, length, required, result, device, inode);
    if (fd < 0) {
        Close();
        return result;
    }
    // The same object (an object cannot take the identity of one still open here): keep it.
    if (fd_ >= 0 && objectName == objectName_ && device == device_ && inode == inode_ && length <= length_) {
        close(fd);
        return OpenResult::Opened;
    }
    Close();
    fd_ = fd;
    objectName_ = objectName;
    device_ = device;
    inode_ = inode;
    if (length > 0 && !map(length, false)) {
        Close();
        return OpenResult::MapFailed;
    }
    return OpenResult::Opened;
}

bool SharedMemoryView::Extend(std::int64_t length) {
    if (fd_ < 0) return false;
    if (length <= length_) return true;
    // MAP_POPULATE sets up the page tables in one go instead of one fault per page.
    return map(length, true);
}

bool SharedMemoryView::map(std::int64_t length, bool populate) {
    void* p = mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE,
                   MAP_SHARED | (populate ? MAP_POPULATE : 0), fd_, 0);
    if (p == MAP_FAILED) return false;
    if (data_ != nullptr) munmap(data_, static_cast<size_t>(length_));
    data_ = static_cast<std::uint8_t*>(p);
    length_ = length;
    return true;
}

bool SharedMemoryView::Read(std::int64_t offset, void* out, std::int64_t bytes) const {
    auto* to = static_cast<std::uint8_t*>(out);
    while (fd_ >= 0 && bytes > 0) {
        const ssize_t n = pread(fd_, to, static_cast<size_t>(bytes), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        to += n;
        offset += n;
        bytes -= n;
    }
    return fd_ >= 0;
}

bool SharedMemoryView::Write(std::int64_t offset, const void* in, std::int64_t bytes) const {
    const auto* from = static_cast<const std::uint8_t*>(in);
    while (fd_ >= 0 && bytes > 0) {
        const ssize_t n = pwrite(fd_, from, static_cast<size_t>(bytes), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        from += n;
        offset += n;
        bytes -= n;
    }
    return fd_ >= 0;
}

void SharedMemoryView::Close() {
    if (data_ != nullptr) munmap(data_, static_cast<size_t>(length_));
    data_ = nullptr;
    length_ = 0;
    if (fd_ >= 0) close(fd_);  // closing the last descriptor drops a lock still held
    fd_ = -1;
    objectName_.clear();
    device_ = 0;
    inode_ = 0;
}

void SharedMemoryView::LockExclusive() {
    if (fd_ >= 0) lockRetrying(fd_, LOCK_EX);
}

bool SharedMemoryView::TryLockShared() {
    return fd_ >= 0 && lockRetrying(fd_, LOCK_SH | LOCK_NB) == 0;
}

void SharedMemoryView::Unlock() {
    if (fd_ >= 0) lockRetrying(fd_, LOCK_UN);
}

}  // namespace platform
