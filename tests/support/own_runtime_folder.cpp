// A runtime folder of the test program's own when the caller gives none: without
// XDG_RUNTIME_DIR the toolkit makes "/tmp/runtime-<user>" and leaves it behind. Linked into the
// test programs by the test helpers of CMake; removed when the program ends, by the leftover
// guard when the program is interrupted.
#include "tests/support/leftover_guard.h"

#include <cstdlib>
#include <optional>

namespace {

class OwnRuntimeFolder {
public:
    OwnRuntimeFolder() {
        // Empty counts as unset, as the toolkit reads it.
        const char* given = std::getenv("XDG_RUNTIME_DIR");
        if (given != nullptr && given[0] != '\0') return;
        // mkdtemp makes it the user's with mode 0700, as the toolkit requires of it.
        folder_.emplace("/tmp/ov-runtime-XXXXXX");
        if (!folder_->path().empty()) setenv("XDG_RUNTIME_DIR", folder_->path().c_str(), 1);
    }

private:
    std::optional<ovtest::ProcessFolder> folder_;
};

const OwnRuntimeFolder runtimeFolder;

}  // namespace
