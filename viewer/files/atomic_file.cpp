/*
 * Writes a file so that it appears under its real name only once complete. Open creates an
 * exclusively new, hidden temporary file beside the target and hands out its stream. Commit
 * flushes and closes that stream, then renames the file into place. Discard, which the destructor
 * also runs, closes the stream and deletes the temporary file, so an uncommitted write leaves
 * nothing behind. CopyFileAtomically streams one file into an AtomicFile and commits it with
 * Replace.
 */
#include "viewer/files/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace ovfiles {

AtomicFile::~AtomicFile() { Discard(); }

// Both members are emptied, so a second call does nothing; Open, a failing Commit and the
// destructor all rely on this.
void AtomicFile::Discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

bool AtomicFile::Open(const std::string& path) {
    Discard();
    path_ = path;
    error_ = 0;
    // The folder keeps its trailing '/': "a/b.jpg" gives a temporary file such as
    // "a/.b.jpg.1f3a09c2~", and a bare name gives one in the current folder.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::random_device random;
    // O_EXCL makes a taken name fail with EEXIST, which draws a new random tail; after 100 clashes
    // Open gives up with EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // "." in front hides it; the random tail is no image extension, so no list shows it.
        char tail[16];
        std::snprintf(tail, sizeof tail, ".%08x~", static_cast<unsigned>(random()));
        const std::string temp = folder + "." + name + tail;
        // Mode 0666 less the user's umask, as for any file the user saves.
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error_ = errno;
            return false;
        }
        stream_ = fdopen(fd, "wb");
        // temp_ is not set yet, so Discard would not remove this file; it is closed and unlinked
        // here.
        if (stream_ == nullptr) {
            error_ = errno;
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        temp_ = temp;
        return true;
    }
    error_ = EEXIST;
    return false;
}

bool AtomicFile::Commit(Existing existing) {
    // Reached without a successful Open or after an earlier Commit; an error from Open is kept,
    // else EBADF.
    if (stream_ == nullptr || temp_.empty()) {
        if (error_ == 0) error_ = EBADF;
        return false;
    }
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    // errno is saved after each step because fclose may overwrite it; the write error wins over
    // the close error.
    const int writeError = errno;
    const bool closed = std::fclose(stream_) == 0;
    const int closeError = errno;
    // Cleared before any Discard so the closed stream is not closed again.
    stream_ = nullptr;
    if (!written || !closed) {
        error_ = !written ? writeError : closeError;
        if (error_ == 0) error_ = EIO;
        Discard();
        return false;
    }
    int rc;
    bool linked = false;
    if (existing == Existing::Replace) {
        rc = rename(temp_.c_str(), path_.c_str());
    } else {
        // RENAME_NOREPLACE fails with EEXIST when the real name already exists.
        rc = renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // File systems without that rename: a hard link also refuses an existing name.
            rc = link(temp_.c_str(), path_.c_str());
            linked = true;
        }
    }
    if (rc != 0) {
        error_ = errno;
        Discard();
        return false;
    }
    // After link the file has two names; Discard then unlinks the temporary one, leaving only the
    // real name.
    if (!linked) temp_.clear();  // renamed away; after a link the temporary name still goes
    Discard();
    return true;
}

bool CopyFileAtomically(const std::string& from, const std::string& to, int& error) {
    std::FILE* in = std::fopen(from.c_str(), "rbe");
    if (in == nullptr) {
        error = errno;
        return false;
    }
    AtomicFile out;
    if (!out.Open(to)) {
        error = out.Error();
        std::fclose(in);
        return false;
    }
    char buffer[65536];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        if (std::fwrite(buffer, 1, n, out.Stream()) != n) {
            ok = false;
            break;
        }
    }
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    // The destructor of `out` removes the temporary file, so `to` is left as it was.
    if (!ok) {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    if (!out.Commit(AtomicFile::Existing::Replace)) {
        error = out.Error();
        return false;
    }
    return true;
}

}  // namespace ovfiles
