// Named mutex of the single-instance rule: an exclusive lock on a per-user lock file, in a folder
// where nobody but the user can make names, so that nobody else can take or block the name first.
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
        Failed           // the lock file could not be had; nothing is held (failure() says why)
    };

    // Takes the mutex without waiting.
    Result Create();
    // Releases the mutex (when held) and closes the handle.
    void Release();
    bool Held() const { return fd_ >= 0; }
    // Why the last Create() failed, as one sentence naming the place: what the user is told.
    const std::string& failure() const { return failure_; }

    // Whether some handle holds the mutex named name now, in this process or another. Read from
    // the system's table of file locks, never by taking the lock: a lock taken to find out, for
    // however short a time, could make an instance starting at that moment believe another runs.
    static bool HeldNow(const std::string& name);

    // "$XDG_RUNTIME_DIR/<name>.lock" when that folder is a real folder (not a link) of the user's
    // that neither group nor others may write; else "/tmp/<name>-<uid>/<name>.lock", its folder
    // made (mode 0700) when missing and taken only when it is of the same kind. Empty when neither
    // place can be had; `why`, when given, then says what is wrong with each.
    static std::string LockPath(const std::string& name, std::string* why = nullptr);

private:
    std::string name_;
    std::string failure_;
    int fd_ = -1;
};

}  // namespace platform
