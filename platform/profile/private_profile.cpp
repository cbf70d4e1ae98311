/*
 * Reads and writes ini-style profile files under one process-wide mutex. Reading takes the whole
 * file into a ProfileText. Updating re-reads under the same lock, applies the caller's edit and,
 * only when the bytes changed, writes a temporary file beside the target and renames it over the
 * original. The string and integer helpers each take the lock once through ReadProfileFile or
 * UpdateProfileFile, and ParseProfileInt turns stored text into 32-bit values.
 */
#include "platform/profile/private_profile.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

// One process-wide lock: a plug-in may write its section from another thread while the viewer
// saves its own, and each must see the other's last write.
std::mutex& ProfileLock() {
    // A function-local static is constructed on first use, and the language makes that
    // construction thread-safe.
    static std::mutex lock;
    return lock;
}

// Builds detail as path, then what, then the system message for error when error is nonzero, e.g.
// "s.ini: cannot open: " plus the message for EACCES.
ProfileStatus Failure(const std::string& path, const std::string& what, int error) {
    ProfileStatus status;
    status.ok = false;
    status.detail = (path.empty() ? std::string("(no file)") : path) + ": " + what;
    if (error != 0) status.detail += ": " + std::generic_category().message(error);
    return status;
}

ProfileStatus ReadUnlocked(const std::string& path, ProfileText& text) {
    // Reset first, so every failure path hands back an empty text.
    text = ProfileText();
    if (path.empty()) return Failure(path, "no settings file path", 0);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file, or a missing folder on its path, reads as empty with ok true.
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return Failure(path, "cannot open", errno);
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved before close can overwrite it.
            const int error = errno;
            ::close(fd);
            return Failure(path, "cannot read", error);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    text = ProfileText(std::move(bytes));
    return {};
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure, so the loop cannot spin forever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // Examples: "a.ini" gives ".", "/a.ini" gives "/", "/etc/x/a.ini" gives "/etc/x".
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The new content goes to a temporary file beside the old one, reaches the disk, and then takes
// the old one's place by rename: a failure at any step leaves the old file whole.
ProfileStatus ReplaceUnlocked(const std::string& path, const std::string& bytes) {
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return Failure(path, "cannot reach", errno);
    if (exists) {
        if (!S_ISREG(old.st_mode)) return Failure(path, "not a regular file", 0);
        // A read-only file stays unwritten, whatever rights the process has.
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return Failure(path, "read-only file", 0);
        }
        if (::access(path.c_str(), W_OK) != 0) return Failure(path, "not writable", errno);
    }

    // Example: "s.ini" in process 1234 gives "s.ini.1234.tmp". It sits in the same folder, so the
    // rename stays within one file system.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Left over by an earlier run of a process with the same id.
        ::unlink(temporary.c_str());
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) return Failure(temporary, "cannot create", errno);

    // errno is captured before close and unlink can change it. The descriptor is closed only if
    // still open, and the temporary file is always removed.
    auto fail = [&](const char* what) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return Failure(temporary, what, error);
    };
    // The replacement keeps the old mode bits; a new file gets 0666 less the umask.
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) return fail("cannot set permissions");
    if (!WriteAll(fd, bytes)) return fail("cannot write");
    if (::fsync(fd) != 0) return fail("cannot flush");
    const int closed = ::close(fd);
    // Cleared before close is checked, so fail does not close it a second time.
    fd = -1;
    if (closed != 0) return fail("cannot close");
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot replace the file");

    // Make the rename itself durable.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed folder sync is ignored: by this point the new content is already in place.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

}  // namespace

ProfileStatus ReadProfileFile(const std::string& path, ProfileText& text) {
    const std::lock_guard<std::mutex> guard(ProfileLock());
    return ReadUnlocked(path, text);
}

ProfileStatus UpdateProfileFile(const std::string& path,
                                const std::function<void(ProfileText&)>& edit) {
    // The edit runs while the lock is held. It must not call ReadProfileFile or UpdateProfileFile,
    // because the mutex is not recursive.
    const std::lock_guard<std::mutex> guard(ProfileLock());
    ProfileText text;
    // A file that cannot be read cannot be merged into: writing it would lose what it holds.
    if (ProfileStatus status = ReadUnlocked(path, text); !status.ok) return status;
    const std::string before = text.Bytes();
    edit(text);
    // An edit that changes nothing writes nothing, so a missing file is not created.
    if (text.Bytes() == before) return {};
    return ReplaceUnlocked(path, text.Bytes());
}

std::optional<std::int32_t> ParseProfileInt(std::string_view text) {
    auto digitValue = [](char c, int base) -> int {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        return v < base ? v : -1;
    };
    // At least one digit is needed after the prefix: plain "0x" falls through to decimal and fails
    // on the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint64_t value = 0;
        for (const char c : text.substr(2)) {
            const int d = digitValue(c, 16);
            if (d < 0) return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(d);
            // Checked after every digit, so "0x100000000" is rejected before the value can grow
            // further.
            if (value > 0xFFFFFFFFu) return std::nullopt;
        }
        // The 32 bits as written, so colours can be given as 0x00BBGGRR and 0xFFFFFFFF is -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // A lone sign or empty text is rejected.
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        const int d = digitValue(c, 10);
        if (d < 0) return std::nullopt;
        value = value * 10 + d;
        // 2147483648 is let through so that "-2147483648" parses; without a minus sign it is
        // rejected at the range check below.
        if (value > std::int64_t{2147483648}) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::int64_t{2147483647}) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string ReadProfileString(std::string_view section, std::string_view key,
                              std::string_view defaultValue, const std::string& path) {
    ProfileText text;
    if (!ReadProfileFile(path, text).ok) return std::string(defaultValue);
    return text.Find(section, key).value_or(std::string(defaultValue));
}

std::int32_t ReadProfileInt(std::string_view section, std::string_view key,
                            std::int32_t defaultValue, const std::string& path) {
    ProfileText text;
    if (!ReadProfileFile(path, text).ok) return defaultValue;
    const auto value = text.Find(section, key);
    if (!value) return defaultValue;
    // A stored value that does not parse, such as "12abc", gives the default.
    return ParseProfileInt(*value).value_or(defaultValue);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path) {
    // Stays true when the file cannot be read and the edit never runs; the failed status then
    // makes the result false.
    bool accepted = true;
    const ProfileStatus status = UpdateProfileFile(
        path, [&](ProfileText& text) { accepted = text.Set(section, key, value); });
    return accepted && status.ok;
}

}  // namespace platform
