// Named mutex of the single-instance rule: an exclusive lock on a per-user lock file.
// The system drops the lock when the process ends, however it ends.
#pragma once

#include <string>

namespace platform {

class NamedMutex {
public:
    explicit NamedMutex(std::string name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    enum class Result {
        Created,         // this handle now holds the mutex
        AlreadyExisted,  // another holder has it; this handle holds nothing
        Failed           // the lock file could not be opened; nothing is held
    };

    // Takes the mutex without waiting.
    Result Create();
    // Releases the mutex (when held) and closes the handle.
    void Release();
    bool Held() const { return fd_ >= 0; }

    // "$XDG_RUNTIME_DIR/<name>.lock", or "/tmp/<name>-<uid>.lock" without a runtime folder.
    static std::string LockPath(const std::string& name);

private:
    std::string name_;
    int fd_ = -1;
};

}  // namespace platform
