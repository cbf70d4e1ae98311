// A runtime folder of the test program's own when the caller gives none: without
// XDG_RUNTIME_DIR the toolkit makes "/tmp/runtime-<user>" and leaves it behind. Linked into the
// test programs by the test helpers of CMake; removed when the program ends, by the leftover
// guard when the program is interrupted.
#include "tests/support/leftover_guard.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class OwnRuntimeFolder {
public:
    OwnRuntimeFolder() {
        // Empty counts as unset, as the toolkit reads it.
        const char* given = std::getenv("XDG_RUNTIME_DIR");
        if (given != nullptr && given[0] != '\0') return;
        // mkdtemp makes it the user's with mode 0700, as the toolkit requires of it.
        folder_ = ovtest::MakeTempFolder("/tmp/ov-runtime-XXXXXX");
        if (folder_.empty()) return;
        maker_ = getpid();
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    ~OwnRuntimeFolder() {
        // A forked child that exits leaves it to the process that made it.
        if (folder_.empty() || getpid() != maker_) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        ovtest::Leftovers().forgetFolder(folder_);
    }
    OwnRuntimeFolder(const OwnRuntimeFolder&) = delete;
    OwnRuntimeFolder& operator=(const OwnRuntimeFolder&) = delete;

private:
    std::string folder_;
    pid_t maker_ = -1;
};

const OwnRuntimeFolder runtimeFolder;

}  // namespace
