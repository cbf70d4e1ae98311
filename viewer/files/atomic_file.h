// A file written under a temporary name in its own folder and renamed into place only when
// every byte reached it: a failed write never leaves a half file under the real name.
#pragma once

#include <cstdio>
#include <string>

namespace ovfiles {

class AtomicFile {
public:
    enum class Existing {
        Replace,  // an existing file of the name is replaced
        Keep      // an existing file of the name stays; Commit fails with EEXIST
    };

    AtomicFile() = default;
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside `path` (a hidden name that no image list shows).
    bool Open(const std::string& path);
    std::FILE* Stream() const { return stream_; }

    // Flushes and closes the temporary file, then gives it the real name. False, with errno
    // kept in Error(), when a write failed or the name could not be taken; the temporary file
    // is then gone.
    bool Commit(Existing existing);
    int Error() const { return error_; }
    const std::string& Path() const { return path_; }

private:
    void Discard();

    std::string path_;
    std::string temp_;
    std::FILE* stream_ = nullptr;
    int error_ = 0;
};

// Copies the file `from` to `to` through an AtomicFile; false with errno kept in `error`.
bool CopyFileAtomically(const std::string& from, const std::string& to, int& error);

}  // namespace ovfiles
